//===- Check.cpp - Deciding verification problems -------------------------===//
#include "Engines.h"
#include "aig/Engines.h"
#include "check/Evaluator.h"
#include "monitor/Monitor.h"
#include "support/Process.h"

#include "hw/HWOps.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/SMT/IR/SMTDialect.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/IRMapping.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FormatVariadic.h"

#include <new>
#include <z3.h>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;
using namespace orvane::monitor;
using namespace orvane::check::engine;
using tosmt::Circuit;
using tosmt::CircuitError;
using tosmt::CircuitForm;

// Decides verification problems found in an MLIR module. Collecting the problems gives a list;
// deciding one prepares it, by extracting its circuits and lowering them to step functions in a
// scratch module, and hands it to a solver program, a portfolio of engines or Z3. The answer is
// then replayed on the circuit, stripped of internal signals and, for a pass, checked for vacuity,
// before cover mode may still change the status. One deadline, started before preparation, is
// shared by these stages. Emitting a script uses the same preparation but solves nothing.
StringRef check::stringifyProblemKind(ProblemKind kind) {
  switch (kind) {
  case ProblemKind::BMC:
    return "bmc";
  case ProblemKind::LEC:
    return "lec";
  case ProblemKind::Refines:
    return "refines";
  case ProblemKind::Formal:
    return "formal";
  case ProblemKind::Module:
    return "module";
  }
  // Reached for a value that no case names. The switch has no default, so a compiler warning can
  // point out a kind left out above.
  return "";
}

std::string check::engineVersions() {
  unsigned major, minor, build, revision;
  Z3_get_version(&major, &minor, &build, &revision);
  return llvm::formatv("Z3 {0}.{1}.{2}, CaDiCaL {3}", major, minor, build,
                       aig::satSolverVersion())
      .str();
}

StringRef check::stringifyStatus(Status status) {
  switch (status) {
  case Status::Pass:
    return "pass";
  case Status::Fail:
    return "fail";
  case Status::Error:
    return "error";
  case Status::Unknown:
    return "unknown";
  case Status::Proved:
    return "proved";
  }
  return "";
}

// Zero or negative seconds mean no limit. The end time is then left unset, which is why both
// readers test the flag first.
Deadline::Deadline(double seconds) : limited(seconds > 0) {
  if (limited)
    end = std::chrono::steady_clock::now() +
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(
              std::chrono::duration<double>(seconds));
}

// Zero stands for "no limit" here, so a limited deadline must not return it, even when its time is
// up.
unsigned Deadline::remainingMillis() const {
  if (!limited)
    return 0;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                  end - std::chrono::steady_clock::now())
                  .count();
  // With 0.4 ms left the count truncates to 0, and after the end it is negative; both become 1.
  // The cap of 1u << 30 ms, about 12 days, keeps a long limit within unsigned.
  return left < 1 ? 1 : unsigned(std::min<long long>(left, 1u << 30));
}

bool Deadline::expired() const {
  return limited && std::chrono::steady_clock::now() >= end;
}

// The depth of a formal test: its integer `depth` parameter, 20 without one.
static FailureOr<unsigned> formalDepth(verif::FormalOp formal,
                                       CircuitError &error) {
  // A `depth` that is not an integer attribute also reads as null here and so gets the default.
  auto depth = formal.getParameters().getAs<IntegerAttr>("depth");
  if (!depth)
    return 20u;
  APInt value = depth.getValue();
  // The order matters: getZExtValue asserts on a value wider than 64 active bits, so the width is
  // tested first. The sign is taken from the attribute's own top bit, so a 4-bit 15 reads as -1
  // and is refused.
  if (value.isNegative() || value.getActiveBits() > 32 ||
      value.getZExtValue() > kMaxSteps) {
    error = {formal.getLoc(), "depth " + llvm::toString(value, 10, true) +
                                  " is out of range for the checker (at most " +
                                  std::to_string(kMaxSteps) + " cycles)"};
    return failure();
  }
  return unsigned(value.getZExtValue());
}

