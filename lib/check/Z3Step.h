//===- Z3Step.h - Step functions as Z3 terms --------------------*- C++ -*-===//
//
// Internal to the checker: the one translation of a step function into Z3
// terms, shared by bounded model checking and k-induction so that both
// decide the same encoding.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_LIB_CHECK_Z3STEP_H
#define ORVANE_LIB_CHECK_Z3STEP_H

#include "check/Check.h"
#include "tosmt/Circuit.h"

#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/SmallVector.h"

#include <z3++.h>

#include <vector>

namespace orvane::check::engine {

/// A step function compiled once into a flat program over value slots, so
/// that running it for a step builds terms without looking at the IR.
class Z3Step {
public:
  Z3Step(z3::context &ctx, mlir::func::FuncOp func) : ctx(ctx) {
    compile(func);
  }

  bool valid() const { return unsupported == nullptr; }
  mlir::Operation *unsupportedOp() const { return unsupported; }

  /// `args`: one term per port; fills one term per result.
  void run(const std::vector<z3::expr> &args, std::vector<z3::expr> &results);

private:
  enum class Kind {
    Constant,
    BVNot,
    BVNeg,
    BVAnd,
    BVOr,
    BVXor,
    BVAdd,
    BVMul,
    BVUDiv,
    BVSDiv,
    BVURem,
    BVSRem,
    BVSMod,
    BVShl,
    BVLShr,
    BVAShr,
    BVCmp,
    Concat,
    Extract,
    Repeat,
    Eq,
    Distinct,
    Ite,
    Not,
    And,
    Or,
    Xor,
    Implies,
    ArraySelect,
    ArrayStore,
    ArrayBroadcast
  };
  struct Instr {
    Kind kind;
    unsigned result;
    llvm::SmallVector<unsigned, 3> operands;
    // Extract: low bit and width; Repeat: count; Constant: index; BVCmp:
    // predicate; ArrayBroadcast: index width.
    unsigned a = 0, b = 0;
  };

  void compile(mlir::func::FuncOp func);

  z3::context &ctx;
  std::vector<Instr> program;
  std::vector<z3::expr> constants;
  std::vector<unsigned> resultSlots;
  std::vector<z3::expr> slots;
  unsigned numArgs = 0;
  mlir::Operation *unsupported = nullptr;
};

/// A bit-vector constant of the value's width.
z3::expr bvConstant(z3::context &ctx, const llvm::APInt &value);

/// The sort of a port: a bit-vector of its width, or an array of its index
/// and element widths.
z3::sort portSort(z3::context &ctx, unsigned width, unsigned indexWidth);
/// The initial term of a register with an initial value: the value, or for
/// an array the value at every index.
z3::expr initialTerm(z3::context &ctx, const llvm::APInt &value,
                     unsigned indexWidth);

/// Lifts Z3's memory limit, which is the whole process's, from its making
/// until `release()` or its end. Past the limit Z3 makes no context or
/// solver, and the C++ API goes on with a null one: each context and its
/// solvers are made under one of these, declared before them.
class MemoryLimitLifted {
public:
  MemoryLimitLifted();
  ~MemoryLimitLifted() { release(); }
  MemoryLimitLifted(const MemoryLimitLifted &) = delete;
  MemoryLimitLifted &operator=(const MemoryLimitLifted &) = delete;
  void release();

private:
  bool held = true;
};

/// Leaves signals to the process: every solver the engines make gets this
/// before its first check.
void keepSignals(z3::solver &solver);
/// The value of a numeral term of `width` bits (0 for anything else).
llvm::APInt numeral(const z3::expr &value, unsigned width);
/// Appends to `trace` the step whose port terms are `ports`, as `model`
/// gives them (arrays in `trace.arrays`).
void readPorts(const z3::model &model, const tosmt::Circuit &circuit,
               const std::vector<z3::expr> &ports, Trace &trace);

} // namespace orvane::check::engine

#endif // ORVANE_LIB_CHECK_Z3STEP_H
