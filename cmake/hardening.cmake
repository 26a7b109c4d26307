# The Linux programs are hardened as Debian hardens its packages, where the
# compiler and linker support it: a stack protector in every function with
# an array or an address of a local, the checked forms of the C library's
# memory and string functions wherever the compiler knows the size of the
# buffer, and relocations all resolved at start and then made read-only
# (full RELRO and BIND_NOW). The programs are position-independent by the
# compiler's default. The builds under the sanitizers, which check more,
# are left as they are; so are the Windows and web programs.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

if(NOT WIN32 AND NOT EMSCRIPTEN AND NOT VEKTOR_SANITIZE AND NOT VEKTOR_FUZZ)
  check_cxx_compiler_flag(-fstack-protector-strong VEKTOR_HAS_STACK_PROTECTOR)
  if(VEKTOR_HAS_STACK_PROTECTOR)
    add_compile_options(-fstack-protector-strong)
  endif()
  # The checked functions need the optimiser, which knows the sizes: without
  # it the C library's headers warn, and -Werror fails the build. A compiler
  # that defines the macro itself (some define it as 3) would warn of its
  # redefinition, so it is undefined first. The two go as one option, which
  # CMake does not merge with a target's own -U_FORTIFY_SOURCE that follows.
  add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:SHELL:-U_FORTIFY_SOURCE -D_FORTIFY_SOURCE=2>")
  check_linker_flag(CXX LINKER:-z,relro,-z,now VEKTOR_HAS_BIND_NOW)
  if(VEKTOR_HAS_BIND_NOW)
    add_link_options(LINKER:-z,relro,-z,now)
  endif()
endif()
