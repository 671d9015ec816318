# Fails when the executable BINARY loads a Qt library, directly or through
# another library: ldd lists every library the loader would bring in.
find_program(LDD ldd)
if(NOT LDD)
  message("SKIPPED: no ldd to list the libraries of ${BINARY}")
  return()
endif()
execute_process(COMMAND ${LDD} ${BINARY}
                OUTPUT_VARIABLE libraries ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT libraries MATCHES "libc\\.so")
  message(FATAL_ERROR "ldd could not list the libraries of ${BINARY}:\n${libraries}${errors}")
endif()
if(libraries MATCHES "libQt")
  message(FATAL_ERROR "${BINARY} loads Qt:\n${libraries}")
endif()
message("${BINARY} loads no Qt library:\n${libraries}")
