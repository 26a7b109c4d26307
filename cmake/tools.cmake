# vektor_package(TOOL OUT): the Debian package that provides TOOL, as the
# table of tools, cmake/tools.txt, names it, in OUT. Toolchain files and
# cpack's scripts include this file too.
function(vektor_package tool out)
  file(STRINGS ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tools.txt lines REGEX "^[^#]")
  foreach(line ${lines})
    string(REGEX MATCH "^([^ \t]+)[ \t]+([^ \t]+)" fields "${line}")
    if(CMAKE_MATCH_1 STREQUAL tool)
      set(${out} ${CMAKE_MATCH_2} PARENT_SCOPE)
      return()
    endif()
  endforeach()
  message(FATAL_ERROR "${tool} is not in ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/tools.txt")
endfunction()

# vektor_cross_compiler(TRIPLET SUFFIX): for a toolchain file, the cross
# compiler TRIPLET-g++SUFFIX, or a stop that names its Debian package; its
# C compiler beside it, for GoogleTest, whose project enables C too; and
# the target's own libraries and headers under /usr/TRIPLET, with the
# programs of this machine.
macro(vektor_cross_compiler triplet suffix)
  find_program(VEKTOR_CROSS_COMPILER ${triplet}-g++${suffix})
  if(NOT VEKTOR_CROSS_COMPILER)
    vektor_package(${triplet}-g++${suffix} package)
    message(FATAL_ERROR "${triplet}-g++${suffix} is not installed: install the Debian package ${package}")
  endif()
  set(CMAKE_CXX_COMPILER ${VEKTOR_CROSS_COMPILER})
  string(REGEX REPLACE "g\\+\\+${suffix}$" "gcc${suffix}" CMAKE_C_COMPILER ${VEKTOR_CROSS_COMPILER})

  set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
endmacro()
