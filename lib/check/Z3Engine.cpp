//===- Z3Engine.cpp - Deciding problems in-process with Z3 ----------------===//
//
// Bounded problems are unrolled one step at a time on one incremental solver:
// the step's assumptions are asserted, each unreached cover and then the
// step's violation are checked in a pushed scope, and an assertion that holds
// is kept as a lemma for the later steps. The first satisfiable violation is
// therefore at the earliest failing step: a shortest counterexample.
//
//===----------------------------------------------------------------------===//
#include "Engines.h"
#include "Z3Step.h"

#include "support/Process.h"

#include "mlir/Dialect/SMT/IR/SMTOps.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/TypeSwitch.h"

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <thread>
#include <z3++.h>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::check::engine;
using llvm::APInt;

//===----------------------------------------------------------------------===//
// Time and memory
//===----------------------------------------------------------------------===//

namespace {
/// Interrupts a context at the deadline. Z3's own timeout bounds the search
/// of one check, but not the simplification and bit-blasting around it.
class Watchdog {
public:
  Watchdog(z3::context &ctx, const Deadline &deadline) {
    if (!deadline.limited)
      return;
    thread = std::thread([this, &ctx, end = deadline.end] {
      std::unique_lock<std::mutex> lock(mutex);
      if (!changed.wait_until(lock, end, [this] { return done; }))
        ctx.interrupt();
    });
  }
  ~Watchdog() {
    if (!thread.joinable())
      return;
    {
      std::lock_guard<std::mutex> lock(mutex);
      done = true;
    }
    changed.notify_all();
    thread.join();
  }

private:
  std::mutex mutex;
  std::condition_variable changed;
  bool done = false;
  std::thread thread;
};

void freeUnlimited(std::shared_ptr<void> &object);

/// Frees the solver state of decided problems on a thread of its own:
/// freeing a context of a few hundred thousand terms can take Z3 far longer
/// than deciding with it did, and the answer does not wait for that. A
/// process that ends normally first waits for what is pending, so that the
/// freeing never meets Z3's own shutdown; one that ends with `_Exit` leaves
/// it to the system.
class Disposal {
public:
  static Disposal &get() {
    static auto *disposal = new Disposal;
    return *disposal;
  }

  void add(std::shared_ptr<void> object) {
    std::lock_guard<std::mutex> lock(mutex);
    if (!started) {
      started = true;
      std::thread([this] { serve(); }).detach();
      std::atexit([] { get().wait(std::nullopt); });
    }
    pending.push_back(std::move(object));
    changed.notify_all();
  }

  /// Until nothing is pending, or the deadline.
  void wait(std::optional<std::chrono::steady_clock::time_point> until) {
    std::unique_lock<std::mutex> lock(mutex);
    auto idle = [this] { return pending.empty() && !busy; };
    if (until)
      changed.wait_until(lock, *until, idle);
    else
      changed.wait(lock, idle);
  }

private:
  void serve() {
    std::unique_lock<std::mutex> lock(mutex);
    while (true) {
      changed.wait(lock, [this] { return !pending.empty(); });
      std::shared_ptr<void> object = std::move(pending.front());
      pending.pop_front();
      busy = true;
      lock.unlock();
      freeUnlimited(object);
      lock.lock();
      busy = false;
      changed.notify_all();
    }
  }

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<void>> pending;
  bool busy = false, started = false;
};

bool isOutOfMemory(llvm::StringRef why) {
  return why.contains("out of memory") || why.contains("memout") ||
         why.contains("max. memory exceeded");
}

std::string memoryMessage(unsigned megabytes) {
  if (!megabytes)
    return "the solver ran out of memory";
  return "the memory limit of " + std::to_string(megabytes) + " MB was reached";
}

/// Why Z3 gave up, in the report's words. Its own timeout is set from the
/// deadline and the watchdog's interrupt cancels: both are the time limit,
/// even when Z3's timer ends a moment before the deadline.
std::string unknownReason(const std::string &why, const Deadline &deadline,
                          unsigned memoryLimitMB) {
  if (deadline.expired() ||
      (deadline.limited && (why == "timeout" || why == "canceled")))
    return "the time limit was reached";
  if (isOutOfMemory(why))
    return memoryMessage(memoryLimitMB);
  return why;
}
} // namespace

void engine::disposeLater(std::shared_ptr<void> state) {
  Disposal::get().add(std::move(state));
}

void engine::keepSignals(z3::solver &solver) {
  // Z3 would otherwise install a SIGINT handler of its own around each
  // check, replacing the process's from several threads at once.
  solver.set("ctrl_c", false);
}

namespace {
/// Z3's memory limit, which is the whole process's.
struct MemoryLimit {
  std::mutex mutex;
  std::optional<unsigned> current;
  /// Frees in progress, during which the limit is lifted.
  unsigned lifted = 0;

  static MemoryLimit &get() {
    static auto *limit = new MemoryLimit;
    return *limit;
  }
  void apply() {
    unsigned megabytes = lifted || !current ? 0 : *current;
    z3::set_param("memory_max_size", std::to_string(megabytes).c_str());
  }
};
} // namespace

void engine::limitSolverMemory(unsigned megabytes) {
  if (!megabytes)
    return;
  MemoryLimit &limit = MemoryLimit::get();
  std::lock_guard<std::mutex> lock(limit.mutex);
  if (limit.current == megabytes)
    return;
  limit.current = megabytes;
  limit.apply();
}

engine::MemoryLimitLifted::MemoryLimitLifted() {
  MemoryLimit &limit = MemoryLimit::get();
  std::lock_guard<std::mutex> lock(limit.mutex);
  if (limit.lifted++ == 0 && limit.current)
    limit.apply();
}

void engine::MemoryLimitLifted::release() {
  if (!held)
    return;
  held = false;
  MemoryLimit &limit = MemoryLimit::get();
  std::lock_guard<std::mutex> lock(limit.mutex);
  if (--limit.lifted == 0 && limit.current)
    limit.apply();
}

