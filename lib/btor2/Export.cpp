//===- Export.cpp - A design as BTOR2 -------------------------------------===//
//
// Every operation of the design becomes one BTOR2 line (or none: constants
// are written where they are first needed, identity casts stand for their
// operand), so that importing the text makes the same operations in the same
// order. Lines are written in the order of the design's operations, each
// after its operands; registers are declared where they stand and their
// next values bound after the last line, as the import expects.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/IR/Matchers.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/TypeSwitch.h"
#include "llvm/Support/raw_ostream.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::btor2;
using arith::CmpIPredicate;

namespace {

// The outermost name wins: a NameLoc answers without a look at its child, and a fused location
// gives the first name that a depth-first search meets. Other kinds of location, such as a plain
// file position, give none.
std::optional<std::string> nameFromLoc(Location loc) {
  if (auto nameLoc = dyn_cast<NameLoc>(loc))
    return nameLoc.getName().str();
  if (auto fused = dyn_cast<FusedLoc>(loc))
    for (Location inner : fused.getLocations())
      if (auto name = nameFromLoc(inner))
        return name;
  return std::nullopt;
}

/// A symbol is one token of a line: blanks and the comment sign become '_'.
std::string symbolText(StringRef name) {
  // "data in;1" becomes `data_in_1`. Left as it is, the blank would end the symbol early and the
  // ';' would turn the rest of the line into a comment.
  std::string out;
  for (char c : name)
    out += llvm::isSpace(c) || c == ';' ? '_' : c;
  return out;
}

// Width decides: `true` is all ones for an `i1`, so `xori %x, true` counts as a negation there,
// while an `i8` 1 does not. A constant whose attribute is not a single integer gives false.
bool isAllOnesConstant(Value v) {
  if (auto c = v.getDefiningOp<hw::ConstantOp>())
    return c.getValue().isAllOnes();
  if (auto c = v.getDefiningOp<arith::ConstantOp>())
    if (auto attr = dyn_cast<IntegerAttr>(c.getValue()))
      return attr.getValue().isAllOnes();
  return false;
}

/// `xori %x, ones`: what a BTOR2 `not` imports as.
bool isNegation(Operation *op) {
  // A null `op` is allowed and gives false. All ones on the left stays an ordinary `xor`, because
  // valueId() and emitValueOp() leave out operand 1 by its position.
  auto xorOp = dyn_cast_or_null<arith::XOrIOp>(op);
  return xorOp && isAllOnesConstant(xorOp.getRhs());
}

// Signed and unsigned orders each have their own word, so a comparison keeps its operands in place
// and needs no swap or extra `not`.
const char *predicateWord(CmpIPredicate predicate) {
  switch (predicate) {
  case CmpIPredicate::eq:
    return "eq";
  case CmpIPredicate::ne:
    return "neq";
  case CmpIPredicate::ult:
    return "ult";
  case CmpIPredicate::ule:
    return "ulte";
  case CmpIPredicate::ugt:
    return "ugt";
  case CmpIPredicate::uge:
    return "ugte";
  case CmpIPredicate::slt:
    return "slt";
  case CmpIPredicate::sle:
    return "slte";
  case CmpIPredicate::sgt:
    return "sgt";
  case CmpIPredicate::sge:
    return "sgte";
  }
  return "eq";
}

// Writes one design into `text`. run() declares the inputs, sends each operation of the body
// through emit(), then binds the registers' next values. Values are written on demand by
// valueId(), which records each one in `ids`; a later use finds the number there instead of
// writing a second line. Sorts and constants are shared through their own maps in the same way.
// After a failure `text` may hold a partial model, so it is of use only when run() succeeds.
class Exporter {
public:
  Exporter(hw::HWModuleOp design, const ExportOptions &options)
      : design(design), options(options), os(text) {}

