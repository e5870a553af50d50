//===- Import.cpp - A BTOR2 model as a design -----------------------------===//
//
// Each value line becomes the `arith` operation that means the same, or a
// short composition of them where `arith` has none (concat, slice,
// reductions, rotations, overflow flags, smod). The result is canonical, so
// that writing it out and reading it back gives the same text:
// - constants are made once per value, where they are first used;
// - the `not` of a negative id is made where it is used, once per use,
//   before anything else of the line that uses it;
// - a composition makes its operations in the order of a depth-first walk
//   of its operands, the order in which the export writes them;
// - next values are bound after the last line, in the order of the states.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"

#include "hw/HWOps.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/IR/Builders.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Support/Path.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::btor2;
using arith::CmpIPredicate;

namespace {

class DesignBuilder {
public:
  DesignBuilder(const Model &model, MLIRContext *context,
                const llvm::StringMap<std::string> &covers,
                const llvm::StringMap<std::string> &labels)
      : model(model), context(context), covers(covers), badLabels(labels),
        builder(context) {}

  OwningOpRef<ModuleOp> build(StringRef name, PortNames &names);

private:
  const Model &model;
  MLIRContext *context;
  const llvm::StringMap<std::string> &covers, &badLabels;
  OpBuilder builder;
  Block *body = nullptr;
  Value clock;
  /// Per node, its value once made.
  std::vector<Value> values;
  /// Per node, the node it is the same value as: itself, or for an
  /// extension by 0 bits or a slice of all bits the operand, so that a
  /// constant read through one is still made where it is used.
  std::vector<unsigned> same;
  DenseMap<APInt, Value> constants;
  /// Where the current line is.
  Location loc = UnknownLoc::get(context);
  /// Stand-ins for next values not yet bound, outside the design.
  Block scratch;
  DenseMap<Type, Value> placeholders;

  Location lineLoc(const Node &node) {
    return FileLineColLoc::get(context, model.fileName, node.line, node.column);
  }
  Type type(unsigned width) { return builder.getIntegerType(width); }
  /// The type of a node's value: an integer, or an array of them.
  Type typeOf(const Node &node) {
    if (!node.isArray())
      return type(node.width);
    return hw::ArrayType::get(context, type(node.indexWidth), type(node.width));
  }

  Value constant(const APInt &value) {
    auto [it, inserted] = constants.try_emplace(value, Value());
    if (inserted)
      it->second = hw::ConstantOp::create(
          builder, loc, type(value.getBitWidth()),
          builder.getIntegerAttr(type(value.getBitWidth()), value));
    return it->second;
  }
  Value constant(unsigned width, uint64_t value) {
    return constant(APInt(width, value));
  }
  Value ones(unsigned width) { return constant(APInt::getAllOnes(width)); }
  Value zero(unsigned width) { return constant(APInt::getZero(width)); }

  template <typename Op, typename... Args> Value make(Args... args) {
    return Op::create(builder, loc, args...);
  }
  Value notOf(Value v) {
    Value allOnes = ones(cast<IntegerType>(v.getType()).getWidth());
    return make<arith::XOrIOp>(v, allOnes);
  }
  Value cmp(CmpIPredicate predicate, Value a, Value b) {
    return make<arith::CmpIOp>(predicate, a, b);
  }
  unsigned widthOf(Value v) {
    return cast<IntegerType>(v.getType()).getWidth();
  }
  /// Bit `index` of `v` as an `i1`.
  Value bitOf(Value v, unsigned index) {
    if (index) {
      Value amount = constant(widthOf(v), index);
      v = make<arith::ShRUIOp>(v, amount);
    }
    return widthOf(v) == 1 ? v : make<arith::TruncIOp>(type(1), v);
  }
  /// `v <s 0`.
  Value isNegative(Value v) {
    Value z = zero(widthOf(v));
    return cmp(CmpIPredicate::slt, v, z);
  }

  /// A constant is made where it is first used.
  Value operand(Ref ref) {
    unsigned index = same[ref.node];
    const Node &node = model.nodes[index];
    Value v = node.kind == Kind::Const ? constant(node.value) : values[index];
    return ref.negated ? notOf(v) : v;
  }