namespace {
// Freeing the state of a context that met the memory limit makes Z3
// allocate, and an allocation past the limit throws out of a destructor,
// which ends the process: the limit is lifted while state is freed.
void freeUnlimited(std::shared_ptr<void> &object) {
  MemoryLimitLifted lifted;
  object.reset();
}
} // namespace

z3::expr engine::bvConstant(z3::context &ctx, const APInt &value) {
  unsigned width = value.getBitWidth();
  if (width <= 64)
    return ctx.bv_val(uint64_t(value.getZExtValue()), width);
  return ctx.bv_val(llvm::toString(value, 10, false).c_str(), width);
}

z3::sort engine::portSort(z3::context &ctx, unsigned width,
                          unsigned indexWidth) {
  if (!indexWidth)
    return ctx.bv_sort(width);
  return ctx.array_sort(ctx.bv_sort(indexWidth), ctx.bv_sort(width));
}

z3::expr engine::initialTerm(z3::context &ctx, const APInt &value,
                             unsigned indexWidth) {
  z3::expr element = bvConstant(ctx, value);
  if (!indexWidth)
    return element;
  return z3::const_array(ctx.bv_sort(indexWidth), element);
}

void Z3Step::compile(func::FuncOp func) {
  Block &body = func.getBody().front();
  llvm::DenseMap<Value, unsigned> slotOf;
  unsigned next = 0;
  for (BlockArgument arg : body.getArguments())
    slotOf[arg] = next++;
  numArgs = next;
  for (Operation &op : body) {
    if (auto ret = dyn_cast<func::ReturnOp>(op)) {
      for (Value value : ret.getOperands())
        resultSlots.push_back(slotOf.lookup(value));
      continue;
    }
    if (op.getNumResults() != 1) {
      unsupported = &op;
      return;
    }
    Instr instr{Kind::Constant, next, {}, 0, 0};
    slotOf[op.getResult(0)] = next++;
    for (Value operand : op.getOperands())
      instr.operands.push_back(slotOf.lookup(operand));
    bool ok = true;
    TypeSwitch<Operation *>(&op)
        .Case([&](smt::BVConstantOp c) {
          instr.a = constants.size();
          constants.push_back(bvConstant(ctx, c.getValue().getValue()));
        })
        .Case([&](smt::BoolConstantOp c) {
          instr.a = constants.size();
          constants.push_back(ctx.bool_val(c.getValue()));
        })
        .Case([&](smt::BVNotOp) { instr.kind = Kind::BVNot; })
        .Case([&](smt::BVNegOp) { instr.kind = Kind::BVNeg; })
        .Case([&](smt::BVAndOp) { instr.kind = Kind::BVAnd; })
        .Case([&](smt::BVOrOp) { instr.kind = Kind::BVOr; })
        .Case([&](smt::BVXOrOp) { instr.kind = Kind::BVXor; })
        .Case([&](smt::BVAddOp) { instr.kind = Kind::BVAdd; })
        .Case([&](smt::BVMulOp) { instr.kind = Kind::BVMul; })
        .Case([&](smt::BVUDivOp) { instr.kind = Kind::BVUDiv; })
        .Case([&](smt::BVSDivOp) { instr.kind = Kind::BVSDiv; })
        .Case([&](smt::BVURemOp) { instr.kind = Kind::BVURem; })
        .Case([&](smt::BVSRemOp) { instr.kind = Kind::BVSRem; })
        .Case([&](smt::BVSModOp) { instr.kind = Kind::BVSMod; })
        .Case([&](smt::BVShlOp) { instr.kind = Kind::BVShl; })
        .Case([&](smt::BVLShrOp) { instr.kind = Kind::BVLShr; })
        .Case([&](smt::BVAShrOp) { instr.kind = Kind::BVAShr; })
        .Case([&](smt::BVCmpOp c) {
          instr.kind = Kind::BVCmp;
          instr.a = unsigned(c.getPred());
        })
        .Case([&](smt::ConcatOp) { instr.kind = Kind::Concat; })
        .Case([&](smt::ExtractOp e) {
          instr.kind = Kind::Extract;
          instr.a = e.getLowBit();
          instr.b = cast<smt::BitVectorType>(e.getType()).getWidth();
        })
        .Case([&](smt::RepeatOp r) {
          instr.kind = Kind::Repeat;
          instr.a = r.getCount();
        })
        .Case([&](smt::EqOp) { instr.kind = Kind::Eq; })
        .Case([&](smt::DistinctOp) { instr.kind = Kind::Distinct; })
        .Case([&](smt::IteOp) { instr.kind = Kind::Ite; })
        .Case([&](smt::NotOp) { instr.kind = Kind::Not; })
        .Case([&](smt::AndOp) { instr.kind = Kind::And; })
        .Case([&](smt::OrOp) { instr.kind = Kind::Or; })
        .Case([&](smt::XOrOp) { instr.kind = Kind::Xor; })
        .Case([&](smt::ImpliesOp) { instr.kind = Kind::Implies; })
        .Case([&](smt::ArraySelectOp) { instr.kind = Kind::ArraySelect; })
        .Case([&](smt::ArrayStoreOp) { instr.kind = Kind::ArrayStore; })
        .Case([&](smt::ArrayBroadcastOp b) {
          instr.kind = Kind::ArrayBroadcast;
          auto type = cast<smt::ArrayType>(b.getType());
          instr.a = cast<smt::BitVectorType>(type.getDomainType()).getWidth();
        })
        .Default([&](Operation *) { ok = false; });
    if (!ok) {
      unsupported = &op;
      return;
    }
    program.push_back(std::move(instr));
  }
  // Only what reaches a result is built: logic that feeds no statement,
  // register or output would cost terms at every step for nothing.
  std::vector<bool> live(next, false);
  for (unsigned slot : resultSlots)
    live[slot] = true;
  for (auto it = program.rbegin(); it != program.rend(); ++it)
    if (live[it->result])
      for (unsigned operand : it->operands)
        live[operand] = true;
  llvm::erase_if(program,
                 [&](const Instr &instr) { return !live[instr.result]; });
  slots.assign(next, ctx.bool_val(true));
}

