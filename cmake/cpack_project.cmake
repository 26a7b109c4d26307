# Read by cpack before each package it makes (CPACK_PROJECT_CONFIG_FILE),
# once the programs are built: what the packages take from the commit and
# from the built program rather than from the configuration.

# The time of every file in every package, SOURCE_DATE_EPOCH, unless the
# environment sets it: that of the source tarball's SOURCE_DATE_EPOCH file
# where the sources came from the tarball, which has no git, and the time
# of the last commit otherwise.
if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(epoch_file ${CPACK_VEKTOR_SOURCE_DIR}/SOURCE_DATE_EPOCH)
  if(EXISTS ${epoch_file})
    file(STRINGS ${epoch_file} epoch LIMIT_COUNT 1)
  else()
    execute_process(COMMAND git -C ${CPACK_VEKTOR_SOURCE_DIR} log -1 --format=%ct OUTPUT_VARIABLE epoch
                    OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE status)
  endif()
  if(NOT epoch MATCHES "^[0-9]+$")
    message(FATAL_ERROR "The time of the packages' files is that of the last commit, and ${CPACK_VEKTOR_SOURCE_DIR} "
                        "has neither git nor the file SOURCE_DATE_EPOCH of a source tarball: set SOURCE_DATE_EPOCH "
                        "(seconds since 1970) in the environment")
  endif()
  set(ENV{SOURCE_DATE_EPOCH} ${epoch})
endif()

# cpack would take the build machine's architecture for a target that the
# table of targets does not name.
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_ARCHITECTURE)
  message(FATAL_ERROR "The target ${CPACK_VEKTOR_TARGET_TRIPLET} has no Debian architecture in the table of targets, "
                      "cmake/target.cmake: add its row")
endif()

# The Linux tarball holds the static program where the .deb holds the
# shared one (cmake/packaging.cmake).
if(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL ${CPACK_VEKTOR_TARBALL_COMPONENTS})
endif()

# A Linux package depends on the C library from the version that the
# program needs: the newest GLIBC_ version of its dynamic symbols, which the
# program's own table names. (A program that loads the shared C++ run-time
# leaves it all to dpkg-shlibdeps.)
if(CPACK_GENERATOR STREQUAL "DEB" AND NOT CPACK_DEBIAN_PACKAGE_SHLIBDEPS)
  execute_process(COMMAND ${CPACK_VEKTOR_OBJDUMP} -T ${CPACK_VEKTOR_PROGRAM} OUTPUT_VARIABLE symbols
                  ERROR_VARIABLE error RESULT_VARIABLE status)
  string(REGEX MATCHALL "GLIBC_[0-9]+(\\.[0-9]+)+" versions "${symbols}")
  if(NOT status EQUAL 0 OR NOT versions)
    message(FATAL_ERROR "${CPACK_VEKTOR_OBJDUMP} -T ${CPACK_VEKTOR_PROGRAM} names no GLIBC_ version: ${error}")
  endif()
  set(newest 0)
  foreach(version ${versions})
    string(REPLACE "GLIBC_" "" version ${version})
    if(version VERSION_GREATER newest)
      set(newest ${version})
    endif()
  endforeach()
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= ${newest})")
endif()