  LogicalResult run();
  std::string text;

private:
  hw::HWModuleOp design;
  // Held by reference: the options must outlive the exporter.
  const ExportOptions &options;
  llvm::raw_string_ostream os;
  // Sorts, constants, values and statements all draw from this one counter. It is raised before
  // use, so ids start at 1 and a 0 from a map lookup means that no line was written.
  uint64_t lastId = 0;
  // Null until declareInputs() meets a clock argument. It gets no entry in `ids`, since a BTOR2
  // step is the clock itself.
  Value clock;
  DenseMap<Type, uint64_t> sorts;
  DenseMap<Value, uint64_t> ids;
  // The key is width and value together: an `i4` 1 and an `i8` 1 are two lines, while two `i8`
  // ones share a line.
  DenseMap<APInt, uint64_t> constants;
  // In the order of their `state` lines, which is also the order of the `next` lines.
  SmallVector<seq::CompRegOp> registers;
  // The operations now on valueId()'s stack; meeting one of them again as an operand means a
  // cycle.
  DenseSet<Operation *> active;

  std::string nameOf(Value v) {
    // The caller's name comes first; an empty answer falls back to the name in the value's
    // location.
    if (options.valueName)
      if (std::string name = options.valueName(v); !name.empty())
        return name;
    Location loc = isa<BlockArgument>(v) ? cast<BlockArgument>(v).getLoc()
                                         : v.getDefiningOp()->getLoc();
    return nameFromLoc(loc).value_or("");
  }
  void symbol(StringRef name) {
    if (!name.empty())
      os << " " << symbolText(name);
  }

  /// The type of `v` when BTOR2 has a sort for it: a signless integer, or
  /// an array of them.
  FailureOr<Type> typeOf(Value v, Operation *user) {
    // Signed and unsigned integer types, `index` and clocks are turned down here. With no `user`,
    // as for an argument, the error is put on the design.
    Type type = v.getType();
    if (type.isSignlessInteger() || isa<hw::ArrayType>(type))
      return type;
    (user ? user : design.getOperation())->emitError("values of type ")
        << type << " have no BTOR2 form";
    return failure();
  }
  // An array's index and element sorts are written before its own id is drawn, so that it refers
  // back to lines that exist. With 4-bit indices and 8-bit elements, on an empty map: `1 sort
  // bitvec 4`, `2 sort bitvec 8`, `3 sort array 1 2`.
  uint64_t sort(Type type) {
    if (auto it = sorts.find(type); it != sorts.end())
      return it->second;
    uint64_t id;
    if (auto array = dyn_cast<hw::ArrayType>(type)) {
      uint64_t index = sort(array.getIndexType());
      uint64_t element = sort(array.getElementType());
      id = ++lastId;
      os << id << " sort array " << index << " " << element << "\n";
    } else {
      id = ++lastId;
      os << id << " sort bitvec " << type.getIntOrFloatBitWidth() << "\n";
    }
    sorts[type] = id;
    return id;
  }
  uint64_t sort(unsigned width) {
    return sort(IntegerType::get(design.getContext(), width));
  }
  /// Starts a line `ID OP SORT`, returning the id.
  uint64_t line(StringRef op, Type type) {
    // The sort comes first because it may write a line of its own and take an id. The line is left
    // open: the caller adds operands, symbol and newline, and must not write another line before
    // that.
    uint64_t sortId = sort(type);
    uint64_t id = ++lastId;
    os << id << " " << op << " " << sortId;
    return id;
  }
  uint64_t line(StringRef op, unsigned width) {
    uint64_t sortId = sort(width);
    uint64_t id = ++lastId;
    os << id << " " << op << " " << sortId;
    return id;
  }
  uint64_t constant(const APInt &value) {
    // The slot is reserved with 0 and filled at the end. Holding `it` across the call to sort()
    // works because sort() adds nothing to `constants`.
    auto [it, inserted] = constants.try_emplace(value, 0);
    if (!inserted)
      return it->second;
    // The tests run in order, so an `i1` 1 is `one` and not `ones`. For `i8`, 255 is `ones` and
    // 200 is `constd` with the unsigned decimal 200.
    unsigned width = value.getBitWidth();
    uint64_t sortId = sort(width);
    uint64_t id = ++lastId;
    os << id;
    if (value.isZero())
      os << " zero " << sortId;
    else if (value.isOne())
      os << " one " << sortId;
    else if (value.isAllOnes())
      os << " ones " << sortId;
    else
      os << " constd " << sortId << " " << llvm::toString(value, 10, false);
    os << "\n";
    it->second = id;
    return id;
  }