FailureOr<std::vector<Problem>> check::collectProblems(ModuleOp module,
                                                       const Options &options) {
  MLIRContext *context = module.getContext();
  // Loaded here, on one thread, so that decisions running in parallel only
  // look them up.
  context
      ->loadDialect<smt::SMTDialect, func::FuncDialect, arith::ArithDialect>();
  std::vector<Problem> problems;
  auto locName = [](Operation *op) {
    return tosmt::formatLocation(op->getLoc());
  };
  // A named module replaces the search for verification ops: the list then holds just that one
  // problem, with its bound taken from the options.
  if (!options.module.empty()) {
    hw::HWModuleOp found;
    module.walk([&](hw::HWModuleOp design) {
      // The walk does not stop at a match, so the test on `found` makes the first one win.
      if (design.getSymName() == options.module && !found)
        found = design;
    });
    if (!found)
      return module.emitError("no 'hw.module' named '")
             << options.module << "' in the input";
    problems.push_back(
        {found, ProblemKind::Module, options.module, options.depth});
    return problems;
  }
  // Pre-order together with the skip below means that an op which becomes a problem is not
  // descended into, so a check nested inside it is not listed a second time on its own.
  module.walk<WalkOrder::PreOrder>([&](Operation *op) {
    if (auto bmc = dyn_cast<verif::BoundedModelCheckingOp>(op))
      problems.push_back({op, ProblemKind::BMC, locName(op), bmc.getBound()});
    else if (isa<verif::LogicEquivalenceCheckingOp>(op))
      problems.push_back({op, ProblemKind::LEC, locName(op), 0});
    else if (isa<verif::RefinementCheckingOp>(op))
      problems.push_back({op, ProblemKind::Refines, locName(op), 0});
    else if (auto formal = dyn_cast<verif::FormalOp>(op)) {
      // A formal test counts as sequential if it has temporal statements or a compreg anywhere in
      // its body. Otherwise its bound is 0, which judgeCovers reads as having no step limit to
      // report.
      bool sequential = hasTemporalStatements(formal.getBody().front());
      formal.getBody().walk([&](seq::CompRegOp) { sequential = true; });
      // A bad depth is not reported here. The problem is still listed, with bound 0, and prepare
      // reads the depth again and gives the error for that problem alone, so the others can still
      // be decided.
      CircuitError ignored{op->getLoc(), ""};
      FailureOr<unsigned> depth = formalDepth(formal, ignored);
      problems.push_back({op, ProblemKind::Formal, formal.getSymName().str(),
                          sequential && succeeded(depth) ? *depth : 0});
    } else {
      return WalkResult::advance();
    }
    return WalkResult::skip();
  });
  return problems;
}

namespace {
// Builds one Prepared. `error` belongs to the caller and is written through `fail`, so a method
// that gets a failure from another one here just returns failure and leaves the recorded message
// as it is.
struct Preparer {
  const Options &options;
  CircuitError &error;
  Prepared prepared;
  OpBuilder builder;

  Preparer(MLIRContext *context, const Options &options, CircuitError &error)
      : options(options), error(error), builder(context) {
    // Already loaded when the problems were collected; a caller that made
    // its own Problem gets them here, before any thread could race on them.
    context->loadDialect<smt::SMTDialect, func::FuncDialect,
                         arith::ArithDialect>();
    // The scratch module takes in the step functions and any rewritten copy of the design. A
    // circuit taken from that copy refers to its values, so the module travels with the circuit
    // inside Prepared.
    prepared.scratch = ModuleOp::create(UnknownLoc::get(context));
    builder.setInsertionPointToEnd(prepared.scratch->getBody());
  }

  LogicalResult fail(Location loc, const Twine &text) {
    error = {loc, text.str()};
    return failure();
  }
  LogicalResult fail(const CircuitError &found) {
    error = found;
    return failure();
  }

