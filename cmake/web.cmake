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

# Options of emscripten that this build cannot take, refused here by name
# rather than by a puzzling error at the link or a site that does not run.
# The raise-site step and the site need the module as a file of its own,
# vektor.wasm, and the linker's list of its functions; the page and node's
# launcher run the loader as a classic script that defines a factory.
set(VEKTOR_WEB_REFUSED
    "SINGLE_FILE|the module is written inside the loader, not as vektor.wasm, which the raise-site step settles and the site carries"
    "WASM=0|the program is compiled to JavaScript, with no module whose raise sites can be settled"
    "MINIMAL_RUNTIME|its loader writes no list of functions for the raise-site step and has no factory for the page"
    "EXPORT_ES6|the loader becomes an ES module, which the page's classic script and node's launcher cannot run")
string(TOUPPER "${CMAKE_BUILD_TYPE}" VEKTOR_BUILD_TYPE)
set(VEKTOR_WEB_FLAGS
    "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${VEKTOR_BUILD_TYPE}} ${CMAKE_EXE_LINKER_FLAGS} "
    "${CMAKE_EXE_LINKER_FLAGS_${VEKTOR_BUILD_TYPE}} $ENV{EMCC_CFLAGS}")
foreach(refused ${VEKTOR_WEB_REFUSED})
  string(REPLACE "|" ";" refused "${refused}")
  list(GET refused 0 option)
  list(GET refused 1 reason)
  # -sNAME, -sNAME=1 or -s NAME; a value other than 1 is named with it.
  string(REGEX MATCH "=.*" value "${option}")
  string(REGEX REPLACE "=.*" "" name "${option}")
  if(value STREQUAL "")
    set(value "(=1)?")
  endif()
  if(VEKTOR_WEB_FLAGS MATCHES "(^|[ ;])-s ?${name}${value}([ ;]|$)")
    message(FATAL_ERROR "The web build cannot take -s${option}: ${reason}.")
  endif()
endforeach()