  LogicalResult declareInputs();
  LogicalResult declareRegister(seq::CompRegOp reg);
  FailureOr<uint64_t> valueId(Value v, Operation *user);
  LogicalResult emit(Operation *op);
  LogicalResult emitValueOp(Operation *op);
  LogicalResult emitStatement(Operation *op);
  bool isAbsorbed(Operation *op);
  LogicalResult checkClock(Operation *op, Value stmtClock);
};

} // namespace

LogicalResult Exporter::declareInputs() {
  Block &body = design.getBody().front();
  for (BlockArgument arg : body.getArguments()) {
    if (isa<seq::ClockType>(arg.getType())) {
      // A second clock is an error even if nothing uses it, for one step of the model cannot stand
      // for two clocks.
      if (clock)
        return design.emitError("a design has one clock; argument ")
               << arg.getArgNumber() << " is a second";
      clock = arg;
      continue;
    }
    FailureOr<Type> type = typeOf(arg, nullptr);
    if (failed(type))
      return failure();
    uint64_t id = line("input", *type);
    symbol(nameOf(arg));
    os << "\n";
    ids[arg] = id;
  }
  return success();
}

LogicalResult Exporter::declareRegister(seq::CompRegOp reg) {
  // The clock operand must be the argument itself: conversions and inverters are not looked
  // through here as checkClock() does. The null test covers a design without a clock argument.
  if (reg.getClk() != clock || !clock)
    return reg.emitError("the register is not on the design clock, which "
                         "BTOR2 cannot say");
  FailureOr<Type> type = typeOf(reg.getResult(), reg);
  if (failed(type))
    return failure();
  // The register's input is not visited here. That lets a counter that feeds itself through an
  // adder be written: the adder finds the state's id, and run() binds the next value later.
  uint64_t id = line("state", *type);
  symbol(nameOf(reg.getResult()));
  os << "\n";
  ids[reg.getResult()] = id;
  if (auto initial = reg.getInitialAttr()) {
    // An array's literal is every element's value.
    auto array = dyn_cast<hw::ArrayType>(*type);
    // The literal is brought to the width of the element, or of the integer itself, so that
    // constant() writes it with the matching sort whatever the attribute's own width.
    unsigned width =
        array ? array.getElementWidth() : type->getIntOrFloatBitWidth();
    uint64_t value = constant(initial.getValue().zextOrTrunc(width));
    // The `state` line has already written this sort, so sort() just looks it up. A new sort line
    // here would land in the middle of the `init` line.
    os << ++lastId << " init " << sort(*type) << " " << id << " " << value
       << "\n";
  }
  registers.push_back(reg);
  return success();
}