  FailureOr<Circuit>
  extract(Block &block, CircuitForm form, unsigned numRegisters = 0,
          ArrayAttr initialValues = {},
          const llvm::DenseMap<Value, Value> *original = nullptr) {
    // This local hides the member of the same name; `fail` copies it out when extraction fails.
    CircuitError error{UnknownLoc::get(builder.getContext()), ""};
    FailureOr<Circuit> circuit =
        tosmt::extractCircuit(block, form, error, numRegisters, initialValues);
    if (failed(circuit)) {
      (void)fail(error);
      return failure();
    }
    if (options.valueName)
      for (tosmt::Port &port : circuit->ports) {
        // For a circuit taken from a copy, the port's value is traced back to the source design
        // before its name is asked for. A value without a counterpart there gives null, and the
        // port keeps the name it has.
        Value value = original ? original->lookup(port.value) : port.value;
        if (!value)
          continue;
        if (std::string name = options.valueName(value); !name.empty())
          port.name = std::move(name);
      }
    return circuit;
  }

  // `func` is set on success alone. The step function and its layout belong together and have to
  // be stored as a pair.
  LogicalResult lower(const Circuit &circuit, StringRef name,
                      func::FuncOp &func, tosmt::StepLayout &layout) {
    CircuitError error{UnknownLoc::get(builder.getContext()), ""};
    FailureOr<func::FuncOp> built = tosmt::buildStepFunction(
        circuit, builder, builder.getUnknownLoc(), name, layout, error,
        /*annotate=*/false);
    if (failed(built))
      return fail(error);
    func = *built;
    return success();
  }

  LogicalResult checkSteps(Operation *op, uint64_t steps, StringRef what) {
    if (steps <= kMaxSteps)
      return success();
    return fail(op->getLoc(), what + " " + Twine(steps) +
                                  " is too large for the checker (at most " +
                                  Twine(kMaxSteps) + ")");
  }

  // Checks `init` and `loop`: they have no inputs, so the evaluator gives
  // the clocks of every step, as the back ends come to it.
  LogicalResult schedule(verif::BoundedModelCheckingOp bmc, Sequential &seq) {
    FailureOr<Circuit> init =
        extract(bmc.getInit().front(), CircuitForm::Function);
    if (failed(init))
      return failure();
    FailureOr<Circuit> loop =
        extract(bmc.getLoop().front(), CircuitForm::Function);
    if (failed(loop))
      return failure();
    // The state begins with the clocks, and any further values follow. With 2 clocks and 3 state
    // values, values 0 and 1 must be clocks and value 2 may have another type.
    unsigned numClocks = seq.circuit.numClocks;
    unsigned numState = init->outputs.size();
    if (numState < numClocks)
      return fail(bmc.getLoc(), "'init' yields " + Twine(numState) +
                                    " values for " + Twine(numClocks) +
                                    " clocks");
    for (unsigned j = 0; j < numClocks; ++j)
      if (!isa<seq::ClockType>(init->outputs[j].getType()))
        return fail(bmc.getLoc(), "state value " + Twine(j) +
                                      " that 'init' yields is not a clock");
    // ClockSchedule feeds what `loop` yields straight back in as its next inputs, so counts and
    // types must match position by position for the state to survive more than one round.
    if (loop->ports.size() != numState || loop->outputs.size() != numState)
      return fail(bmc.getLoc(),
                  "'loop' takes " + Twine(loop->ports.size()) + " and yields " +
                      Twine(loop->outputs.size()) + " values for a state of " +
                      Twine(numState));
    for (unsigned i = 0; i < numState; ++i)
      if (loop->ports[i].value.getType() != init->outputs[i].getType() ||
          loop->outputs[i].getType() != init->outputs[i].getType())
        return fail(bmc.getLoc(), "state value " + Twine(i) +
                                      " changes type between 'init' and "
                                      "'loop'");
    // Without clocks there is no edge to latch on: every step gets 0 and the schedule stays null.
    // This comes after the checks above, so a malformed `init` or `loop` is still refused.
    if (numClocks == 0) {
      seq.latch.assign(seq.steps, 0);
      return success();
    }
    // Both circuits are moved from here, so neither may be read after this.
    seq.schedule =
        std::make_unique<ClockSchedule>(std::move(*init), std::move(*loop));
    return success();
  }

