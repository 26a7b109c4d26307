# What the packages and the hardening take from the target, the machine that
# the compiler builds for: never from the machine that builds, whose
# personality (linux32, say) can be another. The compiler names its target
# (-dumpmachine, as x86_64-linux-gnu), whose processor selects one row of
# this table:
#
#   processor | in the names of the tarball and zip | Debian architecture |
#     compile options | link options of the hardened Linux program
#
# ARMv7 (arm, Debian's armhf) has no protection of branches, and its linker
# puts the read-only data into the executable segment unless told to
# separate the code; the i386 linker, as the x86-64 one, separates it by
# default. A new target adds a row. The web build needs none: its zip is for every
# processor. A processor without a row still builds, named as the compiler
# names it and hardened as every Linux program is, but its Debian package
# is not made (cmake/cpack_project.cmake says why).
include_guard(GLOBAL)
set(VEKTOR_TARGETS
    "x86_64|x86_64|amd64|-fcf-protection|"
    "aarch64|aarch64|arm64|-mbranch-protection=standard|LINKER:-z,separate-code"
    "i686|x86|i386|-fcf-protection|"
    "arm|armhf|armhf||LINKER:-z,separate-code")

execute_process(COMMAND ${CMAKE_CXX_COMPILER} -dumpmachine OUTPUT_VARIABLE VEKTOR_TARGET_TRIPLET
                OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "-.*" "" VEKTOR_TARGET_PROCESSOR "${VEKTOR_TARGET_TRIPLET}")
foreach(row ${VEKTOR_TARGETS})
  string(REPLACE "|" ";" fields "${row}|")
  list(GET fields 0 processor)
  if(processor STREQUAL VEKTOR_TARGET_PROCESSOR)
    list(GET fields 1 VEKTOR_TARGET_FILE_NAME)
    list(GET fields 2 VEKTOR_TARGET_DEBIAN)
    list(GET fields 3 VEKTOR_TARGET_COMPILE_HARDENING)
    list(GET fields 4 VEKTOR_TARGET_LINK_HARDENING)
  endif()
endforeach()
if(NOT DEFINED VEKTOR_TARGET_FILE_NAME)
  set(VEKTOR_TARGET_FILE_NAME ${VEKTOR_TARGET_PROCESSOR})
endif()
