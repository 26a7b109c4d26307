# Cross-builds the i386 Linux program with Debian's cross compiler, in a
# build folder of its own:
#   cmake -S . -B FOLDER --toolchain cmake/i686-linux-gnu.cmake
# Its long double is the x87's 80-bit format, as on x86-64. Its programs
# run on x86-64 natively where libc6:i386 is installed, or under
# qemu-user: qemu-i386 -L /usr/i686-linux-gnu PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

vektor_cross_compiler(i686-linux-gnu "")
# No runner yet: the end-to-end tests know this target by no name, so its
# tests are built, and run by hand (docs/targets.md).