void Z3Step::run(const std::vector<z3::expr> &args,
                 std::vector<z3::expr> &results) {
  for (unsigned i = 0; i < numArgs; ++i)
    slots[i] = args[i];
  for (const Instr &instr : program) {
    auto in = [&](unsigned i) -> const z3::expr & {
      return slots[instr.operands[i]];
    };
    z3::expr &out = slots[instr.result];
    switch (instr.kind) {
    case Kind::Constant:
      out = constants[instr.a];
      break;
    case Kind::BVNot:
      out = ~in(0);
      break;
    case Kind::BVNeg:
      out = -in(0);
      break;
    case Kind::BVAnd:
      out = in(0) & in(1);
      break;
    case Kind::BVOr:
      out = in(0) | in(1);
      break;
    case Kind::BVXor:
      out = in(0) ^ in(1);
      break;
    case Kind::BVAdd:
      out = in(0) + in(1);
      break;
    case Kind::BVMul:
      out = in(0) * in(1);
      break;
    case Kind::BVUDiv:
      out = z3::udiv(in(0), in(1));
      break;
    case Kind::BVSDiv:
      out = in(0) / in(1);
      break;
    case Kind::BVURem:
      out = z3::urem(in(0), in(1));
      break;
    case Kind::BVSRem:
      out = z3::srem(in(0), in(1));
      break;
    case Kind::BVSMod:
      out = z3::to_expr(ctx, Z3_mk_bvsmod(ctx, in(0), in(1)));
      break;
    case Kind::BVShl:
      out = z3::shl(in(0), in(1));
      break;
    case Kind::BVLShr:
      out = z3::lshr(in(0), in(1));
      break;
    case Kind::BVAShr:
      out = z3::ashr(in(0), in(1));
      break;
    case Kind::BVCmp:
      switch (smt::BVCmpPredicate(instr.a)) {
      case smt::BVCmpPredicate::slt:
        out = in(0) < in(1);
        break;
      case smt::BVCmpPredicate::sle:
        out = in(0) <= in(1);
        break;
      case smt::BVCmpPredicate::sgt:
        out = in(0) > in(1);
        break;
      case smt::BVCmpPredicate::sge:
        out = in(0) >= in(1);
        break;
      case smt::BVCmpPredicate::ult:
        out = z3::ult(in(0), in(1));
        break;
      case smt::BVCmpPredicate::ule:
        out = z3::ule(in(0), in(1));
        break;
      case smt::BVCmpPredicate::ugt:
        out = z3::ugt(in(0), in(1));
        break;
      case smt::BVCmpPredicate::uge:
        out = z3::uge(in(0), in(1));
        break;
      }
      break;
    case Kind::Concat:
      out = z3::concat(in(0), in(1));
      break;
    case Kind::Extract:
      out = in(0).extract(instr.a + instr.b - 1, instr.a);
      break;
    case Kind::Repeat:
      out = z3::expr(slots[instr.operands[0]]).repeat(instr.a);
      break;
    case Kind::Eq:
      out = in(0) == in(1);
      break;
    case Kind::Distinct:
      out = in(0) != in(1);
      break;
    case Kind::Ite:
      out = z3::ite(in(0), in(1), in(2));
      break;
    case Kind::Not:
      out = !in(0);
      break;
    case Kind::And:
    case Kind::Or:
    case Kind::Xor: {
      z3::expr acc = in(0);
      for (unsigned i = 1; i < instr.operands.size(); ++i)
        acc = instr.kind == Kind::And  ? acc && in(i)
              : instr.kind == Kind::Or ? acc || in(i)
                                       : acc != in(i);
      out = acc;
      break;
    }
    case Kind::Implies:
      out = z3::implies(in(0), in(1));
      break;
    case Kind::ArraySelect:
      out = z3::select(in(0), in(1));
      break;
    case Kind::ArrayStore:
      out = z3::store(in(0), in(1), in(2));
      break;
    case Kind::ArrayBroadcast:
      out = z3::const_array(ctx.bv_sort(instr.a), in(0));
      break;
    }
  }
  results.clear();
  for (unsigned slot : resultSlots)
    results.push_back(slots[slot]);
}

// The contents of an array in a model: Z3 gives them as stores over a
// constant array, or as a function with a default. Anything else is read as
// zeros, which the replay then refuses.
static ArrayContents arrayContents(const z3::model &model, const z3::expr &term,
                                   unsigned indexWidth, unsigned width) {
  ArrayContents contents{APInt::getZero(width), {}};
  z3::expr value = model.eval(term, true);
  while (value.is_app()) {
    Z3_decl_kind kind = value.decl().decl_kind();
    if (kind == Z3_OP_STORE && value.num_args() == 3) {
      // The outer store is the later write.
      contents.words.try_emplace(
          numeral(value.arg(1), indexWidth).getZExtValue(),
          numeral(value.arg(2), width));
      value = value.arg(0);
      continue;
    }
    if (kind == Z3_OP_CONST_ARRAY) {
      contents.fill = numeral(value.arg(0), width);
    } else if (kind == Z3_OP_AS_ARRAY) {
      z3::context &ctx = value.ctx();
      z3::func_decl function(ctx, Z3_get_as_array_func_decl(ctx, value));
      z3::func_interp interp = model.get_func_interp(function);
      for (unsigned i = 0, e = interp.num_entries(); i < e; ++i) {
        z3::func_entry entry = interp.entry(i);
        contents.words.try_emplace(
            numeral(entry.arg(0), indexWidth).getZExtValue(),
            numeral(entry.value(), width));
      }
      if (Z3_func_interp_get_else(ctx, interp))
        contents.fill = numeral(interp.else_value(), width);
    }
    break;
  }
  return contents;
}

void engine::readPorts(const z3::model &model, const tosmt::Circuit &circuit,
                       const std::vector<z3::expr> &ports, Trace &trace) {
  std::vector<APInt> values;
  std::vector<ArrayContents> arrays;
  for (auto [port, term] : llvm::zip(circuit.ports, ports)) {
    if (port.isArray()) {
      values.push_back(APInt::getZero(port.width));
      arrays.push_back(arrayContents(model, term, port.indexWidth, port.width));
      continue;
    }
    values.push_back(numeral(model.eval(term, true), port.width));
  }
  trace.values.push_back(std::move(values));
  if (circuit.hasArrays)
    trace.arrays.push_back(std::move(arrays));
}

