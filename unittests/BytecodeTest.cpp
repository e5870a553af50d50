//===- BytecodeTest.cpp - Bytecode encoding of operation properties -------===//
//
// Drives the property readers and writers with scripted bytecode streams, so
// that the entries, their kinds and the reader's refusals show directly.
//
//===----------------------------------------------------------------------===//
#include "verif/VerifOps.h"

#include "TestDiagnostics.h"
#include "mlir/Bytecode/BytecodeImplementation.h"
#include "mlir/IR/Builders.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "gtest/gtest.h"

#include <string>
#include <vector>

using namespace mlir;
using namespace orvane;
using namespace orvane::verif;

namespace {

/// Hands out the given attributes, one per read, and nothing else. A null
/// attribute stands for an absent optional entry.
class ScriptedReader : public DialectBytecodeReader {
public:
  // The script is taken by value and moved in, so each reader owns its entries and a caller may
  // pass a braced list or give up a vector it no longer needs.
  ScriptedReader(MLIRContext *context, std::vector<Attribute> script)
      : context(context), script(std::move(script)) {}

  InFlightDiagnostic emitError(const Twine &msg) const override {
    // The free function needs its qualifier because this member hides it. The unknown location is
    // just a placeholder: the tests compare the message text alone.
    return mlir::emitError(UnknownLoc::get(context), msg);
  }
  FailureOr<const DialectVersion *>
  getDialectVersion(StringRef) const override {
    return failure();
  }
  MLIRContext *getContext() const override { return context; }
  uint64_t getBytecodeVersion() const override { return 6; }

  // Builds on the optional read, so an exhausted script reports "end of stream" once and not a
  // second message about absence. A scripted null counts as consumed before it is refused here,
  // while the same null passes as success through `readOptionalAttribute`.
  LogicalResult readAttribute(Attribute &result) override {
    if (failed(readOptionalAttribute(result)))
      return failure();
    if (!result)
      return emitError("absent required attribute");
    return success();
  }
  // Hands over the next entry whatever its kind, null included. Checking the class of the
  // attribute is left to the property reader under test, which is what the mismatch messages
  // exercise.
  LogicalResult readOptionalAttribute(Attribute &attr) override {
    if (next == script.size())
      return emitError("end of stream");
    // The index moves only when an entry is handed out, so a read past the end leaves it at the
    // size of the script and every later read fails the same way.
    attr = script[next++];
    return success();
  }

  // This and the following overrides refuse, so an operation whose properties start to read a
  // type, a number or a string fails with a clear message instead of receiving made-up data.
  LogicalResult readType(Type &) override { return unexpected(); }
  LogicalResult readVarInt(uint64_t &) override { return unexpected(); }
  LogicalResult readSignedVarInt(int64_t &) override { return unexpected(); }
  FailureOr<APInt> readAPIntWithKnownWidth(unsigned) override {
    return unexpected();
  }
  FailureOr<APFloat>
  readAPFloatWithKnownSemantics(const llvm::fltSemantics &) override {
    return unexpected();
  }
  LogicalResult readString(StringRef &) override { return unexpected(); }
  LogicalResult readBlob(ArrayRef<char> &) override { return unexpected(); }
  LogicalResult readBool(bool &) override { return unexpected(); }

  // Counts the entries handed out so far, including one that the property reader then rejected.
  // That shows how far a failing read went.
  size_t consumed() const { return next; }

private:
  FailureOr<AsmDialectResourceHandle> readResourceHandle() override {
    return unexpected();
  }
  // The emitted diagnostic converts to failure, and that failure in turn converts to the
  // `FailureOr` results above. One helper can thus serve every return type, since `FailureOr` may
  // be built from a `LogicalResult` only when it is a failure.
  LogicalResult unexpected() const {
    return emitError("properties read something other than attributes");
  }