  LogicalResult prepareBMC(verif::BoundedModelCheckingOp bmc) {
    // The bound is checked even when proving, although the step count is then kMaxSteps whatever
    // the bound says.
    if (failed(checkSteps(bmc, bmc.getBound(), "bound")))
      return failure();
    Sequential seq;
    // An unbounded run goes on as far as the checker goes.
    seq.steps = options.prove ? kMaxSteps : bmc.getBound();
    if (failed(refuseTemporalStatements(bmc.getCircuit().front(), error)))
      return failure();
    FailureOr<Circuit> circuit =
        extract(bmc.getCircuit().front(), CircuitForm::BMC, bmc.getNumRegs(),
                bmc.getInitialValues());
    if (failed(circuit))
      return failure();
    // The circuit has to be in place before the next call, since `schedule` takes the number of
    // clocks from it and `lower` builds the step from it.
    seq.circuit = std::move(*circuit);
    if (failed(schedule(bmc, seq)) ||
        failed(lower(seq.circuit, "circuit", seq.step, seq.layout)))
      return failure();
    prepared.sequential = std::move(seq);
    return success();
  }

  // Registers on constant or signal clocks are rewritten onto the design
  // clock in a copy of the design, which the circuit is then taken from;
  // source names are looked up on the original values.
  FailureOr<Circuit> extractDesign(Operation *op, Block &body,
                                   CircuitForm form) {
    CircuitError found{op->getLoc(), ""};
    // A trial run that only tells whether something would be rewritten. If not, and there are no
    // temporal statements, the circuit comes directly from the source op and no copy is made.
    FailureOr<bool> rewrite =
        tosmt::lowerClockSources(body, form, found, /*rewrite=*/false);
    if (failed(rewrite)) {
      (void)fail(found);
      return failure();
    }
    bool temporal = hasTemporalStatements(body);
    if (!*rewrite && !temporal)
      return extract(body, form);
    IRMapping mapping;
    // The rewriting below works on this clone, so the input module, which other problems may be
    // reading in parallel, stays unchanged.
    Operation *copy = builder.clone(*op, mapping);
    Block &copyBody = copy->getRegion(0).front();
    // The clock is found first because lowering the temporal statements needs it; a failed search
    // skips that lowering, so the missing value is not dereferenced. Clock sources are rewritten
    // last, and only if the trial run found some. Each of the three reports through `found`.
    FailureOr<Value> clock = tosmt::findDesignClock(copyBody, form, found);
    FailureOr<TemporalLowering> lowering =
        failed(clock) ? FailureOr<TemporalLowering>(failure())
                      : lowerTemporalStatements(copyBody, *clock, found);
    if (failed(lowering) ||
        (*rewrite && failed(tosmt::lowerClockSources(copyBody, form, found,
                                                     /*rewrite=*/true)))) {
      (void)fail(found);
      return failure();
    }
    prepared.temporal = std::move(*lowering);
    // Maps copied values back to source values, the reverse of what the clone recorded. Block
    // arguments are paired by position, and zip stops at the shorter list, so an argument that
    // exists only in the copy gets no entry.
    llvm::DenseMap<Value, Value> original;
    for (auto [from, to] :
         llvm::zip(body.getArguments(), copyBody.getArguments()))
      original[to] = from;
    for (auto [from, to] : mapping.getValueMap())
      original[to] = from;
    return extract(copyBody, form, 0, {}, &original);
  }

  LogicalResult prepareDesign(Operation *op, Block &body, CircuitForm form,
                              unsigned steps) {
    Sequential seq;
    FailureOr<Circuit> circuit = extractDesign(op, body, form);
    if (failed(circuit))
      return failure();
    seq.circuit = std::move(*circuit);
    seq.cycles = true;
    // With no registers nothing is carried from one step to the next, so one step covers every
    // case. This applies to formal tests only; a module without registers still runs for its full
    // depth.
    seq.combinational =
        form == CircuitForm::Formal && seq.circuit.registers.empty();
    if (failed(checkSteps(op, steps, "depth")))
      return failure();
    // A formal test of depth 20 with registers gets 20 steps, or kMaxSteps when proving; without
    // registers it gets 1 either way.
    seq.steps = seq.combinational ? 1 : options.prove ? kMaxSteps : steps;
    // The design clock is sampled low, just before the edge that ends the
    // cycle, as registers see it.
    seq.clockLevels.assign(size_t(seq.steps) * seq.circuit.numClocks, 0);
    // Each step here is a whole cycle that ends in an edge, so registers latch in every one,
    // unlike a bounded check without clocks, where none do.
    seq.latch.assign(seq.steps, 1);
    if (failed(lower(seq.circuit, "circuit", seq.step, seq.layout)))
      return failure();
    prepared.sequential = std::move(seq);
    return success();
  }

