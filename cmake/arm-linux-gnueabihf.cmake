# Cross-builds the 32-bit ARM (armhf) Linux program with Debian's cross
# compiler, in a build folder of its own:
#   cmake -S . -B FOLDER --toolchain cmake/arm-linux-gnueabihf.cmake
# Its long double is the double format, so the extended real is the
# software model there. Its programs run on x86-64 under qemu-user:
# qemu-arm -L /usr/arm-linux-gnueabihf PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

vektor_cross_compiler(arm-linux-gnueabihf "")
# No runner yet: the end-to-end tests know this target by no name, so its
# tests are built, and run by hand (docs/targets.md).
