//===- OpPrinting.cpp - Printing helpers for generated printers -----------===//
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