APInt engine::numeral(const z3::expr &value, unsigned width) {
  uint64_t small;
  if (width <= 64 && value.is_numeral_u64(small))
    return APInt(width, small);
  std::string text;
  if (value.is_numeral(text))
    return APInt(width, text, 10);
  return APInt::getZero(width);
}

// Finds the registers that can matter, as a synthesis tool's cleanup would
// before handing a design to a model checker. A register is constant when,
// with every constant register at its initial value and everything else
// free, its next value simplifies to its initial value: by induction it then
// never changes. Starting from every register with an initial value, a
// register that fails this is dropped and the registers that read it are
// checked again. The cone is then read off the simplified terms of the
// statements, so that logic that folds away brings in no register.
static void reduce(Sequential &seq, z3::context &ctx) {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned numRegs = circuit.numRegisters();
  unsigned firstReg = circuit.firstRegisterPort();
  std::vector<uint8_t> &constant = seq.constant, &inCone = seq.inCone;
  Z3Step step(ctx, seq.step);
  if (!step.valid())
    return;

  // One step with every port free.
  std::vector<z3::expr> args, results;
  for (unsigned i = 0; i < circuit.ports.size(); ++i)
    args.push_back(ctx.constant(
        ctx.int_symbol(int(i)),
        portSort(ctx, circuit.ports[i].width, circuit.ports[i].indexWidth)));
  step.run(args, results);
  llvm::DenseMap<unsigned, unsigned> registerOf;
  for (unsigned i = 0; i < numRegs; ++i)
    registerOf[args[firstReg + i].id()] = i;
  std::vector<z3::expr> initial;
  for (unsigned i = 0; i < numRegs; ++i)
    initial.push_back(circuit.registers[i].initial
                          ? initialTerm(ctx, *circuit.registers[i].initial,
                                        circuit.ports[firstReg + i].indexWidth)
                          : args[firstReg + i]);

  // The registers that a term reads. Z3 reuses the ids of freed terms: the
  // visited ones are kept alive.
  z3::expr_vector keep(ctx);
  auto registersIn = [&](const z3::expr &root) {
    llvm::SmallVector<unsigned> found;
    llvm::DenseSet<unsigned> visited;
    std::vector<z3::expr> work{root};
    while (!work.empty()) {
      z3::expr term = work.back();
      work.pop_back();
      if (!visited.insert(term.id()).second || !term.is_app())
        continue;
      keep.push_back(term);
      auto reg = registerOf.find(term.id());
      if (reg != registerOf.end()) {
        found.push_back(reg->second);
        continue;
      }
      for (unsigned i = 0, e = term.num_args(); i < e; ++i)
        work.push_back(term.arg(i));
    }
    return found;
  };
  // `next` with the constant registers among `reads` at their values.
  auto folded = [&](const z3::expr &next, ArrayRef<unsigned> reads) {
    z3::expr_vector from(ctx), to(ctx);
    for (unsigned j : reads)
      if (constant[j]) {
        from.push_back(args[firstReg + j]);
        to.push_back(initial[j]);
      }
    return z3::expr(next).substitute(from, to).simplify();
  };

  std::vector<llvm::SmallVector<unsigned>> reads(numRegs), readers(numRegs);
  std::vector<unsigned> work;
  for (unsigned i = 0; i < numRegs; ++i) {
    reads[i] = registersIn(results[i]);
    for (unsigned j : reads[i])
      readers[j].push_back(i);
    constant[i] = circuit.registers[i].initial.has_value();
    if (constant[i])
      work.push_back(i);
  }
  while (!work.empty()) {
    unsigned i = work.back();
    work.pop_back();
    if (!constant[i])
      continue;
    z3::expr next = folded(results[i], reads[i]);
    if (next.is_numeral() && numeral(next, circuit.ports[firstReg + i].width) ==
                                 *circuit.registers[i].initial)
      continue;
    constant[i] = 0;
    for (unsigned reader : readers[i])
      if (constant[reader])
        work.push_back(reader);
  }

  inCone.assign(numRegs, 0);
  llvm::SmallVector<unsigned> all;
  for (unsigned i = 0; i < numRegs; ++i)
    all.push_back(i);
  llvm::SmallVector<unsigned> pending;
  for (auto [condition, clock] :
       llvm::zip(seq.layout.condition, seq.layout.clock)) {
    llvm::append_range(pending, registersIn(folded(results[condition], all)));
    if (clock >= 0)
      llvm::append_range(pending, registersIn(folded(results[clock], all)));
  }
  while (!pending.empty()) {
    unsigned i = pending.pop_back_val();
    if (inCone[i] || constant[i])
      continue;
    inCone[i] = 1;
    llvm::append_range(pending, registersIn(folded(results[i], reads[i])));
  }
}

// The inputs that the statements read, directly or through the next values
// of the registers in the cone: a walk up the step function's operands,
// once per operation, from those results.
static void markInputs(Sequential &seq, const Deadline &deadline) {
  const tosmt::Circuit &circuit = seq.circuit;
  seq.inputInCone.assign(circuit.numInputs, 1);
  if (deadline.expired())
    return;
  std::vector<uint8_t> used(circuit.numInputs, 0);
  Block &body = seq.step.getBody().front();
  auto ret = cast<func::ReturnOp>(body.getTerminator());
  llvm::DenseSet<Operation *> visited;
  std::vector<Value> work;
  for (unsigned r = 0; r < circuit.numRegisters(); ++r)
    if (seq.inCone[r] && !seq.constant[r])
      work.push_back(ret.getOperand(r));
  for (auto [condition, clock] :
       llvm::zip(seq.layout.condition, seq.layout.clock)) {
    work.push_back(ret.getOperand(condition));
    if (clock >= 0)
      work.push_back(ret.getOperand(clock));
  }
  unsigned steps = 0;
  while (!work.empty()) {
    Value value = work.back();
    work.pop_back();
    if (auto arg = dyn_cast<BlockArgument>(value)) {
      unsigned port = arg.getArgNumber();
      if (port >= circuit.numClocks &&
          port < circuit.numClocks + circuit.numInputs)
        used[port - circuit.numClocks] = 1;
      continue;
    }
    Operation *op = value.getDefiningOp();
    if (!visited.insert(op).second)
      continue;
    if (++steps % 4096 == 0 && deadline.expired())
      return;
    llvm::append_range(work, op->getOperands());
  }
  seq.inputInCone = std::move(used);
}

