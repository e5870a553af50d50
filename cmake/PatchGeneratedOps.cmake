# Three mends of the operation definitions that ODS generates.
#
# 1. The generic builders convert their attribute list into properties with a
#    null diagnostic callback; the generated conversion calls that callback on
#    an attribute of the wrong class and crashes before the builder reaches
#    its "Property conversion failed." fatal error. Hand it a callback that
#    yields a discarded diagnostic instead, so the builder ends in its fatal
#    error.
# 2. A custom parser reads the inherent attributes that its form writes by
#    keyword or position (`label "a"`, `posedge`, `@sym`) into properties,
#    then the attribute dictionary, whose inherent entries replace them when
#    the operation is created: `label "a" {label = "b"}` would keep "b"
#    without a word. Refuse such a repeated attribute, naming it, once the
#    dictionary's inherent attributes passed their constraints.
# 3. The printers pass `getAttrs()` to the attribute-dictionary printer, which
#    for an operation with properties builds (and uniques in the context) a
#    new dictionary holding the inherent attributes, only for the printer to
#    leave them out again. Print through orvane::printOpAttrDict, which skips
#    that when every inherent attribute is elided.
file(READ "${IN}" text)

function(patch from to required)
  string(FIND "${text}" "${from}" found)
  string(FIND "${text}" "${required}" needed)
  if(needed GREATER_EQUAL 0 AND found LESS 0)
    message(FATAL_ERROR "${IN}: the generated code no longer looks as expected")
  endif()
  string(REPLACE "${from}" "${to}" text "${text}")
  set(text "${text}" PARENT_SCOPE)
endfunction()

patch("getDictionary(odsState.getContext()), nullptr)))"
      "getDictionary(odsState.getContext()), []() { return ::mlir::InFlightDiagnostic(); })))"
      "Property conversion failed.")
patch("      })))
      return ::mlir::failure();
  }"
      "      })))
      return ::mlir::failure();
    if (::orvane::refuseRepeatedInherentAttrs(parser, loc, result.attributes,
        [&](::llvm::StringRef name) {
          std::optional<::mlir::Attribute> attr = getInherentAttr(
              parser.getContext(), result.getOrAddProperties<Properties>(), name);
          return attr && *attr;
        }))
      return ::mlir::failure();
  }"
      "verifyInherentAttrs(result.name, result.attributes")
patch("_odsPrinter.printOptionalAttrDict((*this)->getAttrs(), elidedAttrs);"
      "::orvane::printOpAttrDict(_odsPrinter, *this, elidedAttrs);"
      "_odsPrinter.printOptionalAttrDict(")
patch("_odsPrinter.printOptionalAttrDictWithKeyword((*this)->getAttrs(), elidedAttrs);"
      "::orvane::printOpAttrDict(_odsPrinter, *this, elidedAttrs, /*withKeyword=*/true);"
      "_odsPrinter.printOptionalAttrDictWithKeyword(")

file(WRITE "${OUT}.tmp" "${text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
