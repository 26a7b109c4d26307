# The changelog of the Debian package, written from CHANGELOG.md: the entry
# of PROJECT_VERSION, dated as its heading "## [VERSION] - YYYY-MM-DD" is
# (the manual page takes that date too).
# Its sections become plain lines and its items the entry's items, so
# that the two never tell different stories:
#
#   vektor (1.0.0) unstable; urgency=medium
#
#     Added
#     * An item,
#       continued.
#
#    -- the vektor authors <...>  Thu, 24 Dec 2026 00:00:00 +0000

# The date YEAR-MONTH-DAY in the form a Debian changelog takes, "Thu, 24 Dec
# 2026 00:00:00 +0000", whose weekday must be right: as GNU date writes it.
# Only the Debian package has the changelog, so only a Linux build asks.
function(vektor_debian_date date out)
  execute_process(COMMAND date -u -R -d ${date} OUTPUT_VARIABLE text OUTPUT_STRIP_TRAILING_WHITESPACE
                  ERROR_VARIABLE error ERROR_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    vektor_package(date package)
    message(FATAL_ERROR "GNU date (Debian package ${package}) cannot write the date ${date} of the Debian changelog: "
                        "${status} ${error}")
  endif()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The entry of `version` in the Keep a Changelog file `markdown`: the date
# of its heading "## [VERSION] - YYYY-MM-DD" in `date_out`, and its body,
# up to the next heading of a version or the links at the end, in
# `body_out`.
function(vektor_changelog_entry markdown version date_out body_out)
  file(READ ${markdown} text)
  string(REPLACE "." "\\." version_pattern "${version}")
  string(REGEX MATCH "\n## \\[${version_pattern}\\] - ([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\n" heading
               "${text}")
  if(NOT heading)
    message(FATAL_ERROR "${markdown} has no entry \"## [${version}] - YYYY-MM-DD\" for the version of the project")
  endif()
  set(${date_out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  string(FIND "${text}" "${heading}" start)
  string(LENGTH "${heading}" length)
  math(EXPR start "${start} + ${length}")
  string(SUBSTRING "${text}" ${start} -1 body)
  string(REGEX REPLACE "\n(## |\\[)[^\n]*.*" "\n" body "\n${body}")
  set(${body_out} "${body}" PARENT_SCOPE)
endfunction()

# Writes the Debian changelog of `version`, from the Keep a Changelog file
# `markdown`, to `output`; `contact` signs the entry.
function(vektor_debian_changelog markdown version contact output)
  vektor_changelog_entry(${markdown} ${version} day body)
  vektor_debian_date(${day} date)
  # Continued lines of items, sections and items, each indented as the
  # changelog's lines must be; blank lines stay blank.
  string(REGEX REPLACE "\n  " "\n    " body "${body}")
  string(REGEX REPLACE "\n### " "\n  " body "${body}")
  string(REGEX REPLACE "\n- " "\n  * " body "${body}")
  string(REGEX REPLACE "^\n+" "" body "${body}")
  string(REGEX REPLACE "\n+$" "" body "${body}")
  file(WRITE ${output} "vektor (${version}) unstable; urgency=medium\n\n${body}\n\n -- ${contact}  ${date}\n")
endfunction()
