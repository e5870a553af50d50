//===- BitBlast.cpp - Step functions in MLIR's smt dialect to AIGs --------===//

#include "aig/BitBlast.h"

#include "mlir/Dialect/SMT/IR/SMTOps.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/TypeSwitch.h"

using namespace mlir;
using namespace orvane::aig;

namespace {
/// The shape of an array from bit-vectors to bit-vectors.
struct ArrayShape {
  // Both widths are in bits; an array of this shape has 2^indexWidth words of elementWidth bits
  // each.
  uint64_t indexWidth = 0, elementWidth = 0;
};
} // namespace

// Gives nullopt for a type that is not an array, and also for an array whose index or element is
// not a bit-vector, such as a nested array or one of booleans.
static std::optional<ArrayShape> arrayShape(Type type) {
  auto array = dyn_cast<smt::ArrayType>(type);
  if (!array)
    return std::nullopt;
  auto index = dyn_cast<smt::BitVectorType>(array.getDomainType());
  auto element = dyn_cast<smt::BitVectorType>(array.getRangeType());
  if (!index || !element)
    return std::nullopt;
  return ArrayShape{uint64_t(index.getWidth()), uint64_t(element.getWidth())};
}

// The product saturates: UINT64_MAX stands for any count that does not fit. An index of 4 bits
// with 8-bit elements gives 16 words and 128 bits.
uint64_t orvane::aig::arrayBits(uint64_t indexWidth, uint64_t elementWidth) {
  // Shifting a 64-bit one by 64 or more is undefined in C++, so this test has to come before the
  // shift.
  if (indexWidth >= 64)
    return UINT64_MAX;
  uint64_t words = uint64_t(1) << indexWidth;
  // Dividing tests for overflow without causing it. With 2^60 words the quotient is 15, so 16-bit
  // elements saturate while 15-bit ones still fit.
  if (elementWidth > UINT64_MAX / words)
    return UINT64_MAX;
  return words * elementWidth;
}

// Zero means the type has no bit-level form. The size of an array is not limited here; bitWidth
// applies the bound on top of this count.
uint64_t orvane::aig::blastedBits(Type type) {
  if (auto bv = dyn_cast<smt::BitVectorType>(type))
    return bv.getWidth();
  if (isa<smt::BoolType>(type))
    return 1;
  std::optional<ArrayShape> shape = arrayShape(type);
  return shape ? arrayBits(shape->indexWidth, shape->elementWidth) : 0;
}

unsigned orvane::aig::bitWidth(Type type) {
  uint64_t bits = blastedBits(type);
  // The bound is tested on the 64-bit count, before it is narrowed to unsigned. Zero therefore
  // covers both an unsupported type and an array above the bound, and callers need a single test.
  if (isa<smt::ArrayType>(type) && bits > kMaxBlastedArrayBits)
    return 0;
  return unsigned(bits);
}

// An empty string means the array is within the bound, so the result serves as both the test and
// the message.
std::string orvane::aig::arrayTooLarge(unsigned indexWidth,
                                       unsigned elementWidth) {
  uint64_t bits = arrayBits(indexWidth, elementWidth);
  if (bits <= kMaxBlastedArrayBits)
    return "";
  return "an array of 2^" + std::to_string(indexWidth) + " words of " +
         std::to_string(elementWidth) + " bits (" +
         (bits == UINT64_MAX ? std::string("2^64 or more")
                             : std::to_string(bits)) +
         " bits) is above the bit-level engines' bound of " +
         std::to_string(kMaxBlastedArrayBits) + " bits";
}

// The words of an array value, each `width` bits.
static Bits wordOf(const Bits &array, unsigned width, uint64_t word) {
  // Word 0 comes first in the flat vector: with a width of 8, word 2 is bits 16 to 23.
  return Bits(array.begin() + word * width, array.begin() + (word + 1) * width);
}

