# Cross-builds the 32-bit ARM (armhf) Linux program with Debian's cross
# compiler, in a build folder of its own:
#   cmake --preset armhf   (cmake -S . -B FOLDER --toolchain cmake/arm-linux-gnueabihf.cmake)
# Its long double is the double format, so the extended real is the
# software model there. Its programs run on x86-64 under qemu-user:
# qemu-arm -L /usr/arm-linux-gnueabihf PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

vektor_cross_compiler(arm-linux-gnueabihf "")

# The target's name for the end-to-end tests, and the command that runs its
# programs here: qemu-user with the target's C library and loader from
# Debian's cross toolchain.
set(VEKTOR_TARGET armhf CACHE STRING "The target of this build, as the tests name it")
set(VEKTOR_TARGET_RUNNER "qemu-arm -L /usr/arm-linux-gnueabihf" CACHE STRING "The command that runs its programs")
# Debian's armhf, its C library and loader included, is ARMv7-A code
# (Thumb-2, VFPv3-D16): the oldest processor that its programs run on is
# the Cortex-A7 of the Raspberry Pi 2, and the ARMv6 ARM1176 of the
# Raspberry Pi 1 and Zero stops them in the dynamic loader, before
# they write anything. Both are tested under qemu-arm -cpu.
set(VEKTOR_TARGET_OLDEST_PROCESSOR cortex-a7 CACHE STRING "The oldest processor that its programs run on")
set(VEKTOR_TARGET_OLDER_PROCESSOR arm1176 CACHE STRING "An older processor, on which they stop")

# Code built without exceptions has no unwind tables on 32-bit ARM, where
# x86 and aarch64 keep them; the unit tests' in-memory backend ends a run
# by throwing through the program's frames, and needs them. Here the
# tables name libgcc's routines that read them, which come into the
# program with them: 4 KB of the stripped program, which a run never
# calls and which start nothing at its start. And GCC notes
# at each function that passes a std::initializer_list that GCC 7.1
# changed how 32-bit ARM passes it: the whole program is built by this one
# compiler, so no code of an older one calls it, and the notes tell
# nothing.
set(CMAKE_CXX_FLAGS_INIT "-funwind-tables -Wno-psabi")
