# Installs the project from BUILD_DIR into a fresh prefix under WORK, builds
# the downstream dialect in SOURCE against it and runs it.
function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc
                  OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(rc)
    list(JOIN ARGN " " command)
    message(FATAL_ERROR "failed (${rc}): ${command}\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${WORK}")
set(prefix "${WORK}/prefix")
run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/build" -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    "-DOrvaneVerif_DIR=${prefix}/lib/cmake/OrvaneVerif")
run(${CMAKE_COMMAND} --build "${WORK}/build")
run("${WORK}/build/acme")
message(STATUS "downstream output:\n${out}")
foreach(pattern
    "acme.check %arg0, %arg1, %arg2\n"
    "cf.assert %arg3, \"to cf\"\n"
    "verif.assert %arg3 if %arg3 label \"kept\" : i1\n")
  string(FIND "${out}" "${pattern}" at)
  if(at LESS 0)
    message(FATAL_ERROR "the downstream output lacks: ${pattern}")
  endif()
endforeach()