  LogicalResult prepareRelation(Operation *op) {
    Relation rel;
    FailureOr<Circuit> first =
        extract(op->getRegion(0).front(), CircuitForm::Function);
    if (failed(first))
      return failure();
    FailureOr<Circuit> second =
        extract(op->getRegion(1).front(), CircuitForm::Function);
    if (failed(second))
      return failure();
    rel.first = std::move(*first);
    rel.second = std::move(*second);
    // Inputs are matched by position and type. Names play no part, so two circuits whose ports are
    // named differently can still be compared.
    auto types = [](ArrayRef<tosmt::Port> ports) {
      SmallVector<Type> result;
      for (const tosmt::Port &port : ports)
        result.push_back(port.value.getType());
      return result;
    };
    if (types(rel.first.ports) != types(rel.second.ports))
      return fail(op->getLoc(), "the two circuits take different inputs");
    if (TypeRange(ValueRange(rel.first.outputs)) !=
        TypeRange(ValueRange(rel.second.outputs)))
      return fail(op->getLoc(), "the two circuits yield different types");
    if (failed(lower(rel.first, "first", rel.firstStep, rel.firstLayout)) ||
        failed(lower(rel.second, "second", rel.secondStep, rel.secondLayout)))
      return failure();
    // Region 0 stays `first` and region 1 `second` throughout. Refinement has a direction, so the
    // two must not be swapped.
    prepared.relation = std::move(rel);
    return success();
  }
};
} // namespace

// Turns a problem into what the back ends take. On failure `error` holds the location and text to
// report.
FailureOr<Prepared> engine::prepare(const Problem &problem,
                                    const Options &options,
                                    const Deadline &deadline,
                                    CircuitError &error) {
  Operation *op = problem.op;
  Preparer preparer(op->getContext(), options, error);
  LogicalResult result = failure();
  switch (problem.kind) {
  case ProblemKind::BMC:
    result = preparer.prepareBMC(cast<verif::BoundedModelCheckingOp>(op));
    break;
  case ProblemKind::LEC:
  case ProblemKind::Refines:
    result = preparer.prepareRelation(op);
    break;
  case ProblemKind::Formal: {
    auto formal = cast<verif::FormalOp>(op);
    // The depth is read from the op again, not from the problem's bound, because the bound is 0
    // for a test without state and for a depth that was refused.
    FailureOr<unsigned> depth = formalDepth(formal, error);
    if (failed(depth))
      return failure();
    result = preparer.prepareDesign(op, formal.getBody().front(),
                                    CircuitForm::Formal, *depth);
    break;
  }
  case ProblemKind::Module:
    // The only kind whose step count comes from the problem's bound: a bare module has no depth of
    // its own.
    result = preparer.prepareDesign(op, op->getRegion(0).front(),
                                    CircuitForm::Module, problem.bound);
    break;
  }
  if (failed(result))
    return failure();
  // This may use up the remaining time, which is why the caller looks at the deadline again once
  // preparation returns.
  if (preparer.prepared.sequential)
    reduceRegisters(*preparer.prepared.sequential, deadline);
  return std::move(preparer.prepared);
}

// Drops from a replayed trace the ports and statements that the checker
// added to the design: they are how a clock is decided, not the design.
static void hideInternals(const Circuit &circuit, Trace &trace) {
  // Flags are laid out ports first, then statements, and are matched to the trace's signals by
  // position.
  std::vector<uint8_t> keep;
  for (const tosmt::Port &port : circuit.ports)
    keep.push_back(!port.hidden);
  for (const tosmt::Statement &statement : circuit.statements)
    keep.push_back(!statement.hidden);
  // A trace of another size, such as an empty one, cannot be matched by position and is left
  // alone, as is one with nothing to hide.
  if (llvm::all_of(keep, [](uint8_t k) { return k; }) ||
      keep.size() != trace.signals.size())
    return;
  // Moves kept entries forward in place, in order. With flags 1, 0, 1 entry 0 stays, entry 2 moves
  // to slot 1 and the row shrinks to 2. `out` advances for kept entries only, and the comparison
  // avoids moving an entry onto itself.
  auto filter = [&](auto &row) {
    unsigned out = 0;
    for (unsigned i = 0; i < row.size(); ++i)
      if (keep[i] && out++ != i)
        row[out - 1] = std::move(row[i]);
    row.resize(out);
  };
  filter(trace.signals);
  for (std::vector<APInt> &row : trace.values)
    filter(row);
}

