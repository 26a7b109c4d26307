# The fuzz targets need clang's libFuzzer and sanitizers, which Debian puts
# in a package of their own: a build without them stops here, naming it.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  vektor_package(clang++ package)
  message(FATAL_ERROR "The fuzz targets need clang: configure with -DCMAKE_CXX_COMPILER=clang++ "
                      "(Debian package ${package})")
endif()
include(CheckCXXSourceCompiles)
# Looked for again at every configure until found.
if(NOT VEKTOR_HAS_LIBFUZZER)
  unset(VEKTOR_HAS_LIBFUZZER CACHE)
endif()
set(CMAKE_REQUIRED_LINK_OPTIONS -fsanitize=fuzzer,address,undefined)
set(CMAKE_REQUIRED_FLAGS -fsanitize=fuzzer,address,undefined)
check_cxx_source_compiles([=[
  #include <cstddef>
  #include <cstdint>
  extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }
]=] VEKTOR_HAS_LIBFUZZER)
unset(CMAKE_REQUIRED_LINK_OPTIONS)
unset(CMAKE_REQUIRED_FLAGS)
# The table names the package of Debian's clang; that of another version
# of clang has its own number.
if(NOT VEKTOR_HAS_LIBFUZZER)
  vektor_package(libFuzzer package)
  string(REGEX MATCH "^[0-9]+" clang_major ${CMAKE_CXX_COMPILER_VERSION})
  string(REGEX REPLACE "-[0-9]+-dev$" "-${clang_major}-dev" package ${package})
  message(FATAL_ERROR "libFuzzer and the sanitizers of clang are not installed: "
                      "install the Debian package ${package}")
endif()
