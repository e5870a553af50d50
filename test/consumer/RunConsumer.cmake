# Configures, builds and runs the consumer project against PACKAGE_DIR.
file(REMOVE_RECURSE "${BINARY}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${BINARY}" -G Ninja
          -DCMAKE_BUILD_TYPE=Release "-DOrvaneVerif_DIR=${PACKAGE_DIR}"
  RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "configuring the consumer failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build "${BINARY}" RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the consumer failed")
endif()
execute_process(COMMAND "${BINARY}/consumer" OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "the consumer failed: ${rc}")
endif()
if(NOT out MATCHES "verif.assert %[a-z0-9_]+ label \"from-consumer\" : i1")
  message(FATAL_ERROR "unexpected consumer output:\n${out}")
endif()
message(STATUS "consumer output:\n${out}")