// The id of a value, writing the lines it needs first. Operations are
// walked with an explicit stack: designs chain thousands deep.
FailureOr<uint64_t> Exporter::valueId(Value v, Operation *user) {
  auto known = [&](Value value) -> std::optional<uint64_t> {
    if (auto it = ids.find(value); it != ids.end())
      return it->second;
    return std::nullopt;
  };
  if (auto id = known(v))
    return *id;
  Operation *root = v.getDefiningOp();
  // An argument without an id, such as the clock used as data, has no operation to write it from.
  if (!root)
    return user->emitError("the value is not an argument of the design");
  // Each turn looks at the top operation: it is written and popped if its operands have ids,
  // otherwise the first missing operand is pushed and the operation is looked at again later. For
  // `add(b, c)` this writes b, then c, then the sum.
  SmallVector<Operation *> stack = {root};
  active.insert(root);
  auto finish = [&](Operation *op) {
    active.erase(op);
    stack.pop_back();
  };
  while (!stack.empty()) {
    Operation *op = stack.back();
    if (llvm::all_of(op->getResults(),
                     [&](Value r) { return ids.count(r) != 0; })) {
      finish(op);
      continue;
    }
    // Registers end the walk: they are declared without their input, so feedback through one is
    // not taken for a loop.
    if (auto reg = dyn_cast<seq::CompRegOp>(op)) {
      if (failed(declareRegister(reg)))
        return failure();
      finish(op);
      continue;
    }
    if (auto c = dyn_cast<hw::ConstantOp>(op)) {
      ids[c.getResult()] = constant(c.getValue());
      finish(op);
      continue;
    }
    if (auto c = dyn_cast<arith::ConstantOp>(op)) {
      auto attr = dyn_cast<IntegerAttr>(c.getValue());
      if (!attr)
        return op->emitError("the constant has no BTOR2 form");
      ids[c.getResult()] = constant(attr.getValue());
      finish(op);
      continue;
    }
    // Operands first. A `not` takes its all-ones operand as given.
    Operation *pending = nullptr;
    for (auto [i, operand] : llvm::enumerate(op->getOperands())) {
      // Operand 1 is the all-ones constant, which `not` does not name. Walking it would write an
      // unneeded constant line and shift the ids after it.
      if (isNegation(op) && i == 1)
        break;
      if (ids.count(operand))
        continue;
      Operation *def = operand.getDefiningOp();
      if (!def)
        return op->emitError("operand ")
               << i << " is not an argument of the design";
      pending = def;
      break;
    }
    if (pending) {
      // If `a` reads `b` and `b` reads `a`, the walk from `a` pushes `b`, then finds `a` still
      // active and stops with an error instead of growing the stack forever.
      if (!active.insert(pending).second)
        return pending->emitError("combinational loop through '")
               << pending->getName() << "'";
      stack.push_back(pending);
      continue;
    }
    if (failed(emitValueOp(op)))
      return failure();
    finish(op);
  }
  return ids.lookup(v);
}

