# Runs PROGRAM with INPUT on standard input and its output in a file, and
# writes the bytes it wrote as a C array into HEADER.
execute_process(COMMAND ${PROGRAM} INPUT_FILE ${INPUT} OUTPUT_FILE ${HEADER}.bytes RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${status}")
endif()
file(READ ${HEADER}.bytes hex HEX)
string(REGEX REPLACE "(..)" "0x\\1," bytes "${hex}")
file(WRITE ${HEADER} "static const unsigned char kOutput[] = {${bytes}};\n")