  bool isIdentity(const Node &node) {
    bool sameWidth = (node.kind == Kind::Uext || node.kind == Kind::Sext ||
                      node.kind == Kind::Slice) &&
                     model.nodes[node.args[0].node].width == node.width;
    return sameWidth && !node.args[0].negated;
  }
  Value translate(const Node &node);
  Value translateOverflow(const Node &node, llvm::function_ref<Value()> a,
                          llvm::function_ref<Value()> b);
  void assignNames(PortNames &names);
};

} // namespace

// Compositions make their operations, operands included, in the order in
// which a depth-first walk from the result meets them: an operand is taken
// (its constant made) where it is first read, a negated one before all.
Value DesignBuilder::translateOverflow(const Node &node,
                                       llvm::function_ref<Value()> a,
                                       llvm::function_ref<Value()> b) {
  switch (node.kind) {
  case Kind::Uaddo: {
    // The wrapped sum is below an operand exactly when it carried out.
    Value x = a(), y = b();
    Value sum = make<arith::AddIOp>(x, y);
    return cmp(CmpIPredicate::ult, sum, x);
  }
  case Kind::Usubo: {
    Value x = a(), y = b();
    return cmp(CmpIPredicate::ult, x, y);
  }
  case Kind::Umulo: {
    unsigned w = widthOf(a());
    Value wa = make<arith::ExtUIOp>(type(2 * w), a());
    Value wb = make<arith::ExtUIOp>(type(2 * w), b());
    Value product = make<arith::MulIOp>(wa, wb);
    Value max = constant(APInt::getLowBitsSet(2 * w, w));
    return cmp(CmpIPredicate::ugt, product, max);
  }
  case Kind::Saddo: {
    // The operands' signs agree and the sum's differs from both.
    Value x = a(), y = b();
    Value sum = make<arith::AddIOp>(x, y);
    Value first = make<arith::XOrIOp>(sum, x);
    Value second = make<arith::XOrIOp>(sum, y);
    Value both = make<arith::AndIOp>(first, second);
    return isNegative(both);
  }
  case Kind::Ssubo: {
    // The operands' signs differ and the difference's differs from the
    // first operand's.
    Value x = a(), y = b();
    Value difference = make<arith::SubIOp>(x, y);
    Value first = make<arith::XOrIOp>(difference, x);
    Value second = make<arith::XOrIOp>(x, y);
    Value both = make<arith::AndIOp>(first, second);
    return isNegative(both);
  }
  case Kind::Smulo: {
    unsigned w = widthOf(a());
    Value wa = make<arith::ExtSIOp>(type(2 * w), a());
    Value wb = make<arith::ExtSIOp>(type(2 * w), b());
    Value product = make<arith::MulIOp>(wa, wb);
    Value low = make<arith::TruncIOp>(type(w), product);
    Value back = make<arith::ExtSIOp>(type(2 * w), low);
    return cmp(CmpIPredicate::ne, product, back);
  }
  case Kind::Sdivo: {
    Value x = a();
    unsigned w = widthOf(x);
    Value min = constant(APInt::getSignedMinValue(w));
    Value isMin = cmp(CmpIPredicate::eq, x, min);
    Value y = b();
    Value allOnes = ones(w);
    Value isMinusOne = cmp(CmpIPredicate::eq, y, allOnes);
    return make<arith::AndIOp>(isMin, isMinusOne);
  }
  default:
    llvm_unreachable("not an overflow flag");
  }
}