void engine::reduceRegisters(Sequential &seq, const Deadline &deadline) {
  unsigned numRegs = seq.circuit.numRegisters();
  seq.constant.assign(numRegs, 0);
  seq.inCone.assign(numRegs, 1);
  // Marked once the registers are known, on every way out.
  struct MarkInputs {
    Sequential &seq;
    const Deadline &deadline;
    ~MarkInputs() { markInputs(seq, deadline); }
  } markAfter{seq, deadline};
  if (numRegs == 0 || deadline.expired())
    return;
  std::optional<MemoryLimitLifted> lifted(std::in_place);
  auto ctx = std::make_shared<z3::context>();
  lifted.reset();
  try {
    Watchdog watchdog(*ctx, deadline);
    process::InterruptHook onInterrupt([&ctx] { ctx->interrupt(); });
    reduce(seq, *ctx);
  } catch (const z3::exception &) {
    // Out of time or memory: every register stays.
    seq.constant.assign(numRegs, 0);
    seq.inCone.assign(numRegs, 1);
  }
  Disposal::get().add(std::move(ctx));
}

static Result unsupportedResult(Operation *op) {
  Result result;
  result.status = Status::Error;
  result.message = "internal error: '" + op->getName().getStringRef().str() +
                   "' in a step function";
  return result;
}

namespace {
struct SequentialRun {
  Sequential &seq;
  const Options &options;
  const Deadline &deadline;
  MemoryLimitLifted making;
  z3::context ctx;
  z3::solver solver;
  Result result;
  /// Set when other engines run beside this one.
  Race *race = nullptr;
  /// Only the assumptions are unrolled, those of step k under the literal
  /// `stepGuards[k]`, to find whether some run satisfies them.
  bool assumptionsOnly = false;
  std::vector<z3::expr> stepGuards;
  /// The steps unrolled: all of the problem's, unless fewer are asked.
  unsigned steps;

  SequentialRun(Sequential &seq, const Options &options,
                const Deadline &deadline)
      : seq(seq), options(options), deadline(deadline),
        // Z3's QF_ABV and QF_AUFBV solvers give up on constant arrays
        // ("incomplete"); its general solver decides them.
        solver(seq.circuit.hasArrays ? z3::solver(ctx)
                                     : z3::solver(ctx, "QF_BV")),
        steps(seq.steps) {
    making.release();
    keepSignals(solver);
  }

  z3::expr fresh(unsigned width) {
    return ctx.constant(ctx.int_symbol(int(counter++)), ctx.bv_sort(width));
  }
  z3::expr fresh(const tosmt::Port &port) {
    return ctx.constant(ctx.int_symbol(int(counter++)),
                        portSort(ctx, port.width, port.indexWidth));
  }
  unsigned counter = 0;

  // Checks the solver's assertions; false when undecided (result set).
  // Checks the assertions together with `condition`, which is guarded by a
  // fresh literal assumed for this check only: unlike a pushed scope, this
  // keeps what the solver learnt and bit-blasted for the next steps.
  std::optional<bool> check(unsigned step, const z3::expr &condition) {
    if (race)
      Race::takeTurn();
    if (deadline.expired())
      return giveUp(step, "the time limit was reached");
    if (process::interrupted())
      return giveUp(step, "interrupted");
    if (race && race->stopped())
      return giveUp(step, "stopped");
    if (deadline.limited)
      solver.set("timeout", deadline.remainingMillis());
    z3::expr guard =
        ctx.constant(ctx.int_symbol(int(counter++)), ctx.bool_sort());
    solver.add(z3::implies(guard, condition));
    z3::expr_vector assumptions(ctx);
    assumptions.push_back(guard);
    z3::check_result answer = solver.check(assumptions);
    // An interrupted check (a stop, the deadline's watchdog or timeout) may
    // answer "sat" without a model that means anything.
    bool interrupted = deadline.expired() || (race && race->stopped()) ||
                       process::interrupted();
    if (answer == z3::sat && !interrupted)
      model.emplace(solver.get_model());
    solver.add(!guard);
    if (interrupted)
      return giveUp(step, deadline.expired() ? "the time limit was reached"
                          : process::interrupted() ? "interrupted"
                                                   : "stopped");
    if (answer == z3::sat)
      return true;
    if (answer == z3::unsat)
      return false;
    return giveUp(step, unknownReason(solver.reason_unknown(), deadline,
                                      options.memoryLimitMB));
  }
  std::optional<bool> giveUp(unsigned step, const std::string &why) {
    result.status = Status::Unknown;
    result.message = why + " at step " + std::to_string(step) + " of " +
                     std::to_string(seq.steps);
    return std::nullopt;
  }

  /// The model of the latest satisfiable check.
  std::optional<z3::model> model;
  /// The step at which each cover was reached, or -1.
  std::vector<int> coverStep;
  /// Cover mode: per cover statement, its trace once reached.
  std::vector<Trace> coverTraces;
  /// Per assertion statement, its failure once found.
  std::vector<std::optional<AssertionResult>> failures;
  /// Steps 0..cleared-1 searched for every assertion still open.
  unsigned cleared = 0;
  /// Every step's ports are kept after a failure: a cover's trace or a
  /// later failure's needs them.
  bool keepPorts = false;
  /// The trace of the latest model over the steps in `ports`.
  Trace readTrace(const std::vector<std::vector<z3::expr>> &ports);
  /// Kept with the context, to be freed with it.
  std::optional<Z3Step> stepFunction;

  Result run();
  Result finish();
};
} // namespace

