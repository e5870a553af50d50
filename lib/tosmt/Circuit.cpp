//===- Circuit.cpp - The circuit of a verification problem ----------------===//
#include "tosmt/Circuit.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/IR/BuiltinOps.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/TypeSwitch.h"
#include "llvm/Support/raw_ostream.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::tosmt;

// Follows name locations down to what they wrap and turns a file position into text such as
// "a.mlir:3:7". The result also serves as the label of a statement that has none, see
// addStatement.
std::string tosmt::formatLocation(Location loc) {
  if (auto nameLoc = dyn_cast<NameLoc>(loc))
    return formatLocation(nameLoc.getChildLoc());
  // Only a file position that is a direct member of the fused location is picked, and the first
  // one wins. If the members wrap theirs in names, the whole location is printed below instead.
  if (auto fused = dyn_cast<FusedLoc>(loc))
    for (Location inner : fused.getLocations())
      if (isa<FileLineColLoc>(inner))
        return formatLocation(inner);
  if (auto file = dyn_cast<FileLineColLoc>(loc))
    return (file.getFilename().getValue() + ":" + Twine(file.getLine()) + ":" +
            Twine(file.getColumn()))
        .str();
  std::string text;
  llvm::raw_string_ostream os(text);
  loc.print(os);
  return text;
}

// The outermost name wins, and a fused location is searched member by member, depth first. Without
// a name the callers make one up from a prefix and an index.
static std::optional<std::string> nameFromLoc(Location loc) {
  if (auto nameLoc = dyn_cast<NameLoc>(loc))
    return nameLoc.getName().str();
  if (auto fused = dyn_cast<FusedLoc>(loc))
    for (Location inner : fused.getLocations())
      if (auto name = nameFromLoc(inner))
        return name;
  return std::nullopt;
}

namespace {
// Builds the circuit of one block in steps that depend on each other: classifyArguments, then
// visitOps, then collectYield or finishDesign. The finished port list is grouped by kind, as
// clocks, inputs, symbolic values and registers. Later steps find ports by position, so a change
// to this order must be made in every step.
struct Extractor {
  Block &block;
  CircuitForm form;
  CircuitError &error;
  Circuit circuit;

  Extractor(Block &block, CircuitForm form, CircuitError &error)
      : block(block), form(form), error(error) {
    circuit.block = &block;
    circuit.form = form;
  }

  // Fills the caller's error and returns failure, so that a check can report and leave in one
  // return statement.
  LogicalResult fail(Location loc, const Twine &message) {
    error.loc = loc;
    error.message = message.str();
    return failure();
  }
  LogicalResult unsupported(Operation *op) {
    return fail(op->getLoc(), "'" + op->getName().getStringRef() +
                                  "' is not supported by the checker");
  }

  // Bits of a supported value type (an array's element bits), 0 for any
  // other.
  static unsigned widthOf(Type type) {
    if (isa<seq::ClockType>(type))
      return 1;
    if (auto array = dyn_cast<hw::ArrayType>(type))
      return array.getElementWidth();
    if (auto intType = dyn_cast<IntegerType>(type))
      if (intType.isSignless() && intType.getWidth() > 0 &&
          intType.getWidth() <= kMaxWidth)
        return intType.getWidth();
    return 0;
  }
  // 0 stands for a type that is not an array, as ports of plain bit-vectors carry it.
  static unsigned indexWidthOf(Type type) {
    auto array = dyn_cast<hw::ArrayType>(type);
    return array ? array.getIndexWidth() : 0;
  }
  // Besides accepting or refusing the type, this records in the circuit that arrays occur, so
  // every array type that enters the circuit has to pass through here.
  LogicalResult checkType(Type type, Location loc) {
    if (isa<hw::ArrayType>(type)) {
      // The two-circuit problems compare outputs and read models as
      // bit-vectors only.
      if (form == CircuitForm::Function)
        return fail(loc, "arrays are not supported by the checker in "
                         "'verif.lec', 'verif.refines' and 'verif.bmc' init "
                         "and loop regions");
      circuit.hasArrays = true;
    }
    if (widthOf(type))
      return success();
    // An i0 gets the plain message, since it has no width the checker takes; only an integer that
    // is too wide is also told the limit.
    std::string text;
    llvm::raw_string_ostream os(text);
    os << "type '" << type << "' is not supported by the checker";
    if (auto intType = dyn_cast<IntegerType>(type);
        intType && intType.getWidth() > kMaxWidth)
      os << " (at most " << kMaxWidth << " bits)";
    return fail(loc, text);
  }