Value DesignBuilder::translate(const Node &node) {
  unsigned w = node.width;
  SmallVector<Value, 3> slots(node.args.size());
  auto arg = [&](unsigned i) {
    if (!slots[i])
      slots[i] = operand(node.args[i]);
    return slots[i];
  };
  // A negated operand is a `not` that the export writes on a line of its
  // own, before this one: it is made first, whatever the line reads first.
  for (unsigned i = 0; i < node.args.size(); ++i)
    if (node.args[i].negated)
      arg(i);
  auto a = [&] { return arg(0); };
  auto b = [&] { return arg(1); };
  // A one-to-one operator takes its operands in order.
  auto binary = [&](auto tag) {
    Value x = a(), y = b();
    return make<decltype(tag)>(x, y);
  };
  auto compare = [&](CmpIPredicate predicate) {
    Value x = a(), y = b();
    return cmp(predicate, x, y);
  };
  switch (node.kind) {
  case Kind::Not:
    return notOf(a());
  case Kind::Inc:
  case Kind::Dec: {
    Value x = a();
    Value one = constant(w, 1);
    if (node.kind == Kind::Inc)
      return make<arith::AddIOp>(x, one);
    return make<arith::SubIOp>(x, one);
  }
  case Kind::Neg: {
    Value z = zero(w);
    return make<arith::SubIOp>(z, a());
  }
  case Kind::RedAnd: {
    Value x = a();
    Value allOnes = ones(widthOf(x));
    return cmp(CmpIPredicate::eq, x, allOnes);
  }
  case Kind::RedOr: {
    Value x = a();
    Value z = zero(widthOf(x));
    return cmp(CmpIPredicate::ne, x, z);
  }
  case Kind::RedXor: {
    // After folding the upper half onto the lower, for halves 1, 2, 4, ...
    // up to the width, bit 0 is the parity of all bits.
    Value v = a();
    unsigned width = widthOf(v);
    for (unsigned s = 1; s < width; s *= 2) {
      Value amount = constant(width, s);
      Value shifted = make<arith::ShRUIOp>(v, amount);
      v = make<arith::XOrIOp>(v, shifted);
    }
    return bitOf(v, 0);
  }
  case Kind::Sext:
    return node.upper ? make<arith::ExtSIOp>(type(w), a()) : a();
  case Kind::Uext:
    return node.upper ? make<arith::ExtUIOp>(type(w), a()) : a();
  case Kind::Slice: {
    Value v = a();
    if (node.lower) {
      Value amount = constant(widthOf(v), node.lower);
      v = make<arith::ShRUIOp>(v, amount);
    }
    return widthOf(v) == w ? v : make<arith::TruncIOp>(type(w), v);
  }
  case Kind::And:
    return binary(arith::AndIOp());
  case Kind::Nand:
    return notOf(binary(arith::AndIOp()));
  case Kind::Nor:
    return notOf(binary(arith::OrIOp()));
  case Kind::Or:
    return binary(arith::OrIOp());
  case Kind::Xnor:
    return notOf(binary(arith::XOrIOp()));
  case Kind::Xor:
    return binary(arith::XOrIOp());
  case Kind::Implies: {
    Value notA = notOf(a());
    return make<arith::OrIOp>(notA, b());
  }
  case Kind::Iff:
  case Kind::Eq:
    if (model.nodes[node.args[0].node].isArray())
      return binary(hw::ArrayEqOp());
    return compare(CmpIPredicate::eq);
  case Kind::Neq:
    // Arrays have no `ne` of their own: the `not` of their equality.
    if (model.nodes[node.args[0].node].isArray())
      return notOf(binary(hw::ArrayEqOp()));
    return compare(CmpIPredicate::ne);
  case Kind::Ugt:
    return compare(CmpIPredicate::ugt);
  case Kind::Ugte:
    return compare(CmpIPredicate::uge);
  case Kind::Ult:
    return compare(CmpIPredicate::ult);
  case Kind::Ulte:
    return compare(CmpIPredicate::ule);
  case Kind::Sgt:
    return compare(CmpIPredicate::sgt);
  case Kind::Sgte:
    return compare(CmpIPredicate::sge);
  case Kind::Slt:
    return compare(CmpIPredicate::slt);
  case Kind::Slte:
    return compare(CmpIPredicate::sle);
  case Kind::Add:
    return binary(arith::AddIOp());
  case Kind::Sub:
    return binary(arith::SubIOp());
  case Kind::Mul:
    return binary(arith::MulIOp());
  case Kind::Udiv:
    return binary(arith::DivUIOp());
  case Kind::Urem:
    return binary(arith::RemUIOp());
  case Kind::Sdiv:
    return binary(arith::DivSIOp());
  case Kind::Srem:
    return binary(arith::RemSIOp());
  case Kind::Smod: {
    // The signed remainder, moved by the divisor where it is not zero and
    // its sign differs from the divisor's (by zero it is the dividend,
    // which the same rule keeps).
    Value r = binary(arith::RemSIOp());
    Value z = zero(w);
    Value nonZero = cmp(CmpIPredicate::ne, r, z);
    Value rNeg = isNegative(r);
    Value bNeg = isNegative(b());
    Value signsDiffer = make<arith::XOrIOp>(rNeg, bNeg);
    Value adjust = make<arith::AndIOp>(nonZero, signsDiffer);
    Value moved = make<arith::AddIOp>(r, b());
    return make<arith::SelectOp>(adjust, moved, r);
  }
  case Kind::Sll:
    return binary(arith::ShLIOp());
  case Kind::Srl:
    return binary(arith::ShRUIOp());
  case Kind::Sra:
    return binary(arith::ShRSIOp());
  case Kind::Rol:
  case Kind::Ror: {
    // By the amount modulo the width; a shift by the whole width gives 0,
    // so an amount of 0 leaves the value as it is.
    bool left = node.kind == Kind::Rol;
    Value x = a(), y = b();
    Value width = constant(w, w);
    Value amount = make<arith::RemUIOp>(y, width);
    Value first =
        left ? make<arith::ShLIOp>(x, amount) : make<arith::ShRUIOp>(x, amount);
    Value rest = make<arith::SubIOp>(width, amount);
    Value second =
        left ? make<arith::ShRUIOp>(x, rest) : make<arith::ShLIOp>(x, rest);
    return make<arith::OrIOp>(first, second);
  }
  case Kind::Uaddo:
  case Kind::Usubo:
  case Kind::Umulo:
  case Kind::Saddo:
  case Kind::Ssubo:
  case Kind::Smulo:
  case Kind::Sdivo:
    return translateOverflow(node, a, b);
  case Kind::Concat: {
    unsigned low = model.nodes[node.args[1].node].width;
    Value high = make<arith::ExtUIOp>(type(w), a());
    Value amount = constant(w, low);
    Value shifted = make<arith::ShLIOp>(high, amount);
    Value rest = make<arith::ExtUIOp>(type(w), b());
    return make<arith::OrIOp>(shifted, rest);
  }
  case Kind::Ite: {
    Value c = arg(0), x = arg(1), y = arg(2);
    return make<arith::SelectOp>(c, x, y);
  }
  case Kind::Read: {
    Value array = a(), index = b();
    return make<hw::ArrayReadOp>(type(w), array, index);
  }
  case Kind::Write: {
    Value array = a(), index = b(), value = arg(2);
    return make<hw::ArrayWriteOp>(typeOf(node), array, index, value);
  }
  case Kind::Input:
  case Kind::State:
  case Kind::Init:
  case Kind::Next:
  case Kind::Const:
  case Kind::Output:
  case Kind::Bad:
  case Kind::Constraint:
    break;
  }
  llvm_unreachable("not a value operator");
}

