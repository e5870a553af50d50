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
// boolean constants, eq and distinct (on any number of operands, of any
// sort), ite, not, and, or, xor and implies; on arrays from bit-vectors to
// bit-vectors, select, store and broadcast.
//
// An array of I index bits and E element bits is its 2^I words side by side,
// word j in bits [j*E, (j+1)*E): equality and ite need nothing of their own,
// a select is a multiplexer tree over the words, a store a choice in every
// word between the old word and the new value on whether the index is the
// word's. Arrays of more than `kMaxBlastedArrayBits` are not bit-blasted.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_BITBLAST_H
#define ORVANE_AIG_BITBLAST_H

#include "aig/Word.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"

#include <string>
#include <vector>

namespace orvane::aig {

/// Builds the values of `func`'s results into `builder`'s AIG from `args`,
/// one bit vector per argument of the function's single block, each of its
/// argument's width. On an operation outside the set above (or one with
/// other than one result) nothing is defined, `*unsupported` (when given)
/// is set to it and failure is returned. When `builder` halts (past the
/// bounds it was given), failure is returned with `*unsupported` left null
/// and `builder.halted()` saying why.
///
/// With `freeReads`, arrays are abstracted rather than blasted, at any size:
/// an array value has no bits (its arguments must be empty), and each select
/// and each comparison of arrays is a fresh input of the graph, so that the
/// graph has every run of the function and more. An invariant of such a
/// graph over the other values holds of the function too; a counterexample
/// may not be one of the function.
mlir::LogicalResult bitBlast(mlir::func::FuncOp func, WordBuilder &builder,
                             const std::vector<Bits> &args,
                             std::vector<Bits> &results,
                             mlir::Operation **unsupported = nullptr,
                             bool freeReads = false);

/// The most bits an array value may take to be bit-blasted. A select costs
/// about as many AND nodes as the array has bits, a store about three times
/// as many, and every bit of an array register is a latch of IC3/PDR.
constexpr uint64_t kMaxBlastedArrayBits = uint64_t(1) << 16;

/// 2^indexWidth * elementWidth, saturating at UINT64_MAX.
uint64_t arrayBits(uint64_t indexWidth, uint64_t elementWidth);

/// The bits of a value of `type` once bit-blasted, saturating at
/// UINT64_MAX: a bit-vector's width, 1 for a boolean, `arrayBits` for an
/// array from bit-vectors to bit-vectors; 0 for any other type.
uint64_t blastedBits(mlir::Type type);

/// The width in bits of an `smt` bit-vector or boolean type, or of an array
/// of at most `kMaxBlastedArrayBits` as above; 0 for any other type.
unsigned bitWidth(mlir::Type type);

/// Why an array of these widths is not bit-blasted, or empty when it is.
std::string arrayTooLarge(unsigned indexWidth, unsigned elementWidth);

} // namespace orvane::aig

#endif // ORVANE_AIG_BITBLAST_H
