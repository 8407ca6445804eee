# Fails when a program loads any shared library whose name matches FORBIDDEN (ldd lists
# everything the loader maps, through other libraries too).
#
#   cmake -DPROGRAM=<file> -DFORBIDDEN=<regex> -P CheckNotLinked.cmake
execute_process(COMMAND ldd ${PROGRAM} OUTPUT_VARIABLE libraries RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "ldd could not read ${PROGRAM}")
endif()
string(REGEX MATCHALL "[^\n]*(${FORBIDDEN})[^\n]*" found "${libraries}")
if(found)
  list(JOIN found "\n" found)
  message(FATAL_ERROR "${PROGRAM} must not load these libraries:\n${found}")
endif()
