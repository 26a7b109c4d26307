# The packages of each build, made by its `package` target (`make package`
# makes them all) into dist/ of the source tree:
#   Linux      vektor_VERSION_ARCH.deb and vektor-VERSION-linux-PROCESSOR.tar.gz
#   Windows    vektor-VERSION-windows-PROCESSOR.zip
#   the web    vektor-VERSION-web.zip, the files to serve and their licence
# ARCH and PROCESSOR are the target's (cmake/target.cmake). Each holds what
# the build installs (cmake/install.cmake), the program stripped: the .deb
# the shared program, the Linux tarball the static one. The same commit
# gives the same bytes in every package, whatever the folder, the user, the
# umask, the locale, the time zone or the time of the build: every file has
# the time SOURCE_DATE_EPOCH, which cpack takes from the commit
# (cmake/cpack_project.cmake), and the tarballs and zips are written in one
# canonical form (cmake/canonical_archives.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/target.cmake)
set(CPACK_PACKAGE_NAME vektor)
set(CPACK_PACKAGE_VENDOR "the vektor authors")
set(CPACK_PACKAGE_CONTACT "${VEKTOR_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "correlation, extremes and scalar product of two integer vectors")
# Lines of at most 80 characters, for the Debian package's description.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
              "An interactive console program in Russian. It asks for the six integer\n"
              "components of two vectors X and Y, lists both back, and writes their linear\n"
              "(Pearson) correlation coefficient, the position and the value of each\n"
              "vector's largest and smallest component, and their scalar product.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_OUTPUT_FILE_PREFIX ${PROJECT_SOURCE_DIR}/dist)
set(CPACK_STRIP_FILES ON)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack_project.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/canonical_archives.cmake)
find_program(VEKTOR_PYTHON python3)
set(CPACK_VEKTOR_PYTHON ${VEKTOR_PYTHON})
set(CPACK_VEKTOR_SOURCE_DIR ${PROJECT_SOURCE_DIR})
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

if(EMSCRIPTEN)
  # The site alone, as the build writes it and installs it under
  # share/vektor/web, without the launcher and the rest, and its licence.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vektor-${PROJECT_VERSION}-web)
  set(CPACK_INSTALLED_DIRECTORIES ${PROJECT_BINARY_DIR}/site . ${PROJECT_BINARY_DIR}/licence .)
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vektor-${PROJECT_VERSION}-windows-${VEKTOR_TARGET_FILE_NAME})
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME vektor-${PROJECT_VERSION}-linux-${VEKTOR_TARGET_FILE_NAME})
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE "${VEKTOR_TARGET_DEBIAN}")
  set(CPACK_VEKTOR_TARGET_TRIPLET ${VEKTOR_TARGET_TRIPLET})
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The Debian package holds the shared program, and the copyright file and
  # the changelog in place of the bare licence; the tarball holds the static
  # program and the licence (cmake/install.cmake), its components chosen
  # when cpack makes it (cmake/cpack_project.cmake).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL shared Unspecified debian)
  set(CPACK_VEKTOR_TARBALL_COMPONENTS static Unspecified licence)
  if(VEKTOR_HOMEPAGE)
    set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VEKTOR_HOMEPAGE})
  endif()
  # The program loads the C library alone, and the package depends on it
  # from the version that the program's symbols need, which cpack reads from
  # the program (cmake/cpack_project.cmake). A program that loads the shared
  # C++ run-time too depends on the libraries and versions that
  # dpkg-shlibdeps finds, under the root of the cross toolchain for a
  # cross-built one.
  set(CPACK_VEKTOR_PROGRAM ${PROJECT_BINARY_DIR}/vektor)
  set(CPACK_VEKTOR_OBJDUMP ${CMAKE_OBJDUMP})
  if(NOT VEKTOR_STATIC_RUNTIME)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
    if(CMAKE_CROSSCOMPILING)
      set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)
    endif()
  endif()
endif()
include(CPack)
