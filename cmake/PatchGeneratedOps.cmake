# Two rewrites of the operation definitions that ODS generates, each guarded
# both ways: the build stops, naming the rewrite, when the generated code has
# nothing for it to replace, or still holds a form it does not replace.
#
# printer: the generated printers pass `getAttrs()` to the attribute-
#   dictionary printer, which for an operation with properties builds (and
#   uniques in the context, for good) a dictionary holding the inherent
#   attributes, only for the printer to leave them out again. Print through
#   orvane::printOpAttrDict (lib/support/OpPrinting.h), which skips that when
#   every inherent attribute is elided.
# parser: a custom parser reads the inherent attributes that its form writes
#   by keyword or position (`label "a"`, `posedge`, `@sym`) into properties,
#   then the attribute dictionary, whose inherent entries replace them when
#   the operation is created: `label "a" {label = "b"}` would keep "b" without
#   a word. Refuse such a repeated attribute, naming it, once the dictionary's
#   inherent attributes passed their constraints.
file(READ "${IN}" text)

function(count_of haystack needle out)
  string(LENGTH "${haystack}" before)
  string(REPLACE "${needle}" "" rest "${haystack}")
  string(LENGTH "${rest}" after)
  string(LENGTH "${needle}" length)
  math(EXPR n "(${before} - ${after}) / ${length}")
  set(${out} ${n} PARENT_SCOPE)
endfunction()

function(fail rewrite)
  string(JOIN "" why ${ARGN})
  message(FATAL_ERROR "${IN}: the ${rewrite} rewrite "
    "(cmake/PatchGeneratedOps.cmake) ${why}")
endfunction()

# printer
set(marker "_odsPrinter.printOptionalAttrDict")
count_of("${text}" "${marker}" calls)
if(calls EQUAL 0)
  fail(printer "finds no call of ${marker} in the generated printers")
endif()
string(REPLACE
  "_odsPrinter.printOptionalAttrDict((*this)->getAttrs(), elidedAttrs);"
  "::orvane::printOpAttrDict(_odsPrinter, *this, elidedAttrs);"
  text "${text}")
string(REPLACE
  "_odsPrinter.printOptionalAttrDictWithKeyword((*this)->getAttrs(), elidedAttrs);"
  "::orvane::printOpAttrDict(_odsPrinter, *this, elidedAttrs, /*withKeyword=*/true);"
  text "${text}")
count_of("${text}" "${marker}" left)
if(NOT left EQUAL 0)
  fail(printer "leaves ${left} of ${calls} calls of ${marker} in a form it "
    "does not replace. Update the expected text to what ODS generates now.")
endif()

# parser: every custom parser that checks the dictionary's inherent
# attributes ends that check with `from`.
set(marker "verifyInherentAttrs(result.name, result.attributes")
set(from "      })))
      return ::mlir::failure();
  }")
set(to "      })))
      return ::mlir::failure();
    if (::orvane::refuseRepeatedInherentAttrs(parser, loc, result.attributes,
        [&](::llvm::StringRef name) {
          std::optional<::mlir::Attribute> attr = getInherentAttr(
              parser.getContext(), result.getOrAddProperties<Properties>(), name);
          return attr && *attr;
        }))
      return ::mlir::failure();
  }")
count_of("${text}" "${marker}" checks)
count_of("${text}" "${from}" ends)
if(checks EQUAL 0)
  fail(parser "finds no custom parser")
endif()
if(NOT checks EQUAL ends)
  fail(parser "finds ${checks} dictionary checks but ${ends} places to "
    "refuse repeated attributes. Update the expected text to what ODS "
    "generates now.")
endif()
string(REPLACE "${from}" "${to}" text "${text}")

file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
