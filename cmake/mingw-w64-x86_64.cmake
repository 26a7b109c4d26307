# Cross-builds the Windows program with MinGW-w64, in a build folder of its
# own:
#   cmake --preset windows   (cmake -S . -B FOLDER --toolchain cmake/mingw-w64-x86_64.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLET x86_64-w64-mingw32)
# The POSIX-threads variant has the whole C++ library.
find_program(VEKTOR_CROSS_COMPILER ${MINGW_TRIPLET}-g++-posix)
if(NOT VEKTOR_CROSS_COMPILER)
  vektor_package(${MINGW_TRIPLET}-g++-posix package)
  message(FATAL_ERROR "${MINGW_TRIPLET}-g++-posix is not installed: install the Debian package ${package}")
endif()
set(CMAKE_CXX_COMPILER ${VEKTOR_CROSS_COMPILER})
# Its C compiler, beside it, for GoogleTest, whose project enables C too.
string(REGEX REPLACE "g\\+\\+-posix$" "gcc-posix" CMAKE_C_COMPILER ${VEKTOR_CROSS_COMPILER})

# The target's name for the end-to-end tests, and the command that runs its
# programs here.
set(VEKTOR_TARGET windows CACHE STRING "The target of this build, as the tests name it")
set(VEKTOR_TARGET_RUNNER wine CACHE STRING "The command that runs its programs")

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C++ run-time and libgcc go into the .exe, so that it needs no DLL
# beyond the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
