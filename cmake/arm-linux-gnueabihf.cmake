# Cross-builds the 32-bit ARM (armhf) Linux program with Debian's cross
# compiler, in a build folder of its own:
#   cmake -S . -B FOLDER --toolchain cmake/arm-linux-gnueabihf.cmake
# Its long double is the double format, so the extended real is the
# software model there. Its programs run on x86-64 under qemu-user:
# qemu-arm -L /usr/arm-linux-gnueabihf PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR armv7l)

set(ARMHF_TRIPLET arm-linux-gnueabihf)
find_program(VEKTOR_CROSS_COMPILER ${ARMHF_TRIPLET}-g++)
if(NOT VEKTOR_CROSS_COMPILER)
  vektor_package(${ARMHF_TRIPLET}-g++ package)
  message(FATAL_ERROR "${ARMHF_TRIPLET}-g++ is not installed: install the Debian package ${package}")
endif()
set(CMAKE_CXX_COMPILER ${VEKTOR_CROSS_COMPILER})
# Its C compiler, beside it, for GoogleTest, whose project enables C too.
string(REGEX REPLACE "g\\+\\+$" "gcc" CMAKE_C_COMPILER ${VEKTOR_CROSS_COMPILER})
# No runner yet: the end-to-end tests know this target by no name, so its
# tests are built, and run by hand (docs/targets.md).

set(CMAKE_FIND_ROOT_PATH /usr/${ARMHF_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
