# The packages of each build, made by its `package` target (`make package`
# makes them all) into dist/ of the source tree:
#   Linux      vektor_VERSION_ARCH.deb and vektor-VERSION-linux-PROCESSOR.tar.gz
#   Windows    vektor-VERSION-windows-x86_64.zip
#   the web    vektor-VERSION-web.zip, the files to serve and nothing else
# Each holds what the build installs (cmake/install.cmake), the program
# stripped.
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
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE
                                                WORLD_READ WORLD_EXECUTE)

if(EMSCRIPTEN)
  # The site alone, as the build writes it and installs it under
  # share/vektor/web, without the launcher and the rest.
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vektor-${PROJECT_VERSION}-web)
  set(CPACK_INSTALLED_DIRECTORIES ${PROJECT_BINARY_DIR}/site .)
  set(CPACK_INSTALL_CMAKE_PROJECTS "")
elseif(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME vektor-${PROJECT_VERSION}-windows-x86_64)
else()
  set(CPACK_GENERATOR DEB TGZ)
  set(CPACK_PACKAGE_FILE_NAME vektor-${PROJECT_VERSION}-linux-${CMAKE_SYSTEM_PROCESSOR})
  if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(aarch64|arm64)$")
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
  else()
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE amd64)
  endif()
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION math)
  set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
  # The Debian package holds the copyright file and the changelog in place
  # of the bare licence (cmake/install.cmake).
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified debian)
  # The libraries the program loads, and the versions it needs of them, as
  # dpkg-shlibdeps finds them.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # A cross-built program needs the libraries of its own target, which are
  # found under the root of the cross toolchain.
  if(CMAKE_CROSSCOMPILING)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_FIND_ROOT_PATH}/lib)
  endif()
endif()
include(CPack)
