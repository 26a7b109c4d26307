# The WebAssembly build with Debian's emscripten: its own toolchain file,
# and the module search path of Debian's node packages for its JavaScript
# optimizer, which needs acorn: a node that is not Debian's does not look
# there by itself.
set(VEKTOR_EMSCRIPTEN_PLATFORM /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
if(NOT EXISTS ${VEKTOR_EMSCRIPTEN_PLATFORM})
  include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
  vektor_package(emcc package)
  message(FATAL_ERROR "emscripten is not installed: install the Debian package ${package}")
endif()
include(${VEKTOR_EMSCRIPTEN_PLATFORM})

# The target's name for the end-to-end tests, and the command that runs its
# programs here.
set(VEKTOR_TARGET web CACHE STRING "The target of this build, as the tests name it")
set(VEKTOR_TARGET_RUNNER node CACHE STRING "The command that runs its programs")

set(VEKTOR_EMSCRIPTEN_ENV ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_COMPILER_LAUNCHER ${VEKTOR_EMSCRIPTEN_ENV})
set(CMAKE_CXX_LINKER_LAUNCHER ${VEKTOR_EMSCRIPTEN_ENV})

# Optimized, without debugging information, which would travel with the
# module to every browser.
set(CMAKE_BUILD_TYPE Release CACHE STRING "The build type")
