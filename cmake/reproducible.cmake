# The same sources make the same programs, bit for bit, wherever they are
# built. No path of the source or build folder goes into an object: the
# debug information, over which the linker computes the build ID, names the
# sources from the source folder as "./console/input.cc" and the build
# folder as "." (the later option wins for a build folder inside the
# source folder). The Windows linker writes no time into the image.
add_compile_options(-ffile-prefix-map=${PROJECT_SOURCE_DIR}=. -ffile-prefix-map=${PROJECT_BINARY_DIR}=.)
if(WIN32)
  add_link_options(LINKER:--no-insert-timestamp)
endif()