Result SequentialRun::run() {
  const tosmt::Circuit &circuit = seq.circuit;
  Watchdog watchdog(ctx, deadline);
  Z3Step &step = stepFunction.emplace(ctx, seq.step);
  if (!step.valid())
    return unsupportedResult(step.unsupportedOp());
  unsigned numStatements = circuit.statements.size();
  unsigned firstReg = circuit.firstRegisterPort();
  z3::expr one = ctx.bv_val(1, 1), zero = ctx.bv_val(0, 1);

  std::vector<z3::expr> symbolics, registers;
  for (unsigned i = 0; i < circuit.numSymbolics; ++i)
    symbolics.push_back(
        fresh(circuit.ports[circuit.numClocks + circuit.numInputs + i]));
  for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
    const tosmt::Register &reg = circuit.registers[i];
    const tosmt::Port &port = circuit.ports[firstReg + i];
    registers.push_back(reg.initial
                            ? initialTerm(ctx, *reg.initial, port.indexWidth)
                            : fresh(port));
  }
  // What the trace needs: the port terms of every step.
  std::vector<std::vector<z3::expr>> portsAt;
  std::vector<z3::expr> args, results, previousClock;
  coverStep.assign(numStatements, -1);
  coverTraces.assign(numStatements, Trace());
  failures.assign(numStatements, std::nullopt);
  unsigned unreachedCovers = 0;
  for (const tosmt::Statement &s : circuit.statements)
    if (s.kind == tosmt::StatementKind::Cover && !assumptionsOnly)
      ++unreachedCovers;
  bool failed = false;
  keepPorts = options.cover || options.keepGoing;
  result.status = Status::Pass;
  std::optional<Race::Interruption> interruption;
  if (race)
    interruption.emplace(*race, [this] { ctx.interrupt(); });
  process::InterruptHook onInterrupt([this] { ctx.interrupt(); });

  for (unsigned k = 0; k < steps; ++k) {
    if ((race && race->stopped()) || process::interrupted()) {
      if (!failed)
        giveUp(k, process::interrupted() ? "interrupted" : "stopped");
      return finish();
    }
    if (options.progress && !assumptionsOnly)
      options.progress(k, seq.steps);
    if (deadline.expired()) {
      giveUp(k, "the time limit was reached");
      if (failed)
        result.status = Status::Fail;
      return finish();
    }
    args.clear();
    for (unsigned j = 0; j < circuit.numClocks; ++j)
      args.push_back(seq.clockLevel(k, j) ? one : zero);
    for (unsigned i = 0; i < circuit.numInputs; ++i) {
      const tosmt::Port &port = circuit.ports[circuit.numClocks + i];
      args.push_back(
          seq.readsInput(i)
              ? fresh(port)
              : initialTerm(ctx, APInt::getZero(port.width), port.indexWidth));
    }
    args.insert(args.end(), symbolics.begin(), symbolics.end());
    args.insert(args.end(), registers.begin(), registers.end());
    if (!failed || keepPorts)
      portsAt.push_back(args);
    step.run(args, results);

    std::vector<z3::expr> active, holds;
    for (unsigned i = 0; i < numStatements; ++i) {
      holds.push_back(results[seq.layout.condition[i]] == one);
      int clockResult = seq.layout.clock[i];
      if (seq.everyStep(i) || clockResult < 0) {
        active.push_back(ctx.bool_val(true));
        continue;
      }
      z3::expr clock = results[clockResult];
      if (k == 0) {
        active.push_back(ctx.bool_val(false));
      } else {
        const z3::expr &prev = previousClock[i];
        z3::expr rise = prev == zero && clock == one;
        z3::expr fall = prev == one && clock == zero;
        switch (circuit.statements[i].edge) {
        case tosmt::Edge::Pos:
          active.push_back(rise);
          break;
        case tosmt::Edge::Neg:
          active.push_back(fall);
          break;
        default:
          active.push_back(rise || fall);
          break;
        }
      }
      if (previousClock.size() < numStatements)
        previousClock.resize(numStatements, zero);
      previousClock[i] = clock;
    }

    std::optional<z3::expr> stepGuard;
    if (assumptionsOnly)
      stepGuard = stepGuards.emplace_back(
          ctx.constant(ctx.int_symbol(int(counter++)), ctx.bool_sort()));
    for (unsigned i = 0; i < numStatements; ++i)
      if (circuit.statements[i].kind == tosmt::StatementKind::Assume)
        solver.add(stepGuard ? z3::implies(*stepGuard,
                                           z3::implies(active[i], holds[i]))
                             : z3::implies(active[i], holds[i]));

    for (unsigned i = 0; i < numStatements && unreachedCovers; ++i) {
      if (circuit.statements[i].kind != tosmt::StatementKind::Cover ||
          coverStep[i] >= 0)
        continue;
      std::optional<bool> reached = check(k, active[i] && holds[i]);
      if (!reached) {
        // A violation found already stands; the covers left are reported
        // as not reached.
        if (failed)
          result.status = Status::Fail;
        return finish();
      }
      if (*reached) {
        coverStep[i] = int(k);
        if (options.cover)
          coverTraces[i] = readTrace(portsAt);
        --unreachedCovers;
        if (race)
          race->coverReached(i, k);
      }
    }

    // Assertions proved by another engine hold at every step: they are
    // facts here, and only the covers are searched.
    if (assumptionsOnly) {
    } else if (!failed && race && race->assertionsSettled()) {
      for (unsigned i = 0; i < numStatements; ++i)
        if (circuit.statements[i].kind == tosmt::StatementKind::Assert)
          solver.add(z3::implies(active[i], holds[i]));
    } else if (!failed || options.keepGoing) {
      // With --keep-going an assertion that fails is dropped and the rest
      // are searched again at the same step, so that each one's
      // counterexample is a shortest one of its own.
      while (true) {
        z3::expr violation = ctx.bool_val(false);
        bool any = false;
        for (unsigned i = 0; i < numStatements; ++i)
          if (circuit.statements[i].kind == tosmt::StatementKind::Assert &&
              !failures[i]) {
            violation = violation || (active[i] && !holds[i]);
            any = true;
          }
        if (!any)
          break;
        std::optional<bool> violated = check(k, violation);
        if (!violated) {
          if (failed)
            result.status = Status::Fail;
          return finish();
        }
        if (!*violated) {
          solver.add(!violation);
          break;
        }
        if (options.violationAnswered)
          options.violationAnswered([this] { return race && race->stopped(); });
        // Read in full before it becomes the run's failure: a stop that
        // comes now interrupts the context and the reading throws half
        // way, and a half-read trace is not one the stop may keep.
        z3::model &model = *this->model;
        std::vector<unsigned> now;
        for (unsigned i = 0; i < numStatements; ++i)
          if (circuit.statements[i].kind == tosmt::StatementKind::Assert &&
              !failures[i] &&
              model.eval(active[i] && !holds[i], true).is_true()) {
            now.push_back(i);
            if (!options.keepGoing)
              break;
          }
        if (now.empty()) {
          result.status = Status::Error;
          result.message = "internal error: the solver's violation violates "
                           "no assertion";
          return finish();
        }
        // Posted with its trace complete: the race stops the other engines
        // (on these assertions), and unless the search goes on, this one's
        // queries, at once.
        Trace trace = readTrace(portsAt);
        if (!keepPorts)
          portsAt.clear();
        for (unsigned i : now) {
          AssertionResult &failure = failures[i].emplace();
          failure.label = circuit.statements[i].label;
          failure.status = Status::Fail;
          failure.step = k;
          failure.shortest = true;
          failure.counterexample = trace;
        }
        if (!failed) {
          failed = true;
          result.status = Status::Fail;
          result.step = k;
          result.shortest = true;
          result.violated = circuit.statements[now.front()].label;
          result.counterexample = std::move(trace);
        }
        if (race)
          race->violation(k, now);
        if (!options.keepGoing)
          break;
      }
    }
    cleared = k + 1;
    if (race)
      race->stepsCleared(k + 1);
    if (failed && !unreachedCovers &&
        (!options.keepGoing ||
         llvm::all_of(llvm::seq<unsigned>(0, numStatements), [&](unsigned i) {
           return circuit.statements[i].kind != tosmt::StatementKind::Assert ||
                  failures[i];
         })))
      break;

    // A latched register of the cone becomes a fresh constant equal to its
    // next value: the terms of later steps then stay the size of one step,
    // where substituting the next value would nest every step in the next.
    // The others keep their first term: no statement depends on it.
    if (seq.latches(k))
      for (unsigned i = 0; i < circuit.numRegisters(); ++i) {
        if (seq.constant[i] || !seq.inCone[i])
          continue;
        registers[i] = fresh(circuit.ports[firstReg + i]);
        solver.add(registers[i] == results[i]);
      }
  }

  // Every step unrolled without a violation: the runs that satisfy the
  // assumptions are the solver's models now, so whether there is one costs
  // one more check here rather than a second unrolling.
  bool assumed = llvm::any_of(circuit.statements, [](const auto &s) {
    return s.kind == tosmt::StatementKind::Assume;
  });
  if (assumed && !assumptionsOnly && !failed && result.status == Status::Pass &&
      !deadline.expired() && !(race && race->stopped())) {
    if (deadline.limited)
      solver.set("timeout", deadline.remainingMillis());
    z3::check_result answer = solver.check();
    if (answer == z3::sat && !deadline.expired() && !(race && race->stopped()))
      result.satisfiedSteps = steps;
  }
  return finish();
}