LogicalResult Exporter::emitValueOp(Operation *op) {
  Value result = op->getNumResults() == 1 ? op->getResult(0) : Value();
  if (!result)
    return op->emitError("'") << op->getName() << "' has no BTOR2 form";
  FailureOr<Type> resultType = typeOf(result, op);
  if (failed(resultType))
    return failure();
  // Relies on valueId() having written the operands first; a missing one would read as 0. The one
  // operand allowed to be missing is a negation's all-ones constant, which is not asked for.
  auto arg = [&](unsigned i) { return ids.lookup(op->getOperand(i)); };
  auto binary = [&](StringRef word) {
    uint64_t id = line(word, *resultType);
    os << " " << arg(0) << " " << arg(1);
    return id;
  };
  uint64_t id = 0;
  // The cases are lambdas and cannot return from this method, so they clear this flag and the
  // error is raised after the switch.
  bool handled = true;
  TypeSwitch<Operation *>(op)
      .Case([&](UnrealizedConversionCastOp cast) {
        // A cast that changes the type, or joins several values, is no alias of one node.
        if (cast.getNumOperands() != 1 ||
            cast.getOperand(0).getType() != result.getType()) {
          handled = false;
          return;
        }
        // The result shares its operand's id. A named cast also writes an `output` line, whose id
        // is not recorded because no value refers to it.
        id = arg(0);
        if (std::string name = nameOf(result); !name.empty()) {
          os << ++lastId << " output " << id;
          symbol(name);
          os << "\n";
        }
      })
      .Case([&](arith::XOrIOp x) {
        if (isNegation(x)) {
          id = line("not", *resultType);
          os << " " << arg(0);
        } else {
          id = binary("xor");
        }
      })
      .Case([&](arith::AddIOp) { id = binary("add"); })
      .Case([&](arith::SubIOp) { id = binary("sub"); })
      .Case([&](arith::MulIOp) { id = binary("mul"); })
      .Case([&](arith::DivUIOp) { id = binary("udiv"); })
      .Case([&](arith::DivSIOp) { id = binary("sdiv"); })
      .Case([&](arith::RemUIOp) { id = binary("urem"); })
      .Case([&](arith::RemSIOp) { id = binary("srem"); })
      .Case([&](arith::AndIOp) { id = binary("and"); })
      .Case([&](arith::OrIOp) { id = binary("or"); })
      .Case([&](arith::ShLIOp) { id = binary("sll"); })
      .Case([&](arith::ShRUIOp) { id = binary("srl"); })
      .Case([&](arith::ShRSIOp) { id = binary("sra"); })
      .Case([&](arith::CmpIOp c) {
        id = line(predicateWord(c.getPredicate()), 1);
        os << " " << arg(0) << " " << arg(1);
      })
      .Case([&](arith::SelectOp) {
        id = line("ite", *resultType);
        os << " " << arg(0) << " " << arg(1) << " " << arg(2);
      })
      .Case<arith::ExtUIOp, arith::ExtSIOp>([&](Operation *ext) {
        unsigned width = resultType->getIntOrFloatBitWidth();
        unsigned from =
            cast<IntegerType>(ext->getOperand(0).getType()).getWidth();
        id = line(isa<arith::ExtUIOp>(ext) ? "uext" : "sext", width);
        // The last number is how many bits are added, not the new width: `i8` to `i32` gives 24.
        os << " " << arg(0) << " " << width - from;
      })
      .Case([&](arith::TruncIOp) {
        unsigned width = resultType->getIntOrFloatBitWidth();
        id = line("slice", width);
        // Truncation keeps the low bits: from `i32` to `i8` the slice is `7 0`.
        os << " " << arg(0) << " " << width - 1 << " 0";
      })
      .Case([&](hw::ArrayReadOp) { id = binary("read"); })
      .Case([&](hw::ArrayWriteOp) {
        id = line("write", *resultType);
        os << " " << arg(0) << " " << arg(1) << " " << arg(2);
      })
      .Case([&](hw::ArrayEqOp) { id = binary("eq"); })
      .Case([&](hw::ArrayBroadcastOp broadcast) {
        // BTOR2 has no array constants: a state that starts with every
        // element at the value and keeps it is one.
        APInt value;
        if (!matchPattern(broadcast.getValue(), m_ConstantInt(&value))) {
          handled = false;
          return;
        }
        // Asked for before the state line is opened, because constant() may write lines. When the
        // walk has already written this element, the same id comes back.
        uint64_t element = constant(value);
        id = line("state", *resultType);
        symbol(nameOf(result));
        os << "\n";
        uint64_t sortId = sort(*resultType);
        os << ++lastId << " init " << sortId << " " << id << " " << element
           << "\n";
        // The state is its own next value, so it holds its initial contents at every step.
        os << ++lastId << " next " << sortId << " " << id << " " << id << "\n";
      })
      .Default([&](Operation *) { handled = false; });
  if (!handled) {
    if (isa<hw::ArrayBroadcastOp>(op))
      return op->emitError("an array of one value that is not a constant "
                           "has no BTOR2 form");
    return op->emitError("'") << op->getName() << "' has no BTOR2 form";
  }
  // These two have finished their own lines, or wrote none; a symbol and newline here would stand
  // alone in the text.
  if (!isa<UnrealizedConversionCastOp, hw::ArrayBroadcastOp>(op)) {
    symbol(nameOf(result));
    os << "\n";
  }
  ids[result] = id;
  return success();
}

// A negation that only this assertion reads, just before it, is the bad
// property the import made it from: it is written as that property.
bool Exporter::isAbsorbed(Operation *op) {
  // With a second reader the `not` would still need a line. emit() skips the negation and
  // emitStatement() uses its operand by this same test, so the two cannot disagree.
  if (!isNegation(op) || !op->getResult(0).hasOneUse())
    return false;
  auto assertOp = dyn_cast_or_null<verif::AssertOp>(op->getNextNode());
  return assertOp && assertOp.getProperty() == op->getResult(0) &&
         !assertOp.getEnable();
}

