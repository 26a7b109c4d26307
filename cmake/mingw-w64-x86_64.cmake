# Cross-builds the Windows program with MinGW-w64, in a build folder of its
# own:
#   cmake --preset windows   (cmake -S . -B FOLDER --toolchain cmake/mingw-w64-x86_64.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

# The POSIX-threads variant has the whole C++ library.
vektor_cross_compiler(x86_64-w64-mingw32 "-posix")

# The target's name for the end-to-end tests, and the command that runs its
# programs here.
set(VEKTOR_TARGET windows CACHE STRING "The target of this build, as the tests name it")
set(VEKTOR_TARGET_RUNNER wine CACHE STRING "The command that runs its programs")

# The C++ run-time and libgcc go into the .exe, so that it needs no DLL
# beyond the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