Trace SequentialRun::readTrace(
    const std::vector<std::vector<z3::expr>> &ports) {
  const tosmt::Circuit &circuit = seq.circuit;
  Trace trace;
  addPortSignals(trace, circuit);
  for (const std::vector<z3::expr> &at : ports)
    readPorts(*model, circuit, at, trace);
  completeTrace(seq, trace);
  return trace;
}

Result SequentialRun::finish() {
  const tosmt::Circuit &circuit = seq.circuit;
  unsigned numStatements = circuit.statements.size();
  coverStep.resize(numStatements, -1);
  coverTraces.resize(numStatements);
  failures.resize(numStatements);
  for (unsigned i = 0; i < numStatements; ++i) {
    const tosmt::Statement &statement = circuit.statements[i];
    if (statement.kind == tosmt::StatementKind::Cover) {
      CoverResult &cover = result.covers.emplace_back();
      cover.label = statement.label;
      cover.reached = coverStep[i] >= 0;
      cover.step = unsigned(std::max(coverStep[i], 0));
      cover.trace = std::move(coverTraces[i]);
    } else if (statement.kind == tosmt::StatementKind::Assert &&
               options.keepGoing && !assumptionsOnly) {
      if (failures[i]) {
        result.assertions.push_back(std::move(*failures[i]));
        continue;
      }
      AssertionResult &assertion = result.assertions.emplace_back();
      assertion.label = statement.label;
      // Every step of the bound searched: none violates it there.
      assertion.status = !options.prove && cleared >= seq.steps
                             ? Status::Pass
                             : Status::Unknown;
    }
  }
  return result;
}

namespace {
struct RelationRun {
  Relation &rel;
  const Options &options;
  const Deadline &deadline;
  MemoryLimitLifted making;
  z3::context ctx;
  z3::solver solver;
  std::optional<Z3Step> first, second;
  std::vector<z3::expr> inputs, firstOut, secondOut;

  RelationRun(Relation &rel, const Options &options, const Deadline &deadline)
      : rel(rel), options(options), deadline(deadline), solver(ctx) {
    making.release();
    keepSignals(solver);
  }

  Result run();
};
} // namespace

