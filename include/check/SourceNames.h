//===- SourceNames.h - SSA names of the parsed source -----------*- C++ -*-===//
//
// The IR forgets the SSA names of its text; the parser's state remembers
// where each value was defined. This turns that record into names for the
// signals of a counterexample (`Options::valueName`).
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_CHECK_SOURCENAMES_H
#define ORVANE_CHECK_SOURCENAMES_H

#include "mlir/AsmParser/AsmParserState.h"
#include "mlir/IR/Value.h"
#include "llvm/ADT/DenseMap.h"

#include <string>

namespace orvane::check {

class SourceNames {
public:
  /// Reads the names out of `state`, as filled by parsing; the IR parsed
  /// must outlive this object's use.
  explicit SourceNames(const mlir::AsmParserState &state);

  /// The value's name without its `%` (`x#1` for the second result of
  /// `%x:2`), or "" when it had none or it is a number.
  std::string operator()(mlir::Value value) const;

private:
  llvm::DenseMap<mlir::Value, std::string> names;
};

} // namespace orvane::check

#endif // ORVANE_CHECK_SOURCENAMES_H