  // The port starts out as not hidden. A caller that knows better sets the flag on the port just
  // added, as visitOps does for registers.
  void addPort(Value value, PortKind kind, std::string name) {
    circuit.ports.push_back({value, kind, std::move(name),
                             widthOf(value.getType()), false,
                             indexWidthOf(value.getType())});
  }
  std::string argName(BlockArgument arg, StringRef fallback, unsigned index) {
    if (auto name = nameFromLoc(arg.getLoc()))
      return *name;
    return (fallback + Twine(index)).str();
  }

  // Turns block arguments into ports. In the BMC form the registers are the last arguments: with 5
  // arguments and 2 registers, firstReg is 3, arguments 0 to 2 are clocks or inputs, and 3 and 4
  // are registers.
  LogicalResult classifyArguments(unsigned numRegisters,
                                  ArrayAttr initialValues) {
    Operation *parent = block.getParentOp();
    unsigned numArgs = block.getNumArguments();
    for (BlockArgument arg : block.getArguments())
      if (failed(checkType(arg.getType(), parent->getLoc())))
        return failure();
    // Here a clock argument is an input like any other, so the ports follow the argument order
    // exactly and numClocks stays 0.
    if (form == CircuitForm::Function) {
      for (BlockArgument arg : block.getArguments())
        addPort(arg, PortKind::Input, argName(arg, "arg", arg.getArgNumber()));
      circuit.numInputs = numArgs;
      return success();
    }
    // A formal test takes no ports from block arguments; visitOps makes them from the symbolic
    // values and registers in its body.
    if (form == CircuitForm::Formal)
      return success();
    // Must come before the subtraction below, which is unsigned and would wrap around.
    if (numRegisters > numArgs)
      return fail(parent->getLoc(), "the problem has " + Twine(numRegisters) +
                                        " registers but its circuit only " +
                                        Twine(numArgs) + " arguments");
    unsigned firstReg = numArgs - numRegisters;
    // Two passes put clocks ahead of inputs while each group keeps its argument order. Arguments
    // (i8, clock, i4) become the ports clock, i8, i4, and their made-up names still use the
    // argument numbers: arg1, arg0, arg2.
    for (BlockArgument arg : block.getArguments().take_front(firstReg))
      if (isa<seq::ClockType>(arg.getType())) {
        addPort(arg, PortKind::Clock, argName(arg, "arg", arg.getArgNumber()));
        ++circuit.numClocks;
      }
    if (form == CircuitForm::Module && circuit.numClocks > 1)
      return fail(parent->getLoc(), "a design has one clock, this module has " +
                                        Twine(circuit.numClocks) +
                                        " clock arguments");
    for (BlockArgument arg : block.getArguments().take_front(firstReg))
      if (!isa<seq::ClockType>(arg.getType())) {
        addPort(arg, PortKind::Input, argName(arg, "arg", arg.getArgNumber()));
        ++circuit.numInputs;
      }
    // A module's registers are operations in its body, which visitOps collects; only the BMC form
    // passes them as arguments.
    if (form != CircuitForm::BMC)
      return success();
    // A missing array is accepted and leaves every register without an initial value. One that is
    // present needs exactly one entry per register, as it is indexed by register number below.
    if (initialValues && initialValues.size() != numRegisters)
      return fail(parent->getLoc(),
                  "the problem has " + Twine(numRegisters) + " registers but " +
                      Twine(initialValues.size()) + " initial values");
    for (unsigned i = 0; i < numRegisters; ++i) {
      BlockArgument arg = block.getArgument(firstReg + i);
      if (isa<seq::ClockType>(arg.getType()))
        return fail(parent->getLoc(), "register " + Twine(i) + " (argument " +
                                          Twine(arg.getArgNumber()) +
                                          ") is a clock");
      addPort(arg, PortKind::Register, argName(arg, "reg", i));
      Register reg;
      Attribute init = initialValues ? initialValues[i] : Attribute();
      // An integer fixes the initial value, while a unit attribute or no attribute leaves it
      // unset. Anything else is refused.
      if (auto intAttr = dyn_cast_or_null<IntegerAttr>(init)) {
        // A literal of another width has no one reading: truncating or
        // extending it would check another problem than the one written.
        // An array register's literal is every element's.
        Type literalType = arg.getType();
        if (auto array = dyn_cast<hw::ArrayType>(literalType))
          literalType = array.getElementType();
        if (intAttr.getType() != literalType) {
          std::string text;
          llvm::raw_string_ostream os(text);
          os << "initial value " << i << " (" << intAttr
             << ") does not have the type of register " << i << " ('"
             << arg.getType() << "')";
          return fail(parent->getLoc(), text);
        }
        reg.initial = intAttr.getValue();
      } else if (init && !isa<UnitAttr>(init)) {
        return fail(parent->getLoc(), "initial value " + Twine(i) +
                                          " is neither an integer nor unit");
      }
      // Entry i belongs to the i-th register port. Its next value is still empty and is filled in
      // by collectYield, once the body has been visited.
      circuit.registers.push_back(reg);
    }
    return success();
  }