// Afterwards `state` holds the values at `step` and `next` those one step later. Being const does
// not make this a pure read: it changes the cached position, so two threads must not seek on one
// schedule at once.
void ClockSchedule::seek(unsigned step) const {
  auto advance = [&] {
    loopEvaluator->evaluate(state);
    next.clear();
    for (unsigned i = 0; i < state.size(); ++i)
      next.push_back(loopEvaluator->output(i));
  };
  // The loop runs forward only, so going back means starting again from `init`. From step 5,
  // seeking 7 runs the loop twice, while seeking 3 runs it four times: once to fill `next` at step
  // 0 and once for each step after that.
  if (!loopEvaluator || step < at) {
    Evaluator initEvaluator(init);
    initEvaluator.evaluate({});
    state.clear();
    for (unsigned i = 0; i < init.outputs.size(); ++i)
      state.push_back(initEvaluator.output(i));
    loopEvaluator.emplace(loop);
    at = 0;
    advance();
  }
  for (; at < step; ++at) {
    // The values already computed for the next step become the current ones; the old ones are
    // cleared and refilled by `advance`.
    std::swap(state, next);
    advance();
  }
}

/// A pass says nothing when nothing was checked, or when no run satisfies
/// the assumptions: the report says which.
static void noteWhatWasChecked(Sequential &seq, const Options &options,
                               const Deadline &deadline, Result &result) {
  // Everything except an assumption counts as checked, covers included.
  bool checked = false, assumed = false;
  for (const tosmt::Statement &statement : seq.circuit.statements) {
    checked |= statement.kind != tosmt::StatementKind::Assume;
    assumed |= statement.kind == tosmt::StatementKind::Assume;
  }
  result.nothingToCheck = !checked;
  if (!assumed)
    return;
  // Through the depth asked for; a proof without one (`--prove`) is only
  // searched through the steps bounded model checking cleared.
  unsigned steps = seq.steps;
  // When proving, 12 cleared steps mean that 12 are searched, while 0 or no count means 1. The
  // search thus covers at least one step and at most those the circuit has.
  if (options.prove)
    steps = std::max(1u, std::min(seq.steps, result.cleared.value_or(1)));
  // The engine has already seen the assumptions hold together for this many steps, so no further
  // search is needed.
  if (result.satisfiedSteps >= steps)
    return;
  if (failed(firstUnsatisfiableStep(seq, steps, options, deadline,
                                    result.vacuousAt))) {
    // An undecided search leaves the status as it is and only adds to the note, after whatever is
    // already there.
    result.note += std::string(result.note.empty() ? "" : "; ") +
                   "whether any run satisfies the assumptions was not decided";
    return;
  }
}

// The scripts declare and read back bit-vectors only.
static constexpr llvm::StringLiteral kArraysInScripts =
    "the design has arrays, which SMT-LIB scripts for a solver program "
    "(--solver, --emit-smtlib) do not carry yet; the in-process engines "
    "take them";

// The order of the tests is the precedence: reached, then proved unreachable, then undecided. What
// remains is a cover not met in a decided problem. judgeCovers compares these strings, so a
// changed spelling has to be changed there too.
StringRef check::coverStatus(const CoverResult &cover, Status problem) {
  if (cover.reached)
    return "reached";
  if (cover.proof)
    return "unreachable";
  if (cover.searched || problem == Status::Unknown)
    return "undecided";
  return "not_reached";
}

