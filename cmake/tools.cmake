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
