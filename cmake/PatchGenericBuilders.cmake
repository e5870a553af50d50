# ODS's generic builders convert their attribute list into properties with a
# null diagnostic callback; the generated conversion calls that callback on an
# attribute of the wrong class and crashes before the builder reaches its
# "Property conversion failed." fatal error. Hand it a callback that yields a
# discarded diagnostic instead, so the builder ends in its fatal error.
file(READ "${IN}" text)
set(from "getDictionary(odsState.getContext()), nullptr)))")
set(to "getDictionary(odsState.getContext()), []() { return ::mlir::InFlightDiagnostic(); })))")
string(FIND "${text}" "${from}" found)
string(FIND "${text}" "Property conversion failed." needed)
if(needed GREATER_EQUAL 0 AND found LESS 0)
  message(FATAL_ERROR "${IN}: the generic builders no longer look as expected")
endif()
string(REPLACE "${from}" "${to}" text "${text}")
file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
