# Cross-builds the 32-bit Windows program with MinGW-w64, in a build folder
# of its own:
#   cmake --preset windows32   (cmake -S . -B FOLDER --toolchain cmake/mingw-w64-i686.cmake)
# Its long double is the x87's 80-bit format, as on x86-64. The exe runs on
# 32- and 64-bit Windows, and here under Wine's 32-bit side (wine32:i386).
include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

# The POSIX-threads variant has the whole C++ library.
vektor_cross_compiler(i686-w64-mingw32 "-posix")

# The target's name for the end-to-end tests, and the command that runs its
# programs here: Wine, which starts a 32-bit exe on its 32-bit side.
set(VEKTOR_TARGET windows32 CACHE STRING "The target of this build, as the tests name it")
set(VEKTOR_TARGET_RUNNER wine CACHE STRING "The command that runs its programs")

# The C++ run-time and libgcc go into the .exe, so that it needs no DLL
# beyond the system's own. Its header names Windows Vista (6.0), the
# oldest Windows that has all of its imports, so that an older one
# refuses it as made for a later Windows rather than for a missing entry.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -Wl,--major-subsystem-version,6,--minor-subsystem-version,0")