// The word of `array` at `index`: a multiplexer tree on the index bits,
// least significant first, over the words.
static Bits select(WordBuilder &w, const Bits &array, const Bits &index,
                   unsigned width) {
  std::vector<Bits> level;
  // The array must hold exactly 2^index.size() words, since each index bit halves the level and
  // one word has to be left at the end.
  uint64_t words = array.size() / width;
  level.reserve(words);
  for (uint64_t j = 0; j < words; ++j)
    level.push_back(wordOf(array, width, j));
  for (Lit bit : index) {
    // Halving in place works because slot j is written from slots 2j and 2j+1, which no earlier
    // step has overwritten. For index 2 of four words, bit 0 is false and keeps words 0 and 2,
    // then bit 1 is true and picks word 2.
    for (size_t j = 0; 2 * j < level.size(); ++j)
      level[j] = w.ite(bit, level[2 * j + 1], level[2 * j]);
    level.resize(level.size() / 2);
  }
  return level.front();
}

// `array` with `value` at `index`: each word chooses on whether the index is
// its own, from a decoder that shares the products of the low index bits.
static Bits store(WordBuilder &w, const Bits &array, const Bits &index,
                  const Bits &value) {
  AIG &g = w.aig();
  // After k index bits, isWord[j] is true exactly when the low k bits of the index equal j. With
  // no bits read yet, the one empty product is true.
  std::vector<Lit> isWord{Lit::trueLit()};
  for (Lit bit : index) {
    size_t half = isWord.size();
    isWord.resize(2 * half);
    for (size_t j = 0; j < half; ++j) {
      // The upper half goes first because it reads isWord[j], which the next line overwrites. With
      // two index bits, isWord[2] ends as !bit0 & bit1.
      isWord[half + j] = g.mkAnd(isWord[j], bit);
      isWord[j] = g.mkAnd(isWord[j], !bit);
    }
  }
  unsigned width = value.size();
  Bits result(array.size());
  for (size_t j = 0; j < isWord.size(); ++j)
    for (unsigned b = 0; b < width; ++b)
      result[j * width + b] =
          g.mkIte(isWord[j], value[b], array[j * width + b]);
  return result;
}