  MLIRContext *context;
  std::vector<Attribute> script;
  // Index of the next entry to hand out; it stays between 0 and `script.size()`.
  size_t next = 0;
};

/// Records each entry as "attr <value>" or "optional <value or null>".
class RecordingWriter : public DialectBytecodeWriter {
public:
  // The two attribute calls keep different words, so a required field written as optional, or the
  // reverse, shows up as a changed entry even when the value is the same.
  void writeAttribute(Attribute attr) override { record("attr", attr); }
  void writeOptionalAttribute(Attribute attr) override {
    record("optional", attr);
  }
  // The remaining writers store just a kind word without the value. The tests expect attribute
  // entries alone, so one such word is enough to make a comparison fail.
  void writeType(Type) override { entries.push_back("type"); }
  void writeResourceHandle(const AsmDialectResourceHandle &) override {
    entries.push_back("resource");
  }
  void writeVarInt(uint64_t) override { entries.push_back("varint"); }
  void writeSignedVarInt(int64_t) override { entries.push_back("varint"); }
  void writeAPIntWithKnownWidth(const APInt &) override {
    entries.push_back("apint");
  }
  void writeAPFloatWithKnownSemantics(const APFloat &) override {
    entries.push_back("apfloat");
  }
  void writeOwnedString(StringRef) override { entries.push_back("string"); }
  void writeOwnedBlob(ArrayRef<char>) override { entries.push_back("blob"); }
  void writeOwnedBool(bool) override { entries.push_back("bool"); }
  int64_t getBytecodeVersion() const override { return 6; }
  FailureOr<const DialectVersion *>
  getDialectVersion(StringRef) const override {
    return failure();
  }

  // Entries in the order of the write calls; comparing the whole list checks order, number and
  // kind at once.
  std::vector<std::string> entries;

private:
  // Null is handled apart from printing, so an absent label gives exactly "optional null", whereas
  // a present one prints in its textual form, as in `optional "a"` with the quotes kept.
  void record(StringRef kind, Attribute attr) {
    std::string text;
    llvm::raw_string_ostream os(text);
    os << kind << ' ';
    if (attr)
      os << attr;
    else
      os << "null";
    entries.push_back(text);
  }
};

// Public, so that a test can take the address of `read`: a protected member
// may only be named through the test's own class.
class BytecodeTest : public ::testing::Test {
public:
  // The dialect has to be loaded before a test builds an `OperationState` or looks up an
  // `OperationName`, because the operations and their properties are registered by that load.
  BytecodeTest() : builder(&context) {
    context.getOrLoadDialect<VerifDialect>();
  }

  /// Runs the reader of `OpT` over `script`; the rebuilt properties are left
  /// in `state`.
  template <typename OpT>
  LogicalResult read(std::vector<Attribute> script, OperationState &state) {
    // The reader lives only for this call, so a test that needs `consumed()` builds its own reader
    // instead. The signature does not depend on `OpT`, which lets a table hold pointers to
    // different instantiations.
    ScriptedReader reader(&context, std::move(script));
    return OpT::readProperties(reader, state);
  }

  Attribute i32(int64_t value) { return builder.getI32IntegerAttr(value); }
  Attribute str(StringRef value) { return builder.getStringAttr(value); }

