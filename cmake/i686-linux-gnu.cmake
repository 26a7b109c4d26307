# Cross-builds the i386 Linux program with Debian's cross compiler, in a
# build folder of its own:
#   cmake --preset i386   (cmake -S . -B FOLDER --toolchain cmake/i686-linux-gnu.cmake)
# Its long double is the x87's 80-bit format, as on x86-64. Its programs
# run on x86-64 natively where libc6:i386 is installed, or under
# qemu-user: qemu-i386 -L /usr/i686-linux-gnu PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

vektor_cross_compiler(i686-linux-gnu "")

# The target's name for the end-to-end tests, and no runner: its programs
# run here directly, with the loader and C library of libc6:i386, as they
# run on an i386 or x86-64 machine of a user's. Under qemu-i386 the x87
# does not trap on an unmasked exception, so the reports of the x87's
# faults would not be seen at all.
set(VEKTOR_TARGET i386 CACHE STRING "The target of this build, as the tests name it")
set(VEKTOR_TARGET_RUNNER "" CACHE STRING "The command that runs its programs; empty: they run here directly")