/// Cover mode: a cover not reached within the bound, or proved unreachable,
/// fails the problem; one left undecided makes it unknown unless something
/// fails it.
static void judgeCovers(const Problem &problem, Result &result) {
  if (result.status == Status::Error)
    return;
  const CoverResult *missed = nullptr, *undecided = nullptr;
  // Keeps the first missed and the first undecided cover, which are the ones named in the message.
  // The status is not changed until the loop ends, since coverStatus depends on it.
  for (const CoverResult &cover : result.covers) {
    StringRef status = coverStatus(cover, result.status);
    if (status == "undecided" && !undecided)
      undecided = &cover;
    else if ((status == "unreachable" || status == "not_reached") && !missed)
      missed = &cover;
  }
  // A problem that already fails keeps its own violation and message.
  if (result.status == Status::Fail || (!missed && !undecided))
    return;
  result.coverMissed = true;
  // The assertions' proof stays a fact, but the problem is not proved.
  result.proof.reset();
  if (missed) {
    result.status = Status::Fail;
    result.violated = missed->label;
    // The last step searched.
    result.step = problem.bound ? problem.bound - 1 : 0;
    // A bound of 0, as for a formal test without state, leaves no step count to name, so the miss
    // is worded as unreachable even without a proof.
    result.message = "cover '" + missed->label + "' " +
                     (missed->proof || !problem.bound
                          ? std::string("is unreachable")
                          : "is not reached within " +
                                std::to_string(problem.bound) + " steps");
    return;
  }
  // The engine's reason must be saved before the message is replaced, so that it can follow the
  // cover's name.
  std::string why = result.message.empty() ? "" : ": " + result.message;
  result.status = Status::Unknown;
  result.message = "cover '" + undecided->label + "' undecided" + why;
}

static Result decideProblem(const Problem &problem, const Options &options);

Result check::decide(const Problem &problem, const Options &options) {
  // Memory that runs out while a problem is prepared or its answer checked
  // leaves it undecided, as in the engines.
  try {
    return decideProblem(problem, options);
  } catch (const std::bad_alloc &) {
    // A fresh result, so nothing half filled in before the exception gets out.
    Result result;
    result.status = Status::Unknown;
    result.message = "out of memory";
    return result;
  }
}