// Statements are checked at every cycle when their clock is the design's,
// through conversions and inversions.
LogicalResult Exporter::checkClock(Operation *op, Value stmtClock) {
  Value root = stmtClock;
  while (true) {
    // A block argument has no defining operation, which ends the loop; the `_or_null` casts let
    // that null through.
    Operation *def = root.getDefiningOp();
    if (auto from = dyn_cast_or_null<seq::FromClockOp>(def))
      root = from.getInput();
    else if (auto inv = dyn_cast_or_null<seq::ClockInverterOp>(def))
      root = inv.getInput();
    else if (auto to = dyn_cast_or_null<seq::ToClockOp>(def))
      root = to.getInput();
    else
      break;
  }
  // Without a clock argument every clocked statement fails here, and so does one on a constant
  // clock.
  if (!clock || root != clock)
    return op->emitError("the statement is not on the design clock, which "
                         "BTOR2 cannot say");
  return success();
}

LogicalResult Exporter::emitStatement(Operation *op) {
  Value property, enable;
  bool isAssert = isa<verif::AssertOp, verif::ClockedAssertOp>(op);
  std::optional<StringRef> label;
  if (auto s = dyn_cast<verif::AssertOp>(op)) {
    property = s.getProperty();
    enable = s.getEnable();
    label = s.getLabel();
  } else if (auto s = dyn_cast<verif::AssumeOp>(op)) {
    property = s.getProperty();
    enable = s.getEnable();
    label = s.getLabel();
  } else if (auto s = dyn_cast<verif::ClockedAssertOp>(op)) {
    if (failed(checkClock(op, s.getClock())))
      return failure();
    property = s.getProperty();
    enable = s.getEnable();
    label = s.getLabel();
  } else if (auto s = dyn_cast<verif::ClockedAssumeOp>(op)) {
    if (failed(checkClock(op, s.getClock())))
      return failure();
    property = s.getProperty();
    enable = s.getEnable();
    label = s.getLabel();
  } else {
    return op->emitError("covers have no BTOR2 form");
  }

  // The condition to write: the bad property of an assertion, the
  // constraint of an assumption. A bad property that negates a node is
  // written as its negative id, which the import reads back as the node.
  std::string condition;
  // Handled before the `i1` test below, since the literal is a property and not a value with an
  // id. `assert true` becomes `bad` of a zero, `assume true` a `constraint` on a one.
  if (auto literal = property.getDefiningOp<ltl::BooleanConstantOp>()) {
    bool holds = literal.getValue();
    condition = std::to_string(constant(APInt(1, isAssert ? !holds : holds)));
  } else {
    if (!property.getType().isInteger(1))
      return op->emitError("temporal properties have no BTOR2 form");
    Operation *def = property.getDefiningOp();
    // `%n = xori %p, true` followed by `assert %n` gives `bad p`, with no `not` line. An assertion
    // of a plain `%q` gives `bad -q`.
    if (isAssert && !enable && def && isAbsorbed(def)) {
      FailureOr<uint64_t> inner = valueId(def->getOperand(0), def);
      if (failed(inner))
        return failure();
      condition = std::to_string(*inner);
    } else {
      FailureOr<uint64_t> value = valueId(property, op);
      if (failed(value))
        return failure();
      condition = (isAssert ? "-" : "") + std::to_string(*value);
    }
  }
  if (enable) {
    // Any lines the enable needs are written now, before the combining line takes its id. They
    // cannot break up the condition, which is still just a string.
    FailureOr<uint64_t> on = valueId(enable, op);
    if (failed(on))
      return failure();
    // Assert: bad when enabled and violated; assume: holds unless disabled.
    uint64_t id = ++lastId;
    // For enable e and property q, an assertion gives `and e -q` and an assumption `implies e q`.
    // The enable's line or constant has already made the one-bit sort, so sort(1) writes nothing
    // here.
    os << id << (isAssert ? " and " : " implies ") << sort(1) << " " << *on
       << " " << condition << "\n";
    condition = std::to_string(id);
  }
  os << ++lastId << (isAssert ? " bad " : " constraint ") << condition;
  // The import sets this attribute when it had to change a label. Two properties both called `p`
  // get the labels `p` and `p_1`; the second is written as `p` again, so the next import makes the
  // same labels.
  if (auto written = op->getAttrOfType<StringAttr>(kSymbolAttr))
    symbol(written.getValue());
  else if (label)
    symbol(*label);
  os << "\n";
  return success();
}

