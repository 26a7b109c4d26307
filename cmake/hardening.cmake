# The Linux programs are hardened as Debian 13 hardens its packages, where
# the compiler and linker support it: a stack protector in every function
# with an array or an address of a local; probes of every page that a
# frame takes, so that no large frame jumps past the stack's guard page
# (stack clash); the checked forms of the C library's memory and string
# functions wherever the compiler knows the size of the buffer;
# relocations all resolved at start and then made read-only (full RELRO
# and BIND_NOW); and the protection of indirect branches and returns of
# the target (cmake/target.cmake): on x86-64 CET's landing pads and shadow
# stack (-fcf-protection), on aarch64 BTI and PAC (-mbranch-protection), with
# the read-only data in a segment of its own that is not executable. The
# programs are position-independent by the compiler's default. The Windows
# program has the stack protector, from GCC's libssp, linked in. The
# builds under the sanitizers, which check more, are left as they are; so
# is the web program, which WebAssembly's own checks guard.
include(CheckCXXCompilerFlag)
include(CheckCXXSourceCompiles)
include(CheckLinkerFlag)
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)

if(NOT EMSCRIPTEN AND NOT VEKTOR_SANITIZE AND NOT VEKTOR_FUZZ)
  # Compiled and linked, since the protector needs its run-time as well.
  set(CMAKE_REQUIRED_FLAGS -fstack-protector-strong)
  check_cxx_source_compiles("int main(int, char** argv) { char buffer[64]; buffer[0] = argv[0][0]; return buffer[0]; }"
                            VEKTOR_HAS_STACK_PROTECTOR)
  unset(CMAKE_REQUIRED_FLAGS)
  if(VEKTOR_HAS_STACK_PROTECTOR)
    add_compile_options(-fstack-protector-strong)
    add_link_options(-fstack-protector-strong)
  endif()
endif()

if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT VEKTOR_SANITIZE AND NOT VEKTOR_FUZZ)
  foreach(option -fstack-clash-protection ${VEKTOR_TARGET_COMPILE_HARDENING})
    string(MAKE_C_IDENTIFIER "VEKTOR_HAS${option}" supported)
    check_cxx_compiler_flag(${option} ${supported})
    if(${supported})
      add_compile_options(${option})
    endif()
  endforeach()
  # The checked functions need the optimiser, which knows the sizes: without
  # it the C library's headers warn, and -Werror fails the build. A compiler
  # that defines the macro itself (some define it as 3) would warn of its
  # redefinition, so it is undefined first. The two go as one option, which
  # CMake does not merge with a target's own -U_FORTIFY_SOURCE that follows.
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:SHELL:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>")
  foreach(option LINKER:-z,relro,-z,now ${VEKTOR_TARGET_LINK_HARDENING})
    string(MAKE_C_IDENTIFIER "VEKTOR_HAS${option}" supported)
    check_linker_flag(CXX ${option} ${supported})
    if(${supported})
      add_link_options(${option})
    endif()
  endforeach()
endif()