Result RelationRun::run() {
  Watchdog watchdog(ctx, deadline);
  process::InterruptHook onInterrupt([this] { ctx.interrupt(); });
  first.emplace(ctx, rel.firstStep);
  second.emplace(ctx, rel.secondStep);
  if (!first->valid())
    return unsupportedResult(first->unsupportedOp());
  if (!second->valid())
    return unsupportedResult(second->unsupportedOp());
  for (const tosmt::Port &port : rel.first.ports)
    inputs.push_back(ctx.constant(ctx.int_symbol(int(inputs.size())),
                                  ctx.bv_sort(port.width)));
  first->run(inputs, firstOut);
  second->run(inputs, secondOut);
  z3::expr differ = ctx.bool_val(false);
  for (unsigned i = 0; i < firstOut.size(); ++i)
    differ = differ || firstOut[i] != secondOut[i];
  solver.add(differ);
  if (deadline.limited)
    solver.set("timeout", deadline.remainingMillis());
  Result result;
  z3::check_result answer = solver.check();
  // An answer after the deadline may be one of an interrupted check.
  if (deadline.expired() || process::interrupted())
    answer = z3::unknown;
  if (answer == z3::unknown && process::interrupted()) {
    result.status = Status::Unknown;
    result.message = "interrupted";
    return result;
  }
  if (answer == z3::unsat) {
    result.status = Status::Pass;
    return result;
  }
  if (answer == z3::unknown) {
    result.status = Status::Unknown;
    result.message =
        unknownReason(solver.reason_unknown(), deadline, options.memoryLimitMB);
    return result;
  }
  z3::model model = solver.get_model();
  result.status = Status::Fail;
  Trace &trace = result.counterexample;
  trace.values.emplace_back();
  for (auto [port, term] : llvm::zip(rel.first.ports, inputs)) {
    trace.signals.push_back({port.name, port.width, SignalKind::Input});
    trace.values[0].push_back(numeral(model.eval(term, true), port.width));
  }
  for (unsigned i = 0; i < firstOut.size(); ++i) {
    unsigned width = firstOut[i].get_sort().bv_size();
    APInt a = numeral(model.eval(firstOut[i], true), width);
    APInt b = numeral(model.eval(secondOut[i], true), width);
    if (a != b && result.violated.empty())
      result.violated = "output " + std::to_string(i);
    trace.signals.push_back(
        {"first." + std::to_string(i), width, SignalKind::Output});
    trace.values[0].push_back(a);
    trace.signals.push_back(
        {"second." + std::to_string(i), width, SignalKind::Output});
    trace.values[0].push_back(b);
  }
  return result;
}

LogicalResult engine::firstUnsatisfiableStep(Sequential &seq, unsigned steps,
                                             const Options &options,
                                             const Deadline &deadline,
                                             std::optional<unsigned> &step) {
  auto state = std::make_shared<SequentialRun>(seq, options, deadline);
  SequentialRun &run = *state;
  run.assumptionsOnly = true;
  LogicalResult answer = failure();
  step.reset();
  try {
    run.steps = std::min(steps, seq.steps);
    Result unrolled = run.run();
    // Whether the assumptions of steps 0..count-1 can hold together.
    auto satisfiable = [&](unsigned count) -> std::optional<bool> {
      if (deadline.expired())
        return std::nullopt;
      if (deadline.limited)
        run.solver.set("timeout", deadline.remainingMillis());
      z3::expr_vector guards(run.ctx);
      for (unsigned k = 0; k < count; ++k)
        guards.push_back(run.stepGuards[k]);
      z3::check_result result = run.solver.check(guards);
      if (deadline.expired() || result == z3::unknown)
        return std::nullopt;
      return result == z3::sat;
    };
    unsigned unrolledSteps = run.stepGuards.size();
    std::optional<bool> any;
    if (unrolled.status == Status::Pass && unrolledSteps)
      any = satisfiable(unrolledSteps);
    if (any && *any) {
      answer = success();
    } else if (any) {
      // The least K with no run through steps 0..K: satisfiable through
      // `low` steps, not through `high`.
      unsigned low = 0, high = unrolledSteps;
      bool decided = true;
      while (high - low > 1 && decided) {
        unsigned middle = low + (high - low) / 2;
        std::optional<bool> sat = satisfiable(middle);
        decided = sat.has_value();
        (decided && *sat ? low : high) = middle;
      }
      if (decided) {
        step = high - 1;
        answer = success();
      }
    }
  } catch (const z3::exception &) {
    // Undecided: no claim either way.
  }
  Disposal::get().add(std::move(state));
  return answer;
}

Result engine::runBMC(Sequential &seq, const Options &options,
                      const Deadline &deadline, Race &race) {
  auto state = std::make_shared<SequentialRun>(seq, options, deadline);
  SequentialRun &run = *state;
  run.race = &race;
  Result result;
  try {
    result = run.run();
  } catch (const z3::exception &e) {
    // An interrupted query, or the reading of a model, can throw on its way
    // out: a stop or the deadline's watchdog, not a failure. A violation
    // stands only once its trace was read in full.
    if (race.stopped() || deadline.expired()) {
      if (run.result.status != Status::Fail)
        run.giveUp(race.cleared(), deadline.expired()
                                       ? "the time limit was reached"
                                       : "stopped");
      result = run.finish();
    } else if (isOutOfMemory(e.msg())) {
      // Out of memory is undecided, not a fault.
      result.status = Status::Unknown;
      result.message = memoryMessage(options.memoryLimitMB);
    } else {
      result.status = Status::Error;
      result.message = std::string("the solver failed: ") + e.msg();
    }
  }
  Disposal::get().add(std::move(state));
  return result;
}

Result engine::decideWithZ3(Prepared &prepared, const Problem &,
                            const Options &options, const Deadline &deadline) {
  if (options.memoryLimitMB) {
    // What earlier problems left to free counts against the limit: when it
    // is most of it, this problem waits (within its time) for the freeing.
    if (Z3_get_estimated_alloc_size() > (uint64_t(options.memoryLimitMB) << 19))
      Disposal::get().wait(deadline.point());
  }
  Result result;
  // The solver's state, freed after the answer.
  std::shared_ptr<void> state;
  try {
    if (prepared.relation) {
      auto run =
          std::make_shared<RelationRun>(*prepared.relation, options, deadline);
      state = run;
      result = run->run();
    } else {
      auto run = std::make_shared<SequentialRun>(*prepared.sequential, options,
                                                 deadline);
      state = run;
      result = run->run();
    }
  } catch (const z3::exception &e) {
    std::string why = e.msg();
    result = Result();
    result.status = Status::Unknown;
    result.message = unknownReason(why, deadline, options.memoryLimitMB);
    // Anything but time or memory is a failure of the solver.
    if (result.message == why) {
      result.status = Status::Error;
      result.message = "the solver failed: " + why;
    }
  }
  Disposal::get().add(std::move(state));
  return result;
}