  // Accepts a property that is a plain i1 or a constant of the property type. For any other, the
  // error names the operation that computes the property where there is one, because that is what
  // the checker cannot handle.
  LogicalResult addStatement(Operation *op, StatementKind kind, Edge edge,
                             Value property, Value enable, Value clock,
                             std::optional<StringRef> label) {
    // The property is assumed to be a value at first. For a boolean constant the value is emptied
    // and constantProperty holds the result, so a null property means that the constant counts.
    Statement statement{op,     kind,  edge,  property, true,
                        enable, clock, false, ""};
    if (auto constant = property.getDefiningOp<ltl::BooleanConstantOp>()) {
      statement.property = {};
      statement.constantProperty = constant.getValue();
    } else if (!property.getType().isInteger(1)) {
      if (Operation *def = property.getDefiningOp())
        return unsupported(def);
      return fail(op->getLoc(), "temporal properties are not supported by "
                                "the checker");
    }
    // Only an absent label is replaced by the location; one that is present but empty is kept as
    // it is.
    statement.label = label ? label->str() : formatLocation(op->getLoc());
    statement.hidden = op->hasAttr(kHiddenAttrName);
    circuit.statements.push_back(std::move(statement));
    return success();
  }

  // Success with `handled` false means that the operation is no statement and the caller should
  // try its other cases. The caller must test for failure first, as `handled` is true then too.
  LogicalResult visitStatement(Operation *op, bool &handled) {
    handled = true;
    auto edgeOf = [](verif::ClockEdge edge) {
      switch (edge) {
      case verif::ClockEdge::PosEdge:
        return Edge::Pos;
      case verif::ClockEdge::NegEdge:
        return Edge::Neg;
      case verif::ClockEdge::BothEdges:
        return Edge::Both;
      }
      return Edge::Both;
    };
    // Statements without a clock get the Immediate edge and a null clock; finishDesign relies on
    // the null to keep them off the design clock.
    return TypeSwitch<Operation *, LogicalResult>(op)
        .Case([&](verif::AssertOp s) {
          return addStatement(op, StatementKind::Assert, Edge::Immediate,
                              s.getProperty(), s.getEnable(), {}, s.getLabel());
        })
        .Case([&](verif::AssumeOp s) {
          return addStatement(op, StatementKind::Assume, Edge::Immediate,
                              s.getProperty(), s.getEnable(), {}, s.getLabel());
        })
        .Case([&](verif::CoverOp s) {
          return addStatement(op, StatementKind::Cover, Edge::Immediate,
                              s.getProperty(), s.getEnable(), {}, s.getLabel());
        })
        .Case([&](verif::ClockedAssertOp s) {
          return addStatement(op, StatementKind::Assert, edgeOf(s.getEdge()),
                              s.getProperty(), s.getEnable(), s.getClock(),
                              s.getLabel());
        })
        .Case([&](verif::ClockedAssumeOp s) {
          return addStatement(op, StatementKind::Assume, edgeOf(s.getEdge()),
                              s.getProperty(), s.getEnable(), s.getClock(),
                              s.getLabel());
        })
        .Case([&](verif::ClockedCoverOp s) {
          return addStatement(op, StatementKind::Cover, edgeOf(s.getEdge()),
                              s.getProperty(), s.getEnable(), s.getClock(),
                              s.getLabel());
        })
        .Default([&](Operation *) {
          handled = false;
          return success();
        });
  }

