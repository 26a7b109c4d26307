# The changelog of the Debian package, written from CHANGELOG.md: the entry
# of PROJECT_VERSION, dated as its heading "## [VERSION] - YYYY-MM-DD" is.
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
# 2026 00:00:00 +0000": the days since 1970-01-01 by the civil calendar give
# the weekday, which the changelog must state correctly.
function(vektor_debian_date year month day out)
  set(calendar_year ${year})
  # Months from March, so that a leap day ends its year.
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR shifted "${month} + 9")
  else()
    math(EXPR shifted "${month} - 3")
  endif()
  math(EXPR era "${year} / 400")
  math(EXPR year_of_era "${year} - ${era} * 400")
  math(EXPR day_of_year "(153 * ${shifted} + 2) / 5 + ${day} - 1")
  math(EXPR day_of_era "${year_of_era} * 365 + ${year_of_era} / 4 - ${year_of_era} / 100 + ${day_of_year}")
  math(EXPR days "${era} * 146097 + ${day_of_era} - 719468")
  math(EXPR weekday "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  set(weekdays Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET weekdays ${weekday} weekday_name)
  math(EXPR month_index "${month} - 1")
  list(GET months ${month_index} month_name)
  set(${out} "${weekday_name}, ${day} ${month_name} ${calendar_year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()

# Writes the Debian changelog of `version`, from the Keep a Changelog file
# `markdown`, to `output`; `contact` signs the entry.
function(vektor_debian_changelog markdown version contact output)
  file(READ ${markdown} text)
  string(REPLACE "." "\\." version_pattern "${version}")
  string(REGEX MATCH "\n## \\[${version_pattern}\\] - ([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\n" heading
               "${text}")
  if(NOT heading)
    message(FATAL_ERROR "${markdown} has no entry \"## [${version}] - YYYY-MM-DD\" for the version of the project")
  endif()
  vektor_debian_date(${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} date)
  # The entry's body: from its heading to the next heading of a version or
  # the links at the end.
  string(FIND "${text}" "${heading}" start)
  string(LENGTH "${heading}" length)
  math(EXPR start "${start} + ${length}")
  string(SUBSTRING "${text}" ${start} -1 body)
  string(REGEX REPLACE "\n(## |\\[)[^\n]*.*" "\n" body "\n${body}")
  # Continued lines of items, sections and items, each indented as the
  # changelog's lines must be; blank lines stay blank.
  string(REGEX REPLACE "\n  " "\n    " body "${body}")
  string(REGEX REPLACE "\n### " "\n  " body "${body}")
  string(REGEX REPLACE "\n- " "\n  * " body "${body}")
  string(REGEX REPLACE "^\n+" "" body "${body}")
  string(REGEX REPLACE "\n+$" "" body "${body}")
  file(WRITE ${output} "vektor (${version}) unstable; urgency=medium\n\n${body}\n\n -- ${contact}  ${date}\n")
endfunction()
