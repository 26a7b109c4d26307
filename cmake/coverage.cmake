# The coverage build of `make coverage`: every file counts its lines and
# branches for gcov. A program ends by _exit, or by a signal it raises,
# without the exit handlers that write the counts: the programs of the
# real backend, the only ones that end so, send _exit and raise through
# tests/coverage/write_counts.cc, which writes them first. The tests' own
# programs end by returning from main.
add_compile_options(--coverage)
add_link_options(--coverage)
add_library(coverage_write_counts STATIC ${PROJECT_SOURCE_DIR}/tests/coverage/write_counts.cc)
target_link_options(coverage_write_counts INTERFACE -Wl,--wrap=_exit,--wrap=raise)
# Once the backend is defined, at the end of this folder.
cmake_language(DEFER CALL target_link_libraries platform_backend INTERFACE coverage_write_counts)
