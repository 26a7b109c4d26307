# Run by cpack once it has made a package (CPACK_POST_BUILD_SCRIPTS). cpack
# writes a tarball's or a zip's members in the order in which the file
# system lists them, with the builder's user and group; each is written
# again here by canonical_archive.py, from the files that cpack staged, in
# the one form that the same files give on every machine. The .deb is left
# as cpack makes it, sorted, owned by root, at SOURCE_DATE_EPOCH, but for
# its Installed-Size, which cpack counts from the build's file system and
# deb_installed_size.py from the files, as dpkg does.
if(NOT CPACK_VEKTOR_PYTHON)
  include(${CMAKE_CURRENT_LIST_DIR}/tools.cmake)
  vektor_package(python3 python_package)
  message(FATAL_ERROR "python3 is missing, which writes the packages: install the Debian package ${python_package}")
endif()
# A tarball made of components has the files of each staged in a folder of
# the component's name.
set(components "")
if(CPACK_ARCHIVE_COMPONENT_INSTALL)
  set(components ${CPACK_COMPONENTS_ALL})
endif()
foreach(package ${CPACK_PACKAGE_FILES})
  if(package MATCHES "\\.(tar\\.gz|zip)$")
    execute_process(COMMAND ${CPACK_VEKTOR_PYTHON} ${CPACK_VEKTOR_SOURCE_DIR}/cmake/canonical_archive.py
                            ${CPACK_TEMPORARY_DIRECTORY} ${package} $ENV{SOURCE_DATE_EPOCH} ${components}
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "canonical_archive.py could not write ${package}")
    endif()
  elseif(package MATCHES "\\.deb$")
    execute_process(COMMAND ${CPACK_VEKTOR_PYTHON} ${CPACK_VEKTOR_SOURCE_DIR}/cmake/deb_installed_size.py ${package}
                    OUTPUT_QUIET RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "deb_installed_size.py could not set the Installed-Size of ${package}")
    endif()
  endif()
endforeach()