static Result decideProblem(const Problem &problem, const Options &options) {
  auto start = std::chrono::steady_clock::now();
  // The limit starts here, so time spent preparing is taken from the time left for solving.
  Deadline deadline(options.timeoutSeconds);
  limitSolverMemory(options.memoryLimitMB);
  Result result;
  CircuitError error{problem.op->getLoc(), ""};
  // An interrupt leaves the problems not yet begun undecided.
  FailureOr<Prepared> prepared =
      process::interrupted() ? FailureOr<Prepared>(failure())
                             : prepare(problem, options, deadline, error);
  // This has to come before the plain failure test: a preparation skipped because of an interrupt
  // also counts as failed, but has no message and is not an error in the problem.
  if (process::interrupted() && (failed(prepared) || deadline.expired())) {
    result.status = Status::Unknown;
    result.message = "interrupted before the problem was decided";
  } else if (failed(prepared)) {
    result.status = Status::Error;
    result.message = tosmt::formatLocation(error.loc) + ": " + error.message;
  } else if (deadline.expired()) {
    result.status = Status::Unknown;
    result.message = "the time limit was reached while preparing the problem";
    // Says that no step was cleared, which is different from leaving the count unset.
    if (prepared->sequential && options.prove)
      result.cleared = 0;
    // Covers are listed although nothing was searched, so that each one shows as undecided instead
    // of missing from the report.
    if (prepared->sequential)
      for (const tosmt::Statement &statement :
           prepared->sequential->circuit.statements)
        if (statement.kind == tosmt::StatementKind::Cover)
          result.covers.push_back({statement.label, false, 0});
  } else if (!options.solverCommand.empty() && prepared->sequential &&
             prepared->sequential->circuit.hasArrays) {
    result.status = Status::Error;
    result.message = kArraysInScripts;
  } else if (!options.solverCommand.empty()) {
    // A solver command takes precedence over the choice between the in-process engines below, and
    // relations go to the program as well.
    result = decideWithSolverProgram(*prepared, problem, options, deadline);
  } else if (prepared->sequential && !prepared->sequential->combinational &&
             (options.prove || options.engine != EngineChoice::BMC)) {
    // For problems that run over several steps, unless plain bounded checking was chosen without a
    // proof. Relations and formal tests without state fall through to Z3 whatever engine was
    // chosen.
    result = decidePortfolio(*prepared, problem, options, deadline);
  } else {
    result = decideWithZ3(*prepared, problem, options, deadline);
  }
  // A solver program killed by the interrupt gave too few answers: that is
  // no fault of its own.
  if (!options.solverCommand.empty() && result.status == Status::Error &&
      process::interrupted()) {
    result.status = Status::Unknown;
    result.message = "interrupted";
  }
  if (succeeded(prepared) && result.status == Status::Fail &&
      !replay(*prepared, result)) {
    result.status = Status::Error;
    // An outside program's answer is its own; the in-process engine's is
    // ours.
    result.message = options.solverCommand.empty()
                         ? "internal error: counterexample does not replay"
                         : "the solver program '" +
                               solverName(options.solverCommand) +
                               "' answered sat for a violation at step " +
                               std::to_string(result.step) +
                               ", but its model does not replay on the circuit";
    // Dropped so that a trace the circuit does not bear out is not shown.
    result.counterexample = {};
  }
  if (succeeded(prepared) && prepared->sequential &&
      result.status != Status::Error) {
    // The traces of covers and separate assertions get the same test as the main counterexample.
    // One that does not replay discards them all, since the answer as a whole is then in doubt.
    if (std::string which = replayTraces(*prepared, result); !which.empty()) {
      result.status = Status::Error;
      result.message = "internal error: " + which + " does not replay";
      result.counterexample = {};
      result.covers.clear();
      result.assertions.clear();
    }
  }
  // Runs after both replays, which work on the traces as the engine gave them. Hiding matches
  // signals to ports and statements by position, so it has to come before showArrayWords is given
  // the same traces.
  if (succeeded(prepared) && prepared->sequential) {
    const Circuit &circuit = prepared->sequential->circuit;
    if (result.status == Status::Fail)
      hideInternals(circuit, result.counterexample);
    for (CoverResult &cover : result.covers)
      hideInternals(circuit, cover.trace);
    for (AssertionResult &assertion : result.assertions)
      hideInternals(circuit, assertion.counterexample);
    if (result.status == Status::Fail)
      showArrayWords(result.counterexample);
    for (CoverResult &cover : result.covers)
      showArrayWords(cover.trace);
    for (AssertionResult &assertion : result.assertions)
      showArrayWords(assertion.counterexample);
  }
  // Pass and Proved come only from a back end, and a back end runs only on a prepared problem, so
  // `prepared` can be dereferenced here without another test.
  if ((result.status == Status::Pass || result.status == Status::Proved) &&
      prepared->sequential)
    noteWhatWasChecked(*prepared->sequential, options, deadline, result);
  // Comes last because it can turn a pass into a failure or an unknown. Earlier, the vacuity check
  // above would be skipped, and a missed cover, which has no trace, would be sent to replay.
  if (options.cover && succeeded(prepared) && prepared->sequential)
    judgeCovers(problem, result);
  // Set at the end because the back ends assign the whole result, which would overwrite an earlier
  // value. It includes preparation, replay and the vacuity search.
  result.seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  return result;
}

LogicalResult check::emitSMTLIB(const Problem &problem, const Options &options,
                                llvm::raw_ostream &os) {
  CircuitError error{problem.op->getLoc(), ""};
  // Zero seconds means no limit, so writing a script is not cut short by the time limit in the
  // options.
  Deadline none(0);
  FailureOr<Prepared> prepared = prepare(problem, options, none, error);
  if (failed(prepared))
    return emitError(error.loc) << error.message;
  if (prepared->sequential && prepared->sequential->circuit.hasArrays)
    return emitError(problem.op->getLoc()) << kArraysInScripts;
  // The script builder fills this in, but only the text is wanted here, so the queries are dropped
  // on return.
  std::vector<Query> queries;
  return buildScript(*prepared, os, queries, none);
}
