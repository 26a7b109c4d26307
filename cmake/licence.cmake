# The licence as each package carries it, all written from LICENSE, the MIT
# licence: its holder for the Windows program's version resource, the
# licence with the notices of the third-party code in a program, and the
# Debian package's copyright file.

# The year and holder of LICENSE's line "Copyright (c) YEAR HOLDER" in
# `out`, and the licence's text after that line in `text_out`.
function(vektor_copyright out text_out)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX MATCH "\nCopyright \\(c\\) ([^\n]+)\n+(.*[^\n])\n*$" matched "${licence}")
  if(NOT matched)
    message(FATAL_ERROR "${PROJECT_SOURCE_DIR}/LICENSE has no line \"Copyright (c) YEAR HOLDER\" before its text")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(${text_out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE)
endfunction()

# LICENSE, then the notices of the third-party code that the program holds
# (the file `notices`, completed as configure_file does), as `output`, with
# the line ends `newlines` (UNIX or DOS).
function(vektor_licence_with_notices notices output newlines)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  file(READ ${notices} text)
  file(CONFIGURE OUTPUT ${output} CONTENT "${licence}${text}" @ONLY NEWLINE_STYLE ${newlines})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${notices})
endfunction()

# The copyright file of the Debian package, in Debian's machine-readable
# format, which names the MIT licence Expat, as `output`:
#
#   Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
#   Upstream-Name: vektor
#   Comment: The program holds a few routines of libgcc and libstdc++, ...
#
#   Files: *
#   Copyright: 2026 the vektor authors
#   License: Expat
#    Permission is hereby granted, ...
#    .
#    THE SOFTWARE IS PROVIDED "AS IS", ...
#
# `homepage`, where it is not empty, is the Source of the sources.
function(vektor_debian_copyright homepage output)
  vektor_copyright(holder text)
  # Each line of the text indented by one space, and an empty one as " .".
  string(REGEX REPLACE "\n" "\n " body " ${text}")
  string(REGEX REPLACE "\n \n" "\n .\n" body "${body}")
  set(source "")
  if(homepage)
    set(source "Source: ${homepage}\n")
  endif()
  # The program links in a few routines of GCC's run-time libraries
  # (VEKTOR_STATIC_RUNTIME), whose notice the header's comment gives.
  string(CONCAT gcc_notice
                "Comment: The program holds a few routines of libgcc and libstdc++, the run-time\n"
                " libraries of GCC, which its build links in: Copyright (C) the Free Software\n"
                " Foundation, Inc., under the GNU General Public License, version 3 or later\n"
                " (/usr/share/common-licenses/GPL-3), with the GCC Runtime Library Exception,\n"
                " version 3.1, which lets a program that GCC compiled, with these routines in\n"
                " it, be handed out under terms of its own.\n")
  file(WRITE ${output} "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
                       "Upstream-Name: vektor\n${source}${gcc_notice}\nFiles: *\nCopyright: ${holder}\nLicense: Expat\n"
                       "${body}\n")
endfunction()