  // A list of what may enter the value order; visitOps refuses an operation that is neither here
  // nor handled earlier. Operations that only convert or invert clocks count as values too.
  static bool isCombinational(Operation *op) {
    if (isa<hw::ConstantOp, seq::ConstClockOp, seq::ToClockOp, seq::FromClockOp,
            seq::ClockInverterOp, ltl::BooleanConstantOp>(op))
      return true;
    // A cast is let through only as a plain wire: one operand, one result and the same type on
    // both sides. A cast from i8 to i8 passes, one from i8 to index does not.
    if (auto cast = dyn_cast<UnrealizedConversionCastOp>(op))
      return cast.getNumOperands() == 1 && cast.getNumResults() == 1 &&
             cast.getOperand(0).getType() == cast.getResult(0).getType();
    return isa<arith::ConstantOp, arith::AddIOp, arith::SubIOp, arith::MulIOp,
               arith::DivUIOp, arith::DivSIOp, arith::RemUIOp, arith::RemSIOp,
               arith::AndIOp, arith::OrIOp, arith::XOrIOp, arith::ShLIOp,
               arith::ShRUIOp, arith::ShRSIOp, arith::CmpIOp, arith::SelectOp,
               arith::ExtUIOp, arith::ExtSIOp, arith::TruncIOp, hw::ArrayReadOp,
               hw::ArrayWriteOp, hw::ArrayBroadcastOp, hw::ArrayEqOp>(op);
  }