// Walks the function's first block in order, keeping the literals of each value in a map that
// later operations read. With `freeReads`, arrays carry no bits and what is read from them becomes
// inputs, so an array's size does not matter. `results` is written only on success.
LogicalResult orvane::aig::bitBlast(func::FuncOp func, WordBuilder &w,
                                    const std::vector<Bits> &args,
                                    std::vector<Bits> &results,
                                    Operation **unsupported, bool freeReads) {
  AIG &g = w.aig();
  Block &body = func.getBody().front();
  // Records the operation at fault if the caller asked for it. A halt of the builder fails without
  // coming through here, so `unsupported` then keeps the value the caller gave it.
  auto reject = [&](Operation *op) {
    if (unsupported)
      *unsupported = op;
    return failure();
  };
  if (args.size() != body.getNumArguments())
    return reject(func);
  llvm::DenseMap<Value, Bits> bits;
  for (auto [arg, value] : llvm::zip(body.getArguments(), args)) {
    // An abstracted array argument must come with an empty vector, but its index and element must
    // still be bit-vectors. Any other argument must have a nonzero width that its vector matches
    // exactly.
    bool abstracted = freeReads && isa<smt::ArrayType>(arg.getType());
    if (abstracted ? !value.empty() || !arrayShape(arg.getType())
                   : !bitWidth(arg.getType()) ||
                         value.size() != bitWidth(arg.getType()))
      return reject(func);
    bits[arg] = value;
  }
  for (Operation &op : body) {
    if (auto ret = dyn_cast<func::ReturnOp>(op)) {
      results.clear();
      for (Value value : ret.getOperands())
        results.push_back(bits.lookup(value));
      return success();
    }
    // The map gets one entry per operation, for its only result. A terminator other than a return,
    // such as a branch, has no results and is refused here too.
    if (op.getNumResults() != 1)
      return reject(&op);
    Type type = op.getResult(0).getType();
    // The operands are tested as well as the result, since a select or a comparison of arrays has
    // no array as its result.
    if (freeReads && (isa<smt::ArrayType>(type) ||
                      llvm::any_of(op.getOperandTypes(), [](Type t) {
                        return isa<smt::ArrayType>(t);
                      }))) {
      if (!llvm::all_of(op.getOperands(),
                        [&](Value v) { return bits.count(v); }))
        return reject(&op);
      // Whatever operation makes the array, its contents are dropped and an empty entry marks it
      // as known. The shape is checked rather than bitWidth, which would refuse an array above the
      // bound.
      if (isa<smt::ArrayType>(type)) {
        if (!arrayShape(type))
          return reject(&op);
        bits[op.getResult(0)] = Bits();
      } else if (isa<smt::ArraySelectOp, smt::EqOp, smt::DistinctOp>(op)) {
        // Only the width is passed on, so the result is not tied to the array or the index: two
        // selects at the same index may differ.
        bits[op.getResult(0)] = w.inputs(bitWidth(type));
      } else {
        return reject(&op);
      }
      continue;
    }
    // An array too large to blast is refused before its words are made.
    if (!bitWidth(type))
      return reject(&op);
    // Pointers into the map stay valid: nothing is added to it until the
    // operation's result.
    llvm::SmallVector<const Bits *, 3> in;
    for (Value operand : op.getOperands()) {
      auto it = bits.find(operand);
      if (it == bits.end())
        return reject(&op);
      in.push_back(&it->second);
    }
    auto bin = [&](Bits (WordBuilder::*fn)(const Bits &, const Bits &)) {
      return (w.*fn)(*in[0], *in[1]);
    };
    // A boolean operation folded over all operands from its identity.
    auto fold = [&](Lit (AIG::*fn)(Lit, Lit), Lit identity) {
      // Starting from the identity gives a result for any number of operands. Booleans are one bit
      // wide, so only bit 0 of each is read.
      Lit acc = identity;
      for (const Bits *operand : in)
        acc = (g.*fn)(acc, (*operand)[0]);
      return Bits{acc};
    };
    std::optional<Bits> out =
        TypeSwitch<Operation *, std::optional<Bits>>(&op)
            .Case([&](smt::BVConstantOp c) -> std::optional<Bits> {
              // APInt numbers its bits from the least significant, which sets the order used for
              // values here: a 4-bit 6 becomes false, true, true, false.
              const llvm::APInt &value = c.getValue().getValue();
              return w.constantBits(value.getBitWidth(),
                                    [&](unsigned i) { return value[i]; });
            })
            .Case([&](smt::BoolConstantOp c) -> std::optional<Bits> {
              return Bits{c.getValue() ? Lit::trueLit() : Lit::falseLit()};
            })
            .Case([&](smt::BVNotOp) { return w.bvNot(*in[0]); })
            .Case([&](smt::BVNegOp) { return w.neg(*in[0]); })
            .Case([&](smt::BVAndOp) { return bin(&WordBuilder::bvAnd); })
            .Case([&](smt::BVOrOp) { return bin(&WordBuilder::bvOr); })
            .Case([&](smt::BVXOrOp) { return bin(&WordBuilder::bvXor); })
            .Case([&](smt::BVAddOp) { return bin(&WordBuilder::add); })
            .Case([&](smt::BVMulOp) { return bin(&WordBuilder::mul); })
            .Case([&](smt::BVUDivOp) { return bin(&WordBuilder::udiv); })
            .Case([&](smt::BVSDivOp) { return bin(&WordBuilder::sdiv); })
            .Case([&](smt::BVURemOp) { return bin(&WordBuilder::urem); })
            .Case([&](smt::BVSRemOp) { return bin(&WordBuilder::srem); })
            .Case([&](smt::BVSModOp) { return bin(&WordBuilder::smod); })
            .Case([&](smt::BVShlOp) { return bin(&WordBuilder::shl); })
            .Case([&](smt::BVLShrOp) { return bin(&WordBuilder::lshr); })
            .Case([&](smt::BVAShrOp) { return bin(&WordBuilder::ashr); })
            .Case([&](smt::BVCmpOp c) -> std::optional<Bits> {
              const Bits &a = *in[0], &b = *in[1];
              switch (c.getPred()) {
              case smt::BVCmpPredicate::slt:
                return Bits{w.slt(a, b)};
              case smt::BVCmpPredicate::sle:
                return Bits{w.sle(a, b)};
              case smt::BVCmpPredicate::sgt:
                return Bits{w.sgt(a, b)};
              case smt::BVCmpPredicate::sge:
                return Bits{w.sge(a, b)};
              case smt::BVCmpPredicate::ult:
                return Bits{w.ult(a, b)};
              case smt::BVCmpPredicate::ule:
                return Bits{w.ule(a, b)};
              case smt::BVCmpPredicate::ugt:
                return Bits{w.ugt(a, b)};
              case smt::BVCmpPredicate::uge:
                return Bits{w.uge(a, b)};
              }
              // A predicate that matches no case ends up here, and the operation is then rejected
              // as unsupported.
              return std::nullopt;
            })
            .Case([&](smt::ConcatOp) { return w.concat(*in[0], *in[1]); })
            .Case([&](smt::ExtractOp e) {
              // The operation gives only the low bit, so the width comes from the result type: low
              // bit 8 with a 4-bit result takes bits 8 to 11.
              return w.extract(*in[0], e.getLowBit(), bitWidth(e.getType()));
            })
            .Case(
                [&](smt::RepeatOp r) { return w.repeat(*in[0], r.getCount()); })
            .Case([&](smt::EqOp) {
              Lit acc = Lit::trueLit();
              // Equality is transitive, so comparing neighbours is enough: three operands need two
              // comparisons.
              for (size_t i = 1; i < in.size(); ++i)
                acc = g.mkAnd(acc, w.eq(*in[i - 1], *in[i]));
              return Bits{acc};
            })
            .Case([&](smt::DistinctOp) {
              Lit acc = Lit::trueLit();
              // Being distinct is not transitive, so every pair is compared: four operands need
              // six comparisons.
              for (size_t i = 0; i < in.size(); ++i)
                for (size_t j = i + 1; j < in.size(); ++j)
                  acc = g.mkAnd(acc, w.distinct(*in[i], *in[j]));
              return Bits{acc};
            })
            .Case(
                [&](smt::IteOp) { return w.ite((*in[0])[0], *in[1], *in[2]); })
            .Case([&](smt::NotOp) { return Bits{!(*in[0])[0]}; })
            .Case([&](smt::AndOp) { return fold(&AIG::mkAnd, Lit::trueLit()); })
            .Case([&](smt::OrOp) { return fold(&AIG::mkOr, Lit::falseLit()); })
            .Case(
                [&](smt::XOrOp) { return fold(&AIG::mkXor, Lit::falseLit()); })
            .Case([&](smt::ImpliesOp) {
              return Bits{g.mkImplies((*in[0])[0], (*in[1])[0])};
            })
            .Case([&](smt::ArraySelectOp s) {
              // The element width comes from the result type, as the flat array does not record
              // where its words end.
              return select(w, *in[0], *in[1], bitWidth(s.getType()));
            })
            .Case([&](smt::ArrayStoreOp) {
              return store(w, *in[0], *in[1], *in[2]);
            })
            .Case([&](smt::ArrayBroadcastOp b) {
              // The number of copies is the number of words: 128 bits of array over an 8-bit value
              // gives 16. The result's width was checked above, so an array past the bound does
              // not get this far.
              return w.repeat(*in[0], bitWidth(b.getType()) / in[0]->size());
            })
            .Default([](Operation *) { return std::nullopt; });
    // An operation without a case above yields nullopt and is reported to the caller.
    if (!out)
      return reject(&op);
    // Every operation is looked at, so a chain of cheap ones cannot take
    // the graph past its bound or the time past the deadline either.
    if (w.mustHalt())
      return failure();
    // This insertion may move the map's storage, so the pointers in `in` must not be used after
    // it.
    bits[op.getResult(0)] = std::move(*out);
  }
  // The block ended without a return, so there is no single operation to blame and the function
  // itself is reported.
  return reject(func);
}
