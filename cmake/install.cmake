# What `cmake --install` puts where, and so what the packages hold. On Linux
# the folders are those of GNUInstallDirs, under the prefix and DESTDIR. The
# Windows program is handed out as one folder, vektor.exe with a README
# and the licence for Windows users beside it. The web build installs its
# site and launcher itself (web/CMakeLists.txt).
include(GNUInstallDirs)

# Who signs the packages: the Debian package's Maintainer, which must be an
# address, and its changelog. vektor@example.org is a placeholder, in a
# domain kept for examples, that reaches no one: whoever hands out packages
# sets an address of their own.
set(VEKTOR_PACKAGE_CONTACT "the vektor authors <vektor@example.org>" CACHE STRING "The maintainer of the packages")
# The project's home page, for the Debian package's Homepage and the Source
# of its copyright file; both are left out while it is empty, as it is
# until the project has a page.
set(VEKTOR_HOMEPAGE "" CACHE STRING "The home page of the project, for the packages")

# Compresses FILE into FILE.gz beside it, as man reads manual pages and
# Debian requires its documents: gzip -9n, with no name and no time.
function(vektor_gzip file)
  execute_process(COMMAND gzip -9 -n -c ${file} OUTPUT_FILE ${file}.gz RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    vektor_package(gzip package)
    message(FATAL_ERROR "gzip cannot compress ${file}: install the Debian package ${package}")
  endif()
endfunction()

include(cmake/debian_changelog.cmake)
include(cmake/licence.cmake)
if(WIN32)
  # Text files with CR LF line ends, which every Windows editor shows; the
  # README in UTF-8 with its byte-order mark, by which Notepad knows it.
  install(TARGETS vektor RUNTIME DESTINATION .)
  configure_file(cmake/windows_readme.txt.in README.txt @ONLY NEWLINE_STYLE DOS)
  vektor_licence_with_notices(${PROJECT_SOURCE_DIR}/cmake/windows_notices.txt.in ${PROJECT_BINARY_DIR}/LICENSE.txt DOS)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .)
elseif(EMSCRIPTEN)
  # The licence that the web zip holds beside the site (cmake/packaging.cmake).
  vektor_licence_with_notices(${PROJECT_SOURCE_DIR}/cmake/web_notices.txt ${PROJECT_BINARY_DIR}/licence/LICENSE.txt
                              UNIX)
else()
  # The shared program, which an install from the build and the Debian
  # package hold; the tarball holds the static one in its place.
  install(TARGETS vektor RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT shared)
  if(TARGET vektor_static)
    install(TARGETS vektor_static RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT static EXCLUDE_FROM_ALL)
  endif()
  # The manual page states the version of the project and the date of its
  # release, as CHANGELOG.md gives it.
  vektor_changelog_entry(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} VEKTOR_RELEASE_DATE body)
  configure_file(man/vektor.1.in vektor.1 @ONLY)
  vektor_gzip(${PROJECT_BINARY_DIR}/vektor.1)
  install(FILES ${PROJECT_BINARY_DIR}/vektor.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  # The README with the documents it points to.
  install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
  install(DIRECTORY docs DESTINATION ${CMAKE_INSTALL_DOCDIR} FILES_MATCHING PATTERN "*.md")
  # The licence as it is, except in the Debian package, which names it its
  # copyright file and adds its changelog: neither is installed otherwise.
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT licence)
  vektor_debian_changelog(${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_VERSION} "${VEKTOR_PACKAGE_CONTACT}"
                          ${PROJECT_BINARY_DIR}/debian/changelog)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md)
  vektor_gzip(${PROJECT_BINARY_DIR}/debian/changelog)
  install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian
          EXCLUDE_FROM_ALL)
  vektor_debian_copyright("${VEKTOR_HOMEPAGE}" ${PROJECT_BINARY_DIR}/debian/copyright)
  install(FILES ${PROJECT_BINARY_DIR}/debian/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT debian
          EXCLUDE_FROM_ALL)
  # Where lintian's inference about the build is wrong, and why.
  install(FILES cmake/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME vektor
          COMPONENT debian EXCLUDE_FROM_ALL)
endif()