  // Must stay the first member: the builder and the capture are constructed from its address, and
  // members are destroyed in reverse order, so the context outlives both.
  MLIRContext context;
  Builder builder;
  test::DiagnosticCapture capture{&context};
  // An alias for the list inside the capture, not a copy; clearing it empties the capture itself.
  std::vector<std::string> &diagnostics = capture.messages;
};

// In each script the last entry is the wrong one and the entries before it are acceptable, so the
// message belongs to a known field. For `num_regs`, for example, a bound and an empty array come
// first and the string "n" is refused third.
TEST_F(BytecodeTest, ClassMismatchMessages) {
  struct Case {
    const char *what;
    // A pointer to a member function, so that rows for different operations share one type; the
    // loop calls it on the fixture with `this->*`.
    LogicalResult (BytecodeTest::*read)(std::vector<Attribute>,
                                        OperationState &);
    StringRef opName;
    std::vector<Attribute> script;
    std::string message;
  };
  Attribute unit = builder.getUnitAttr();
  Attribute emptyArray = builder.getArrayAttr({});
  // The first two rows show that an edge needs both the right width and a known value: `3 : i32`
  // has the width but no matching edge, and `1 : i64` has a valid number in the wrong width.
  std::vector<Case> cases = {
      {"edge out of range",
       &BytecodeTest::read<ClockedAssertOp>,
       "verif.clocked_assert",
       {i32(3)},
       "expected orvane::verif::ClockEdgeAttr, but got: 3 : i32"},
      {"edge of the wrong width",
       &BytecodeTest::read<ClockedCoverOp>,
       "verif.clocked_cover",
       {builder.getI64IntegerAttr(1)},
       "expected orvane::verif::ClockEdgeAttr, but got: 1 : i64"},
      {"optional label",
       &BytecodeTest::read<ClockedAssumeOp>,
       "verif.clocked_assume",
       {i32(0), i32(7)},
       "expected mlir::StringAttr, but got: 7 : i32"},
      {"bound as a string",
       &BytecodeTest::read<BoundedModelCheckingOp>,
       "verif.bmc",
       {str("x")},
       "expected mlir::IntegerAttr, but got: \"x\""},
      {"initial values",
       &BytecodeTest::read<BoundedModelCheckingOp>,
       "verif.bmc",
       {i32(5), unit},
       "expected mlir::ArrayAttr, but got: unit"},
      {"num_regs",
       &BytecodeTest::read<BoundedModelCheckingOp>,
       "verif.bmc",
       {i32(5), emptyArray, str("n")},
       "expected mlir::IntegerAttr, but got: \"n\""},
      {"label",
       &BytecodeTest::read<AssertOp>,
       "verif.assert",
       {unit},
       "expected mlir::StringAttr, but got: unit"},
      {"parameters",
       &BytecodeTest::read<FormalOp>,
       "verif.formal",
       {str("p")},
       "expected mlir::DictionaryAttr, but got: \"p\""},
      {"sym_name",
       &BytecodeTest::read<SimulationOp>,
       "verif.simulation",
       {builder.getDictionaryAttr({}), i32(1)},
       "expected mlir::StringAttr, but got: 1 : i32"},
      {"formatString",
       &BytecodeTest::read<FormatVerilogStringOp>,
       "verif.format_verilog_string",
       {i32(0)},
       "expected mlir::StringAttr, but got: 0 : i32"},
      {"async",
       &BytecodeTest::read<HasBeenResetOp>,
       "verif.has_been_reset",
       {i32(1)},
       "expected mlir::BoolAttr, but got: 1 : i32"},
      {"name",
       &BytecodeTest::read<SymbolicValueOp>,
       "verif.symbolic_value",
       {unit},
       "expected mlir::StringAttr, but got: unit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Without this, messages of earlier rows would add up and the count of one below would fail
    // from the second row on.
    diagnostics.clear();
    // A new state per row, because the reader stores into its properties and fields from an
    // earlier row must not carry over.
    OperationState state(UnknownLoc::get(&context), c.opName);
    EXPECT_TRUE(failed((this->*c.read)(c.script, state)));
    // Has to be an ASSERT: calling `front()` on an empty vector is undefined, so the test must end
    // here if no message arrived.
    ASSERT_EQ(diagnostics.size(), 1u);
    EXPECT_EQ(diagnostics.front(), c.message);
  }
}

// The second entry is a string where an array is expected. The reader has taken two entries by
// then, the valid bound stays stored, and the third entry is never asked for although it would be
// acceptable.
TEST_F(BytecodeTest, ReadingStopsAtFirstFailureKeepingEarlierFields) {
  OperationState state(UnknownLoc::get(&context), "verif.bmc");
  ScriptedReader reader(&context, {i32(5), str("bad"), i32(0)});
  EXPECT_TRUE(failed(BoundedModelCheckingOp::readProperties(reader, state)));
  EXPECT_EQ(reader.consumed(), 2u);
  // Returns the properties that the failed read already created; on a state without any it would
  // add default ones, whose attributes are null.
  auto &props = state.getOrAddProperties<BoundedModelCheckingOp::Properties>();
  EXPECT_EQ(props.bound, i32(5));
  EXPECT_FALSE(props.initial_values);
  EXPECT_FALSE(props.num_regs);
}

// An empty script fails on the first read. The single message shows that the property reader
// passes the failure on without adding a complaint of its own.
TEST_F(BytecodeTest, ReaderFailurePropagates) {
  OperationState state(UnknownLoc::get(&context), "verif.clocked_assert");
  EXPECT_TRUE(failed(read<ClockedAssertOp>({}, state)));
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_EQ(diagnostics.front(), "end of stream");
}

// The bound is an i64 here, while the other tests use i32. Reading accepts any `IntegerAttr` and
// keeps the attribute unchanged, so the comparison is with the i64 attribute itself.
TEST_F(BytecodeTest, WidthsAreLeftToTheVerifier) {
  OperationState state(UnknownLoc::get(&context), "verif.bmc");
  Attribute bound = builder.getI64IntegerAttr(5);
  ASSERT_TRUE(succeeded(read<BoundedModelCheckingOp>(
      {bound, builder.getArrayAttr({}), i32(0)}, state)));
  EXPECT_TRUE(diagnostics.empty());
  EXPECT_EQ(
      state.getOrAddProperties<BoundedModelCheckingOp::Properties>().bound,
      bound);
}

// A null that is read through the optional call is a success and leaves the field null. The
// required edge next to it still decodes, with 1 giving `NegEdge`.
TEST_F(BytecodeTest, AbsentOptionalEntriesStayNull) {
  OperationState cover(UnknownLoc::get(&context), "verif.clocked_cover");
  ASSERT_TRUE(succeeded(read<ClockedCoverOp>({i32(1), nullptr}, cover)));
  auto &coverProps = cover.getOrAddProperties<ClockedCoverOp::Properties>();
  EXPECT_EQ(coverProps.edge.getValue(), ClockEdge::NegEdge);
  EXPECT_FALSE(coverProps.label);

  OperationState value(UnknownLoc::get(&context), "verif.symbolic_value");
  ASSERT_TRUE(succeeded(read<SymbolicValueOp>({nullptr}, value)));
  EXPECT_FALSE(value.getOrAddProperties<SymbolicValueOp::Properties>().name);
}

TEST_F(BytecodeTest, EntriesInFieldOrderWithTheirKinds) {
  OpBuilder b(&context);
  Location loc = b.getUnknownLoc();
  // Owns everything created below and erases it at the end of the test; the operation handles are
  // plain pointers into it.
  OwningOpRef<ModuleOp> module = ModuleOp::create(loc);
  b.setInsertionPointToEnd(module->getBody());
  Value p = hw::ConstantOp::create(b, loc, b.getI1Type(), b.getBoolAttr(true));

  // A generic lambda, since each operation class has its own `writeProperties`. Passing the
  // operation by value copies just a handle.
  auto entries = [](auto op) {
    RecordingWriter writer;
    op.writeProperties(writer);
    return writer.entries;
  };
  using Entries = std::vector<std::string>;

  // Null stands for both the absent enable and the absent label. The enable is an operand and
  // leaves no entry, whereas the label is a property and is written as "optional null".
  auto cover = ClockedCoverOp::create(b, loc, p, ClockEdge::NegEdge, p, Value(),
                                      StringAttr());
  EXPECT_EQ(entries(cover), (Entries{"attr 1 : i32", "optional null"}));

  auto assertOp = AssertOp::create(b, loc, p, Value(), b.getStringAttr("a"));
  EXPECT_EQ(entries(assertOp), (Entries{"optional \"a\""}));

  // The properties are filled in directly and the regions stay empty. Creating an operation does
  // not verify it, so this is enough to see the three entries in field order.
  BoundedModelCheckingOp::Properties bmcProps;
  bmcProps.bound = b.getI32IntegerAttr(10);
  bmcProps.initial_values = b.getArrayAttr({});
  bmcProps.num_regs = b.getI32IntegerAttr(2);
  auto bmc = BoundedModelCheckingOp::create(b, loc, TypeRange{b.getI1Type()},
                                            ValueRange(), bmcProps);
  EXPECT_EQ(entries(bmc),
            (Entries{"attr 10 : i32", "attr []", "attr 2 : i32"}));

  auto flag = HasBeenResetOp::create(b, loc, p, p, false);
  EXPECT_EQ(entries(flag), (Entries{"attr false"}));
}

// Registration is asserted first because an unknown name would lack the interface too, and the
// check would then pass without saying anything. The last expectation is the counterpart: an
// operation with properties does have the interface.
TEST_F(BytecodeTest, OperationsWithoutPropertiesHaveNoEncoding) {
  for (StringRef name : {"verif.contract", "verif.lec", "verif.refines",
                         "verif.print", "verif.yield"}) {
    SCOPED_TRACE(name.str());
    OperationName opName(name, &context);
    ASSERT_TRUE(opName.isRegistered());
    EXPECT_FALSE(opName.hasInterface<BytecodeOpInterface>());
  }
  EXPECT_TRUE(OperationName("verif.has_been_reset", &context)
                  .hasInterface<BytecodeOpInterface>());
}

} // namespace