// A repeated name is told apart by the count of its repetitions, the first
// one keeping it: the export writes ports and labels back in their order,
// so that a design read again gets the same names (a line's id would not
// survive the export's numbering).
static std::string uniqueName(llvm::StringSet<> &taken, StringRef wanted) {
  std::string name = wanted.str();
  for (unsigned n = 1; !taken.insert(name).second; ++n)
    name = (wanted + "_" + Twine(n)).str();
  return name;
}

// Ports are named after their symbols, made unique within the design (a
// missing symbol gets the node's id), and the clock after what is left.
void DesignBuilder::assignNames(PortNames &names) {
  llvm::StringSet<> taken;
  auto claim = [&](StringRef wanted) { return uniqueName(taken, wanted); };
  names.inputs.assign(model.inputs.size(), "");
  names.states.assign(model.states.size(), "");
  names.freshInputs.assign(model.states.size(), "");
  // Symbols first, so that a node without one cannot take another's.
  for (auto [i, index] : llvm::enumerate(model.inputs))
    if (!model.nodes[index].symbol.empty())
      names.inputs[i] = claim(model.nodes[index].symbol);
  for (auto [i, index] : llvm::enumerate(model.states))
    if (!model.nodes[index].symbol.empty())
      names.states[i] = claim(model.nodes[index].symbol);
  // Yosys names a register's output, not the register: a state without a
  // symbol takes that of an output that is the state itself.
  DenseMap<unsigned, StringRef> outputSymbols;
  for (unsigned index : model.outputs) {
    const Node &out = model.nodes[index];
    if (!out.symbol.empty() && !out.args[0].negated)
      outputSymbols.try_emplace(out.args[0].node, out.symbol);
  }
  for (auto [i, index] : llvm::enumerate(model.states))
    if (names.states[i].empty())
      if (StringRef symbol = outputSymbols.lookup(index); !symbol.empty())
        names.states[i] = claim(symbol);
  for (auto [i, index] : llvm::enumerate(model.inputs))
    if (names.inputs[i].empty())
      names.inputs[i] = claim("input_" + std::to_string(model.nodes[index].id));
  for (auto [i, index] : llvm::enumerate(model.states)) {
    if (names.states[i].empty())
      names.states[i] = claim("state_" + std::to_string(model.nodes[index].id));
    if (model.inits[i] && !model.nexts[i])
      names.freshInputs[i] = claim(names.states[i] + ".next");
  }
  // Labels are unique among themselves by the ports' rule, so that a
  // witness names the one that failed.
  llvm::StringSet<> labels;
  for (unsigned index : model.bads) {
    const Node &node = model.nodes[index];
    auto cover = covers.find(node.symbol);
    auto renamed = badLabels.find(node.symbol);
    std::string label = cover != covers.end()        ? cover->second
                        : renamed != badLabels.end() ? renamed->second
                        : node.symbol.empty() ? "bad_" + std::to_string(node.id)
                                              : node.symbol;
    names.bads.push_back(uniqueName(labels, label));
  }
  std::string clockName = "clock";
  for (unsigned n = 0; taken.count(clockName); ++n)
    clockName = "clock_" + std::to_string(n);
  names.clock = clockName;
}