LogicalResult Exporter::emit(Operation *op) {
  if (isa<verif::AssertOp, verif::AssumeOp, verif::CoverOp,
          verif::ClockedAssertOp, verif::ClockedAssumeOp,
          verif::ClockedCoverOp>(op))
    return emitStatement(op);
  // Constants are written where first needed; clock conversions only serve
  // statements' clocks; an absorbed negation goes with its assertion.
  if (isa<hw::ConstantOp, arith::ConstantOp, seq::FromClockOp, seq::ToClockOp,
          seq::ClockInverterOp, seq::ConstClockOp, ltl::BooleanConstantOp>(
          op) ||
      isAbsorbed(op))
    return success();
  // An earlier operation that reads the register may have had it declared already; declaring it
  // twice would give two states and two `next` lines.
  if (auto reg = dyn_cast<seq::CompRegOp>(op))
    return ids.count(reg.getResult()) ? success() : declareRegister(reg);
  if (op->getNumResults() != 1)
    return op->emitError("'") << op->getName() << "' has no BTOR2 form";
  // A value already written for an earlier reader returns at once. Operations without readers are
  // written too, so unused logic is kept.
  return failure(failed(valueId(op->getResult(0), op)));
}

LogicalResult Exporter::run() {
  // Must come first: it gives the arguments their ids and finds the clock that registers and
  // clocked statements are compared with.
  if (failed(declareInputs()))
    return failure();
  for (Operation &op : design.getBody().front())
    if (failed(emit(&op)))
      return failure();
  // The loop above has declared each register of the body, so valueId() adds none to `registers`
  // while it is iterated. A constant used here for the first time still gets its line, before the
  // `next` line is begun.
  for (seq::CompRegOp reg : registers) {
    FailureOr<uint64_t> next = valueId(reg.getInput(), reg);
    if (failed(next))
      return failure();
    os << ++lastId << " next " << sort(reg.getType()) << " "
       << ids[reg.getResult()] << " " << *next << "\n";
  }
  return success();
}

LogicalResult btor2::exportBTOR2(ModuleOp module, llvm::raw_ostream &os,
                                 const ExportOptions &options) {
  // Problems other than designs have no BTOR2 form.
  Operation *problem = nullptr;
  // The whole module is searched, so a problem is refused even when `options.module` names a
  // design beside it.
  module.walk([&](Operation *op) {
    if (isa<verif::BoundedModelCheckingOp, verif::LogicEquivalenceCheckingOp,
            verif::RefinementCheckingOp, verif::FormalOp>(op)) {
      problem = op;
      return WalkResult::interrupt();
    }
    return WalkResult::advance();
  });
  if (problem)
    return problem->emitError("'")
           << problem->getName()
           << "' has no BTOR2 form: BTOR2 holds one design";
  SmallVector<hw::HWModuleOp> designs;
  module.walk([&](hw::HWModuleOp design) {
    // With no name given every design is collected, so that a module with several is reported
    // below instead of one being picked silently.
    if (options.module.empty() || design.getSymName() == options.module)
      designs.push_back(design);
  });
  if (designs.empty())
    return module.emitError(options.module.empty()
                                ? "no 'hw.module' to write as BTOR2"
                                : "no 'hw.module' named '" + options.module +
                                      "'");
  if (designs.size() > 1)
    return designs[1].emitError("BTOR2 holds one design; this is the second "
                                "'hw.module'");
  Exporter exporter(designs.front(), options);
  if (failed(exporter.run()))
    return failure();
  // Copied out after success, so a failed export leaves the caller's stream untouched.
  os << exporter.text;
  return success();
}
