# Installs the project from BUILD_DIR into a fresh prefix under WORK, builds
# the consumer example in SOURCE against that prefix, runs it, checks what it
# prints, and reads the bytecode it wrote back with the installed orvane-opt.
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
set(binary "${WORK}/build")
set(bytecode "${WORK}/problems.mlirbc")

run(${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix "${prefix}")
run(${CMAKE_COMMAND} -S "${SOURCE}" -B "${binary}" -G Ninja
    -DCMAKE_BUILD_TYPE=Release
    "-DOrvaneVerif_DIR=${prefix}/lib/cmake/OrvaneVerif")
run(${CMAKE_COMMAND} --build "${binary}")
run("${binary}/verif-consumer" "${bytecode}")
set(printed "${out}")
message(STATUS "consumer output:\n${printed}")

set(expected
  "%0 = verif.bmc bound 10 num_regs 1 initial_values \\[0 : i8\\] init {"
  "builtin.unrealized_conversion_cast %1 : i1 to !seq.clock\n *verif.yield %2, %1 : !seq.clock, i1\n *} loop {\n *\\^bb0\\(%arg0: !seq.clock, %arg1: i1\\):"
  "verif.yield %arg0, %1 : !seq.clock, i1\n *} circuit {\n *\\^bb0\\(%arg0: !seq.clock, %arg1: i1\\):\n *verif.assert %arg1 label \"in-high\" : i1\n *verif.yield %arg1 : i1"
  "func.func @handshake\\(%arg0: i1, %arg1: i1\\) -> \\(i1, i1\\) {\n *%1:2 = verif.contract %arg0, %arg1 : i1, i1 {\n *verif.require %arg0 label \"request\" : i1\n *verif.ensure %arg1 if %arg0 label \"acknowledge\" : i1\n *}\n *return %1#0, %1#1 : i1, i1")
foreach(pattern IN LISTS expected)
  if(NOT printed MATCHES "${pattern}")
    message(FATAL_ERROR "the consumer's output lacks:\n${pattern}")
  endif()
endforeach()

# The bytecode holds the same module as the text.
run("${prefix}/bin/orvane-opt" "${bytecode}")
if(NOT out STREQUAL printed)
  message(FATAL_ERROR "the bytecode reads back as\n${out}\n"
                      "instead of what the consumer printed")
endif()
