# How the programs are compiled and linked for the web: one module, run by
# node from a shell and by the page in a browser.
#
# A read must wait for the page's terminal without blocking the browser:
# Asyncify lets the module return to the browser while it waits and resume
# where it left off. A worker that blocks on shared memory would need the
# page to be served with cross-origin isolation headers, which a plain
# static server does not send.
add_link_options(
  -sASYNCIFY
  # A factory, so that the page can start a fresh run; node runs the program
  # through the launcher that follows the factory.
  -sMODULARIZE=1
  -sEXPORT_NAME=Vektor
  -sENVIRONMENT=web,node
  --extern-post-js=${PROJECT_SOURCE_DIR}/web/run_in_node.js
  # The backend ends a run that traps; emscripten's own handlers would
  # print the loader's source.
  -sNODEJS_CATCH_EXIT=0
  -sNODEJS_CATCH_REJECTION=0
  # The backend reaches the host directly; no file system is emulated.
  -sFILESYSTEM=0
  # A request that memory cannot meet fails, and the program reports it.
  -sABORTING_MALLOC=0
  # A failure is placed by the return address of the call that raised it:
  # a function called from one place only must not be inlined there, as
  # binaryen does by default.
  -sBINARYEN_EXTRA_PASSES=--one-caller-inline-max-function-size=0
  # PROGRAM.js.symbols: the number and name of each function, by which an
  # offset in a report is found in the module.
  --emit-symbol-map)

# Each link ends by writing into the module the offset of every call that
# can raise a failure, which the failure report names
# (web/settle_raise_sites.mjs): no engine can tell a call's offset from
# inside the module.
find_program(VEKTOR_NODE node)
if(NOT VEKTOR_NODE)
  vektor_package(node package)
  message(FATAL_ERROR "node is not installed: install the Debian package ${package}")
endif()
list(INSERT CMAKE_CXX_LINK_EXECUTABLE 1 "${VEKTOR_NODE} ${PROJECT_SOURCE_DIR}/web/settle_raise_sites.mjs <TARGET>")
