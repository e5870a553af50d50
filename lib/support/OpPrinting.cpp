//===- OpPrinting.cpp - Helpers for generated printers and parsers --------===//
#include "support/OpPrinting.h"

#include "mlir/IR/Operation.h"

using namespace mlir;

void orvane::printOpAttrDict(OpAsmPrinter &printer, Operation *op,
                             ArrayRef<StringRef> elided, bool withKeyword) {
  // With properties, the stored dictionary holds the discardable attributes
  // only; getAttrs() would add the inherent ones in a new dictionary.
  auto isElided = [&](StringAttr name) {
    return llvm::is_contained(elided, name.getValue());
  };
  ArrayRef<NamedAttribute> attrs =
      op->getPropertiesStorageSize() &&
              llvm::all_of(op->getName().getAttributeNames(), isElided)
          ? op->getRawDictionaryAttrs().getValue()
          : op->getAttrs();
  if (withKeyword)
    printer.printOptionalAttrDictWithKeyword(attrs, elided);
  else
    printer.printOptionalAttrDict(attrs, elided);
}

ParseResult
orvane::refuseRepeatedInherentAttrs(OpAsmParser &parser, SMLoc loc,
                                    const NamedAttrList &attrs,
                                    function_ref<bool(StringRef)> given) {
  for (const NamedAttribute &attr : attrs)
    if (given(attr.getName().getValue()))
      return parser.emitError(loc)
             << "'" << attr.getName().getValue()
             << "' is given both in the operation's form and in its "
                "attribute dictionary";
  return success();
}
