# Cross-builds the i386 Linux program with Debian's cross compiler, in a
# build folder of its own:
#   cmake -S . -B FOLDER --toolchain cmake/i686-linux-gnu.cmake
# Its long double is the x87's 80-bit format, as on x86-64. Its programs
# run on x86-64 natively where libc6:i386 is installed, or under
# qemu-user: qemu-i386 -L /usr/i686-linux-gnu PROGRAM.
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(I686_TRIPLET i686-linux-gnu)
find_program(VEKTOR_CROSS_COMPILER ${I686_TRIPLET}-g++)
if(NOT VEKTOR_CROSS_COMPILER)
  vektor_package(${I686_TRIPLET}-g++ package)
  message(FATAL_ERROR "${I686_TRIPLET}-g++ is not installed: install the Debian package ${package}")
endif()
set(CMAKE_CXX_COMPILER ${VEKTOR_CROSS_COMPILER})
# Its C compiler, beside it, for GoogleTest, whose project enables C too.
string(REGEX REPLACE "g\\+\\+$" "gcc" CMAKE_C_COMPILER ${VEKTOR_CROSS_COMPILER})
# No runner yet: the end-to-end tests know this target by no name, so its
# tests are built, and run by hand (docs/targets.md).

set(CMAKE_FIND_ROOT_PATH /usr/${I686_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
