# What `cmake --install` puts where, and so what the packages hold. On Linux
# the folders are those of GNUInstallDirs, under the prefix and DESTDIR. The
# Windows program is handed out as one folder, vektor.exe with its README
# and licence beside it. The web build installs its site and launcher
# itself (web/CMakeLists.txt).
include(GNUInstallDirs)

# Who signs the packages.
set(VEKTOR_PACKAGE_CONTACT "the vektor authors <vektor@example.org>" CACHE STRING "The maintainer of the packages")

# Compresses FILE into FILE.gz beside it, as man reads manual pages and
# Debian requires its documents: gzip -9n, with no name and no time.
function(vektor_gzip file)
  execute_process(COMMAND gzip -9 -n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "gzip cannot compress ${file}: install the Debian package gzip")
  endif()
endfunction()

if(WIN32)
  install(TARGETS vektor RUNTIME DESTINATION .)
  install(FILES README.md LICENSE DESTINATION .)
elseif(NOT EMSCRIPTEN)
  install(TARGETS vektor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  # The manual page states the version of the project.
  configure_file(man/vektor.1.in vektor.1 @ONLY)
  vektor_gzip(${PROJECT_BINARY_DIR}/vektor.1)
  install(FILES ${PROJECT_BINARY_DIR}/vektor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  # The licence as it is, except in the Debian package, which names it its
  # copyright file and adds its changelog: neither is installed otherwise.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
  include(cmake/debian_changelog.cmake)
  vektor_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} "${VEKTOR_PACKAGE_CONTACT}"
                          ${PROJECT_BINARY_DIR}/debian/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  vektor_gzip(${PROJECT_BINARY_DIR}/debian/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian
          EXCLUDE_FROM_ALL)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright COMPONENT debian EXCLUDE_FROM_ALL)
endif()