  // Sorts the block's operations into statements, registers, symbolic values and combinational
  // values in one pass. Ports are added only after the loop, because their order goes by kind and
  // the block may mix the kinds freely.
  LogicalResult visitOps() {
    // In the other two forms registers and symbolic values match no case below and are refused as
    // unsupported. The same happens to statements in the Function form.
    bool sequential =
        form == CircuitForm::Formal || form == CircuitForm::Module;
    bool statements = form != CircuitForm::Function;
    SmallVector<Operation *> values;
    for (Operation &op : block) {
      // The closing yield of the BMC and Function forms is left to collectYield. A terminator in
      // the other forms gets no such exemption.
      if (op.hasTrait<OpTrait::IsTerminator>() && form != CircuitForm::Formal &&
          form != CircuitForm::Module && &op == &block.back())
        continue;
      bool handled = false;
      if (statements) {
        if (failed(visitStatement(&op, handled)))
          return failure();
        if (handled)
          continue;
      }
      // A register is kept out of `values`: its result becomes a port, which is where the search
      // for combinational loops stops.
      if (auto reg = dyn_cast<seq::CompRegOp>(&op); reg && sequential) {
        if (failed(checkType(reg.getType(), reg.getLoc())))
          return failure();
        registerOps.push_back(reg);
        continue;
      }
      if (auto symbolic = dyn_cast<verif::SymbolicValueOp>(&op);
          symbolic && sequential) {
        if (failed(checkType(symbolic.getType(), symbolic.getLoc())))
          return failure();
        std::string name;
        if (auto attr = symbolic.getName())
          name = attr->str();
        else if (auto locName = nameFromLoc(symbolic.getLoc()))
          name = *locName;
        // The design clock of a formal test is a clock like a module's
        // argument; the checker's fresh values are inputs.
        bool isClock = isa<seq::ClockType>(symbolic.getType());
        bool fresh = symbolic->hasAttr(kFreshAttrName);
        // The clock type decides before the fresh mark does, so a fresh value of clock type still
        // lands among the clocks.
        SmallVector<Port> &group = isClock ? clockPorts
                                   : fresh ? freshPorts
                                           : symbolicPorts;
        // The number is the size of the value's own group, named members included: an unnamed
        // symbolic value after two named ones is called "sym2".
        if (name.empty())
          name = (isClock ? "clk"
                  : fresh ? "in"
                          : "sym") +
                 std::to_string(group.size());
        group.push_back({symbolic.getResult(),
                         isClock ? PortKind::Clock
                         : fresh ? PortKind::Input
                                 : PortKind::Symbolic,
                         std::move(name), widthOf(symbolic.getType()),
                         symbolic->hasAttr(kHiddenAttrName),
                         indexWidthOf(symbolic.getType())});
        continue;
      }
      if (!isCombinational(&op))
        return unsupported(&op);
      // Results of the property type have no width and would fail checkType, so they are exempt
      // here; addStatement deals with them.
      for (Type type : op.getResultTypes())
        if (!isa<ltl::PropertyType>(type) &&
            failed(checkType(type, op.getLoc())))
          return failure();
      values.push_back(&op);
    }
    // SmallVector's insert moves the tail onto itself for an empty range.
    if (!clockPorts.empty())
      circuit.ports.insert(circuit.ports.begin(), clockPorts.begin(),
                           clockPorts.end());
    circuit.numClocks += clockPorts.size();
    // The position counts the clocks just added but not yet the fresh inputs, so the counters must
    // be updated in this order. With 1 clock and 2 argument inputs, the fresh ones start at index
    // 3. In the BMC form, whose register ports already exist, all three lists are empty and
    // nothing shifts.
    if (!freshPorts.empty())
      circuit.ports.insert(circuit.ports.begin() + circuit.numClocks +
                               circuit.numInputs,
                           freshPorts.begin(), freshPorts.end());
    circuit.numInputs += freshPorts.size();
    circuit.ports.append(symbolicPorts.begin(), symbolicPorts.end());
    circuit.numSymbolics += symbolicPorts.size();
    // Registers come last, and `registerOps`, the register ports and `circuit.registers` share one
    // order.
    for (auto [i, reg] : llvm::enumerate(registerOps)) {
      std::string name =
          nameFromLoc(reg.getLoc()).value_or("reg" + std::to_string(i));
      addPort(reg.getResult(), PortKind::Register, std::move(name));
      circuit.ports.back().hidden = reg->hasAttr(kHiddenAttrName);
      // Unlike in the BMC form, the next value is known at once: it is the operation's input.
      Register state{reg.getInput(), std::nullopt};
      if (auto initial = reg.getInitialAttr())
        state.initial = initial.getValue();
      circuit.registers.push_back(state);
    }
    return sortValues(values);
  }

  // Orders the value operations so that each follows what it reads, and
  // finds combinational loops: a cycle here does not pass through a
  // register, whose result is a port.
  LogicalResult sortValues(ArrayRef<Operation *> values) {
    // Active marks an operation on the current stack, whose operands are still being followed;
    // Done marks one already placed in the order.
    enum : uint8_t { Unvisited, Active, Done };
    // Only the operations to be sorted are in the map. Whatever else defines an operand, such as a
    // register or a symbolic value, is not found and counts as available from the start.
    llvm::DenseMap<Operation *, uint8_t> state;
    for (Operation *op : values)
      state[op] = Unvisited;
    circuit.order.reserve(values.size());
    SmallVector<std::pair<Operation *, unsigned>> stack;
    for (Operation *root : values) {
      if (state[root] != Unvisited)
        continue;
      stack.push_back({root, 0});
      state[root] = Active;
      while (!stack.empty()) {
        // These refer into the stack, so a push may leave them dangling. That is why `next` is
        // advanced before the push and the loop starts over right after it.
        auto &[op, next] = stack.back();
        if (next < op->getNumOperands()) {
          Operation *def = op->getOperand(next++).getDefiningOp();
          auto it = def ? state.find(def) : state.end();
          if (it == state.end() || it->second == Done)
            continue;
          // Meeting an active operation again closes a cycle. If a reads b and b reads a, the walk
          // goes from a to b, finds a still active and reports the loop at a.
          if (it->second == Active)
            return fail(def->getLoc(), "combinational loop through '" +
                                           def->getName().getStringRef() + "'");
          it->second = Active;
          stack.push_back({def, 0});
          continue;
        }
        // All operands are placed by now, so appending here puts each operation after what it
        // reads. If an add reads a mul that stands later in the block, the order is mul, add.
        state[op] = Done;
        circuit.order.push_back(op);
        stack.pop_back();
      }
    }
    return success();
  }

