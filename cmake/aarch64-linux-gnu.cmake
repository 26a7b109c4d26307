# Cross-builds the aarch64 Linux program with Debian's cross compiler, in a
# build folder of its own:
#   cmake --preset aarch64   (cmake -S . -B FOLDER --toolchain cmake/aarch64-linux-gnu.cmake)
# Its long double is not the 80-bit format, so the extended real is the
# software model there. Its programs run on x86-64 under qemu-user:
# qemu-aarch64 -L /usr/aarch64-linux-gnu PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

vektor_cross_compiler(aarch64-linux-gnu "")

# The target's name for the end-to-end tests, and the command that runs its
# programs here: qemu-user with the target's C library and loader from
# Debian's cross toolchain.
set(VEKTOR_TARGET aarch64 CACHE STRING "The target of this build, as the tests name it")
set(VEKTOR_TARGET_RUNNER "qemu-aarch64 -L /usr/aarch64-linux-gnu" CACHE STRING "The command that runs its programs")