OwningOpRef<ModuleOp> DesignBuilder::build(StringRef name, PortNames &names) {
  assignNames(names);
  Location fileLoc = FileLineColLoc::get(context, model.fileName, 1, 1);
  OwningOpRef<ModuleOp> module = ModuleOp::create(fileLoc);
  builder.setInsertionPointToEnd(module->getBody());
  auto design =
      hw::HWModuleOp::create(builder, fileLoc, builder.getStringAttr(name));
  body = &design.getBody().emplaceBlock();
  auto named = [&](StringRef portName, Location at) {
    return NameLoc::get(builder.getStringAttr(portName), at);
  };
  clock = body->addArgument(seq::ClockType::get(context),
                            named(names.clock, fileLoc));
  values.assign(model.nodes.size(), Value());
  same.resize(model.nodes.size());
  for (unsigned i = 0; i < same.size(); ++i)
    same[i] = i;

  // Inputs, and the states that take a fresh value at every step, in the
  // order of their lines.
  unsigned nextInput = 0, nextState = 0;
  std::vector<Value> fresh(model.states.size());
  for (auto [index, node] : llvm::enumerate(model.nodes)) {
    if (node.kind == Kind::Input) {
      values[index] = body->addArgument(
          typeOf(node), named(names.inputs[nextInput++], lineLoc(node)));
    } else if (node.kind == Kind::State) {
      unsigned position = nextState++;
      if (model.nexts[position])
        continue;
      StringRef portName = model.inits[position] ? names.freshInputs[position]
                                                 : names.states[position];
      Value arg =
          body->addArgument(typeOf(node), named(portName, lineLoc(node)));
      if (model.inits[position])
        fresh[position] = arg;
      else
        values[index] = arg;
    }
  }

  builder.setInsertionPointToEnd(body);
  nextState = 0;
  unsigned nextBad = 0;
  SmallVector<std::pair<seq::CompRegOp, unsigned>> pending;
  for (auto [index, node] : llvm::enumerate(model.nodes)) {
    loc = lineLoc(node);
    switch (node.kind) {
    case Kind::Input:
    case Kind::Init:
    case Kind::Next:
    case Kind::Const:
      break;
    case Kind::State: {
      unsigned position = nextState++;
      if (values[index])
        break;
      IntegerAttr initial;
      if (const std::optional<APInt> &value = model.initialValues[position])
        initial = builder.getIntegerAttr(type(node.width), *value);
      Value input = fresh[position];
      Type stateType = typeOf(node);
      if (!input) {
        auto [it, inserted] = placeholders.try_emplace(stateType);
        if (inserted) {
          OpBuilder scratchBuilder(context);
          scratchBuilder.setInsertionPointToEnd(&scratch);
          it->second = UnrealizedConversionCastOp::create(
                           scratchBuilder, loc, stateType, ValueRange())
                           .getResult(0);
        }
        input = it->second;
      }
      auto reg =
          seq::CompRegOp::create(builder, named(names.states[position], loc),
                                 stateType, input, clock, initial);
      values[index] = reg.getResult();
      if (model.nexts[position])
        pending.push_back({reg, position});
      break;
    }
    case Kind::Output: {
      Value v = operand(node.args[0]);
      std::string outName = node.symbol.empty()
                                ? "output_" + std::to_string(node.id)
                                : node.symbol;
      UnrealizedConversionCastOp::create(builder, named(outName, loc),
                                         v.getType(), v);
      break;
    }
    case Kind::Constraint:
      verif::AssumeOp::create(builder, loc, operand(node.args[0]), Value(),
                              node.symbol.empty()
                                  ? StringAttr()
                                  : builder.getStringAttr(node.symbol));
      break;
    case Kind::Bad: {
      // The assertion is the bad property's negation; a negated id is the
      // property itself.
      Ref ref = node.args[0];
      Value property = operand({ref.node, false});
      const std::string &label = names.bads[nextBad++];
      // A cover's bad property is the cover's condition itself.
      if (covers.contains(node.symbol)) {
        verif::CoverOp::create(builder, loc,
                               ref.negated ? notOf(property) : property,
                               Value(), builder.getStringAttr(label));
        break;
      }
      if (!ref.negated)
        property = notOf(property);
      auto assertion = verif::AssertOp::create(builder, loc, property, Value(),
                                               builder.getStringAttr(label));
      // A repeated symbol's label is not what the file said: the export
      // writes this back.
      if (!node.symbol.empty() && label != node.symbol)
        assertion->setAttr(kSymbolAttr, builder.getStringAttr(node.symbol));
      break;
    }
    default:
      if (isIdentity(node)) {
        same[index] = same[node.args[0].node];
        break;
      }
      values[index] = translate(node);
      break;
    }
  }

  // Next values last, state by state.
  for (auto [reg, position] : pending) {
    const Node &next = model.nodes[*model.nexts[position]];
    loc = lineLoc(next);
    reg.getInputMutable().assign(operand(next.args[1]));
  }
  for (Operation &op : llvm::make_early_inc_range(scratch))
    op.erase();
  return module;
}

OwningOpRef<ModuleOp> btor2::buildDesign(const Model &model,
                                         MLIRContext *context,
                                         const ImportOptions &options,
                                         PortNames *names) {
  context->loadDialect<arith::ArithDialect, hw::HWDialect, seq::SeqDialect,
                       verif::VerifDialect>();
  std::string name = options.name;
  if (name.empty())
    name = llvm::sys::path::stem(model.fileName).str();
  if (name.empty() || name == "-" || name == "<stdin>")
    name = "design";
  PortNames ignored;
  DesignBuilder builder(model, context, options.covers, options.labels);
  return builder.build(name, names ? *names : ignored);
}

OwningOpRef<ModuleOp> btor2::importBTOR2(StringRef text, StringRef fileName,
                                         MLIRContext *context,
                                         const ImportOptions &options) {
  FailureOr<Model> model = parseModel(text, fileName, context, options.limits);
  if (failed(model))
    return {};
  return buildDesign(*model, context, options);
}
