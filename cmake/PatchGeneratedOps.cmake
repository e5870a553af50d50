# Rewrites the printers that ODS generates so that they print the attribute
# dictionary through orvane::printOpAttrDict (lib/support/OpPrinting.h).
#
# The generated printers pass `getAttrs()` to the attribute-dictionary
# printer, which for an operation with properties builds (and uniques in the
# context, for good) a dictionary holding the inherent attributes, only for
# the printer to leave them out again. printOpAttrDict skips that when every
# inherent attribute is elided.
#
# The rewrite stops the build, naming itself, when the generated code calls
# the dictionary printer in any form it does not replace, when it has no call
# to replace at all, or when a call is left after it.
file(READ "${IN}" text)

set(marker "_odsPrinter.printOptionalAttrDict")
set(rewrites attr-dict attr-dict-with-keyword)
set(attr-dict_from
    "_odsPrinter.printOptionalAttrDict((*this)->getAttrs(), elidedAttrs);")
set(attr-dict_to "::orvane::printOpAttrDict(_odsPrinter, *this, elidedAttrs);")
set(attr-dict-with-keyword_from
    "_odsPrinter.printOptionalAttrDictWithKeyword((*this)->getAttrs(), elidedAttrs);")
set(attr-dict-with-keyword_to
    "::orvane::printOpAttrDict(_odsPrinter, *this, elidedAttrs, /*withKeyword=*/true);")

function(count_of haystack needle out)
  string(LENGTH "${haystack}" before)
  string(REPLACE "${needle}" "" rest "${haystack}")
  string(LENGTH "${rest}" after)
  string(LENGTH "${needle}" length)
  math(EXPR n "(${before} - ${after}) / ${length}")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(fail)
  string(JOIN "" why ${ARGN})
  message(FATAL_ERROR "${IN}: the printer rewrite to orvane::printOpAttrDict "
    "(cmake/PatchGeneratedOps.cmake) ${why}")
endfunction()

count_of("${text}" "${marker}" calls)
if(calls EQUAL 0)
  fail("finds no call of ${marker} in the generated printers")
endif()
foreach(rewrite ${rewrites})
  string(REPLACE "${${rewrite}_from}" "${${rewrite}_to}" text "${text}")
endforeach()
count_of("${text}" "${marker}" left)
if(NOT left EQUAL 0)
  fail("leaves ${left} of ${calls} calls of ${marker} in a form it "
    "does not replace. Update the expected text to what ODS generates now.")
endif()

file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