  // Registers on other clocks than the design clock have been rewritten
  // onto it (lowerClockSources); statements keep their clocks, and those on
  // the design clock are checked at every cycle.
  LogicalResult finishDesign() {
    // The same error object is handed on, so nothing is added to it on failure. Success may still
    // bring a null clock, which is accepted as long as there are no registers.
    FailureOr<Value> designClock = findDesignClock(block, form, error);
    if (failed(designClock))
      return failure();
    circuit.designClock = *designClock;
    for (seq::CompRegOp reg : registerOps)
      if (!circuit.designClock ||
          findClockRoot(reg.getClk()).value != circuit.designClock)
        return fail(reg.getLoc(),
                    "internal error: the register is not on the design clock");
    // Statements without a clock, or on another one, keep the flag false, as do all of them when
    // there is no design clock.
    if (circuit.designClock)
      for (Statement &statement : circuit.statements)
        statement.onDesignClock =
            statement.clock &&
            findClockRoot(statement.clock).value == circuit.designClock;
    return success();
  }

  // Reads the yield's operands as the outputs followed by one next value per register: 5 operands
  // with 2 registers give outputs 0 to 2 and next values 3 and 4.
  LogicalResult collectYield(unsigned numRegisters) {
    Operation *terminator = block.empty() ? nullptr : &block.back();
    auto yield = dyn_cast_or_null<verif::YieldOp>(terminator);
    if (!yield)
      return fail(block.getParentOp()->getLoc(),
                  "the circuit does not end in 'verif.yield'");
    // Keeps the unsigned subtraction below from wrapping around.
    if (yield.getNumOperands() < numRegisters)
      return fail(yield.getLoc(),
                  "the circuit yields " + Twine(yield.getNumOperands()) +
                      " values for " + Twine(numRegisters) + " registers");
    unsigned numOutputs = yield.getNumOperands() - numRegisters;
    for (Value value : yield.getOperands().take_front(numOutputs)) {
      if (failed(checkType(value.getType(), yield.getLoc())))
        return failure();
      circuit.outputs.push_back(value);
    }
    unsigned firstRegPort = circuit.firstRegisterPort();
    for (unsigned i = 0; i < numRegisters; ++i) {
      Value next = yield.getOperand(numOutputs + i);
      Type regType = circuit.ports[firstRegPort + i].value.getType();
      // The register's type passed checkType as an argument, so requiring the same type here also
      // covers the next value.
      if (next.getType() != regType) {
        std::string text;
        llvm::raw_string_ostream os(text);
        os << "the next value of register " << i << " has type '"
           << next.getType() << "', the register '" << regType << "'";
        return fail(yield.getLoc(), text);
      }
      circuit.registers[i].next = next;
    }
    return success();
  }
  // Filled by visitOps in block order and read again by finishDesign, which needs the clock
  // operands.
  llvm::SmallVector<seq::CompRegOp> registerOps;
  // Held apart until the whole block has been seen, then merged into the circuit's ports by kind.
  llvm::SmallVector<Port> clockPorts, freshPorts, symbolicPorts;
};
} // namespace

// The first problem found ends the extraction: `error` then says what and where, and the partly
// built circuit is dropped.
FailureOr<Circuit> tosmt::extractCircuit(Block &block, CircuitForm form,
                                         CircuitError &error,
                                         unsigned numRegisters,
                                         ArrayAttr initialValues) {
  Extractor extractor(block, form, error);
  if (failed(extractor.classifyArguments(numRegisters, initialValues)) ||
      failed(extractor.visitOps()))
    return failure();
  if (form == CircuitForm::BMC || form == CircuitForm::Function) {
    // A Function circuit has no registers, so it passes 0 whatever the caller gave, and every
    // yielded value is an output.
    if (failed(extractor.collectYield(form == CircuitForm::BMC ? numRegisters
                                                               : 0)))
      return failure();
  } else if (failed(extractor.finishDesign())) {
    return failure();
  }
  // The circuit is a member and not a local variable, so without the explicit move it would be
  // copied.
  return std::move(extractor.circuit);
}
