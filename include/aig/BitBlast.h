//===- BitBlast.h - Step functions in MLIR's smt dialect to AIGs -*- C++
//-*-===//
//
// Turns a step function over `smt` bit-vectors and booleans (the form that
// the checker's lowering builds) into AIG literals, one vector per value,
// least significant bit first; a `!smt.bool` is a vector of one literal.
// This part depends on MLIR; the AIG itself does not.
//
// The operations understood are those the lowering produces: bit-vector
// constants, not, neg, and, or, xor, add, mul, udiv, sdiv, urem, srem,
// smod, shl, lshr, ashr, cmp (all predicates), concat, extract, repeat;
// boolean constants, eq and distinct (on any number of operands, of either
// sort), ite, not, and, or, xor and implies.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_BITBLAST_H
#define ORVANE_AIG_BITBLAST_H

#include "aig/Word.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"

#include <vector>

namespace orvane::aig {

/// Builds the values of `func`'s results into `builder`'s AIG from `args`,
/// one bit vector per argument of the function's single block, each of its
/// argument's width. On an operation outside the set above (or one with
/// other than one result) nothing is defined, `*unsupported` (when given)
/// is set to it and failure is returned. When `builder` halts (past the
/// bounds it was given), failure is returned with `*unsupported` left null
/// and `builder.halted()` saying why.
mlir::LogicalResult bitBlast(mlir::func::FuncOp func, WordBuilder &builder,
                             const std::vector<Bits> &args,
                             std::vector<Bits> &results,
                             mlir::Operation **unsupported = nullptr);

/// The width in bits of an `smt` bit-vector or boolean type, or 0 for any
/// other type.
unsigned bitWidth(mlir::Type type);

} // namespace orvane::aig

#endif // ORVANE_AIG_BITBLAST_H
