//===- ExportVerilog.cpp - SystemVerilog export of verif designs ----------===//
//
// Every value becomes a named `logic` signal driven by one continuous
// assignment (or a register), so that expressions only ever refer to names:
// bit selects and sign tests then work on any operand, and the graph regions
// need no ordering since Verilog declarations come first.
//
//===----------------------------------------------------------------------===//
#include "export/ExportVerilog.h"
#include "input/UntrustedInput.h"
#include "monitor/Monitor.h"
#include "tosmt/Circuit.h"

#include "hw/HWOps.h"
#include "ltl/LTLOps.h"
#include "seq/SeqOps.h"
#include "verif/VerifOps.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/IRMapping.h"
#include "mlir/IR/OwningOpRef.h"
#include "mlir/Tools/mlir-translate/Translation.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallPtrSet.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/ADT/TypeSwitch.h"
#include "llvm/Support/CommandLine.h"
#include "llvm/Support/Format.h"
#include "llvm/Support/MathExtras.h"
#include "llvm/Support/xxhash.h"

#include <optional>
#include <type_traits>

using namespace mlir;
using namespace orvane;

namespace {

// Reserved words of SystemVerilog (IEEE 1800-2017 Annex B) that a generated
// name must not take.
constexpr llvm::StringLiteral keywords[] = {"accept_on",
                                            "alias",
                                            "always",
                                            "always_comb",
                                            "always_ff",
                                            "always_latch",
                                            "and",
                                            "assert",
                                            "assign",
                                            "assume",
                                            "automatic",
                                            "before",
                                            "begin",
                                            "bind",
                                            "bins",
                                            "binsof",
                                            "bit",
                                            "break",
                                            "buf",
                                            "bufif0",
                                            "bufif1",
                                            "byte",
                                            "case",
                                            "casex",
                                            "casez",
                                            "cell",
                                            "chandle",
                                            "checker",
                                            "class",
                                            "clocking",
                                            "cmos",
                                            "config",
                                            "const",
                                            "constraint",
                                            "context",
                                            "continue",
                                            "cover",
                                            "covergroup",
                                            "coverpoint",
                                            "cross",
                                            "deassign",
                                            "default",
                                            "defparam",
                                            "design",
                                            "disable",
                                            "dist",
                                            "do",
                                            "edge",
                                            "else",
                                            "end",
                                            "endcase",
                                            "endchecker",
                                            "endclass",
                                            "endclocking",
                                            "endconfig",
                                            "endfunction",
                                            "endgenerate",
                                            "endgroup",
                                            "endinterface",
                                            "endmodule",
                                            "endpackage",
                                            "endprimitive",
                                            "endprogram",
                                            "endproperty",
                                            "endspecify",
                                            "endsequence",
                                            "endtable",
                                            "endtask",
                                            "enum",
                                            "event",
                                            "eventually",
                                            "expect",
                                            "export",
                                            "extends",
                                            "extern",
                                            "final",
                                            "first_match",
                                            "for",
                                            "force",
                                            "foreach",
                                            "forever",
                                            "fork",
                                            "forkjoin",
                                            "function",
                                            "generate",
                                            "genvar",
                                            "global",
                                            "highz0",
                                            "highz1",
                                            "if",
                                            "iff",
                                            "ifnone",
                                            "ignore_bins",
                                            "illegal_bins",
                                            "implements",
                                            "implies",
                                            "import",
                                            "incdir",
                                            "include",
                                            "initial",
                                            "inout",
                                            "input",
                                            "inside",
                                            "instance",
                                            "int",
                                            "integer",
                                            "interconnect",
                                            "interface",
                                            "intersect",
                                            "join",
                                            "join_any",
                                            "join_none",
                                            "large",
                                            "let",
                                            "liblist",
                                            "library",
                                            "local",
                                            "localparam",
                                            "logic",
                                            "longint",
                                            "macromodule",
                                            "matches",
                                            "medium",
                                            "modport",
                                            "module",
                                            "nand",
                                            "negedge",
                                            "nettype",
                                            "new",
                                            "nexttime",
                                            "nmos",
                                            "nor",
                                            "noshowcancelled",
                                            "not",
                                            "notif0",
                                            "notif1",
                                            "null",
                                            "or",
                                            "output",
                                            "package",
                                            "packed",
                                            "parameter",
                                            "pmos",
                                            "posedge",
                                            "primitive",
                                            "priority",
                                            "program",
                                            "property",
                                            "protected",
                                            "pull0",
                                            "pull1",
                                            "pulldown",
                                            "pullup",
                                            "pulsestyle_ondetect",
                                            "pulsestyle_onevent",
                                            "pure",
                                            "rand",
                                            "randc",
                                            "randcase",
                                            "randsequence",
                                            "rcmos",
                                            "real",
                                            "realtime",
                                            "ref",
                                            "reg",
                                            "reject_on",
                                            "release",
                                            "repeat",
                                            "restrict",
                                            "return",
                                            "rnmos",
                                            "rpmos",
                                            "rtran",
                                            "rtranif0",
                                            "rtranif1",
                                            "s_always",
                                            "s_eventually",
                                            "s_nexttime",
                                            "s_until",
                                            "s_until_with",
                                            "scalared",
                                            "sequence",
                                            "shortint",
                                            "shortreal",
                                            "showcancelled",
                                            "signed",
                                            "small",
                                            "soft",
                                            "solve",
                                            "specify",
                                            "specparam",
                                            "static",
                                            "string",
                                            "strong",
                                            "strong0",
                                            "strong1",
                                            "struct",
                                            "super",
                                            "supply0",
                                            "supply1",
                                            "sync_accept_on",
                                            "sync_reject_on",
                                            "table",
                                            "tagged",
                                            "task",
                                            "this",
                                            "throughout",
                                            "time",
                                            "timeprecision",
                                            "timeunit",
                                            "tran",
                                            "tranif0",
                                            "tranif1",
                                            "tri",
                                            "tri0",
                                            "tri1",
                                            "triand",
                                            "trior",
                                            "trireg",
                                            "type",
                                            "typedef",
                                            "union",
                                            "unique",
                                            "unique0",
                                            "unsigned",
                                            "until",
                                            "until_with",
                                            "untyped",
                                            "use",
                                            "uwire",
                                            "var",
                                            "vectored",
                                            "virtual",
                                            "void",
                                            "wait",
                                            "wait_order",
                                            "wand",
                                            "weak",
                                            "weak0",
                                            "weak1",
                                            "while",
                                            "wildcard",
                                            "wire",
                                            "with",
                                            "within",
                                            "wor",
                                            "xnor",
                                            "xor"};

// Words that Verilator's generated C++ model would clash with: it warns
// about them (SYMRSVDWORD) as it does not rename them itself.
constexpr llvm::StringLiteral cppWords[] = {"abort",
                                            "alignas",
                                            "alignof",
                                            "and_eq",
                                            "asm",
                                            "atomic_cancel",
                                            "atomic_commit",
                                            "atomic_noexcept",
                                            "auto",
                                            "bit_vector",
                                            "bitand",
                                            "bitor",
                                            "bool",
                                            "catch",
                                            "cdecl",
                                            "char",
                                            "char16_t",
                                            "char32_t",
                                            "compl",
                                            "complex",
                                            "concept",
                                            "const_cast",
                                            "const_iterator",
                                            "constexpr",
                                            "decltype",
                                            "delete",
                                            "deque",
                                            "double",
                                            "dynamic_cast",
                                            "explicit",
                                            "false",
                                            "far",
                                            "float",
                                            "friend",
                                            "goto",
                                            "huge",
                                            "interrupt",
                                            "iterator",
                                            "list",
                                            "long",
                                            "map",
                                            "mutable",
                                            "namespace",
                                            "near",
                                            "noexcept",
                                            "not_eq",
                                            "nullptr",
                                            "operator",
                                            "or_eq",
                                            "override",
                                            "pascal",
                                            "private",
                                            "public",
                                            "queue",
                                            "register",
                                            "requires",
                                            "sc_clock",
                                            "sc_in",
                                            "sc_inout",
                                            "sc_out",
                                            "sc_signal",
                                            "sensitive",
                                            "sensitive_neg",
                                            "sensitive_pos",
                                            "set",
                                            "short",
                                            "sizeof",
                                            "stack",
                                            "static_assert",
                                            "static_cast",
                                            "switch",
                                            "synchronized",
                                            "template",
                                            "thread_local",
                                            "throw",
                                            "transaction_safe",
                                            "transaction_safe_dynamic",
                                            "true",
                                            "try",
                                            "type_info",
                                            "typeid",
                                            "typename",
                                            "uint16_t",
                                            "uint32_t",
                                            "uint8_t",
                                            "using",
                                            "vector",
                                            "volatile",
                                            "wchar_t",
                                            "xor_eq"};

bool isKeyword(StringRef name) {
  static const llvm::StringSet<> set = [] {
    llvm::StringSet<> words(llvm::from_range, keywords);
    for (StringRef word : cppWords)
      words.insert(word);
    return words;
  }();
  return set.contains(name);
}

/// A legal, non-reserved identifier made from `name`.
std::string legalize(StringRef name) {
  std::string result;
  for (char c : name)
    result += llvm::isAlnum(c) || c == '_' ? c : '_';
  if (result.empty() || llvm::isDigit(result.front()))
    result.insert(result.begin(), '_');
  if (isKeyword(result))
    result += '_';
  return result;
}

/// Verilator replaces identifiers of 128 characters or more by a hash of its
/// own, after which `--top-module` no longer finds the module. Longer module
/// names are cut and told apart by a hash of the whole name, leaving room
/// for a suffix that makes them unique.
std::string shortModuleName(StringRef name) {
  constexpr size_t maxLength = 120;
  std::string legal = legalize(name);
  if (legal.size() <= maxLength)
    return legal;
  std::string tail =
      "_" + llvm::utohexstr(llvm::xxh3_64bits(legal), /*LowerCase=*/true, 16);
  return legal.substr(0, maxLength - tail.size()) + tail;
}

/// The names taken in one SystemVerilog scope.
class NameTable {
public:
  std::string unique(StringRef base) {
    std::string legal = legalize(base);
    if (used.insert(legal).second)
      return legal;
    // Counting on from the last suffix given to this base keeps many values
    // of one name linear.
    for (unsigned &i = nextSuffix[legal];;) {
      std::string candidate = legal + "_" + std::to_string(++i);
      if (used.insert(candidate).second)
        return candidate;
    }
  }

private:
  llvm::StringSet<> used;
  llvm::StringMap<unsigned> nextSuffix;
};

/// The name a location gives, looking through fused and call-site wrappers.
std::optional<StringRef> nameOf(Location loc) {
  if (auto named = dyn_cast<NameLoc>(loc))
    return named.getName().getValue();
  if (auto callSite = dyn_cast<CallSiteLoc>(loc))
    return nameOf(callSite.getCallee());
  if (auto fused = dyn_cast<FusedLoc>(loc))
    for (Location inner : fused.getLocations())
      if (auto name = nameOf(inner))
        return name;
  return std::nullopt;
}

/// The bit width of a value that becomes a signal: a signless integer or a
/// clock.
std::optional<unsigned> widthOf(Type type) {
  if (isa<seq::ClockType>(type))
    return 1;
  if (auto integer = dyn_cast<IntegerType>(type))
    if (integer.isSignless() && integer.getWidth() > 0)
      return integer.getWidth();
  return std::nullopt;
}

std::string declType(unsigned width) {
  if (width == 1)
    return "logic";
  return "logic [" + std::to_string(width - 1) + ":0]";
}

std::string literal(const APInt &value) {
  return std::to_string(value.getBitWidth()) + "'h" +
         llvm::toString(value, 16, /*Signed=*/false);
}

std::string literal(unsigned width, uint64_t value) {
  return literal(APInt(width, value));
}

std::string msb(const std::string &name, unsigned width) {
  if (width == 1)
    return name;
  return name + "[" + std::to_string(width - 1) + "]";
}

/// A Verilog string literal with the bytes of `text`. A string that is not
/// a format of its own (`literalPercent`) has its `%` doubled, since the
/// tasks that take it read it as a format.
std::string quote(StringRef text, bool literalPercent = false) {
  std::string result = "\"";
  for (unsigned char c : text) {
    switch (c) {
    case '\\':
      result += "\\\\";
      break;
    case '"':
      result += "\\\"";
      break;
    case '\n':
      result += "\\n";
      break;
    case '\t':
      result += "\\t";
      break;
    case '%':
      result += literalPercent ? "%%" : "%";
      break;
    default:
      // A backtick is written as an escape too, so that no preprocessor
      // ever sees one inside a string.
      if (c >= 0x20 && c < 0x7f && c != '`')
        result += static_cast<char>(c);
      else
        // Three digits always, so that a digit after it is not read as part
        // of the escape.
        llvm::raw_string_ostream(result)
            << llvm::format("\\%03o", static_cast<unsigned>(c));
    }
  }
  return result + "\"";
}

InFlightDiagnostic unsupported(Operation *op) {
  return op->emitError() << "'" << op->getName()
                         << "' is not supported by the SystemVerilog export";
}

/// The number of values a Verilog format string takes, or why it is not
/// one that the export writes: `%` with an optional width and one of the
/// integer conversions, `%m`, or `%%`.
FailureOr<unsigned> formatValues(StringRef format, std::string &problem) {
  unsigned values = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] != '%')
      continue;
    size_t start = i++;
    while (i < format.size() && llvm::isDigit(format[i]))
      ++i;
    if (i == format.size()) {
      problem = "ends in an unfinished '" + format.substr(start).str() + "'";
      return failure();
    }
    char conversion = llvm::toLower(format[i]);
    bool plain = i == start + 1;
    if (conversion == '%' && plain)
      continue;
    if (conversion == 'm' && plain)
      continue;
    if (StringRef("bcdhostx").contains(conversion)) {
      ++values;
      continue;
    }
    problem = "has '" + format.substr(start, i + 1 - start).str() +
              "', which is not a conversion the export writes";
    return failure();
  }
  return values;
}

/// Where a body sits, which decides how its registers and prints are
/// clocked.
enum class BodyKind { Module, Formal, Bmc, Simulation };

/// What drives a register's or a statement's clock in a design or a formal
/// test, found by following the clock back through the clock conversions.
struct ClockSource {
  enum Kind {
    /// The design clock: one tick per cycle.
    Design,
    /// `seq.const_clock`: never ticks.
    Constant,
    /// `seq.to_clock` of an `i1` signal: ticks where the signal has an edge.
    Signal,
    /// Anything else, which has no meaning in a design.
    Other
  } kind = Other;
  /// The design clock, the constant clock, the signal or the other value.
  Value root;
  /// An odd number of inversions on the way.
  bool inverted = false;
};

struct Statement;

/// A temporal sequence or property as SystemVerilog, with how tightly its
/// outermost operator binds.
struct TemporalText {
  /// Loosest first.
  enum Binding { Implication, Or, And, Not, Concat, Repeat, Primary };
  std::string text;
  Binding binding;
};

/// Writes the signals and logic of one block into one SystemVerilog module.
/// Errors are reported as they are found and emission goes on, so that one
/// run reports every operation that does not export.
class BodyEmitter {
public:
  BodyEmitter(BodyKind kind, NameTable &names) : kind(kind), names(names) {}

  /// Finds the clock source of every register and clocked statement of a
  /// design or formal test (`designClock` is its design clock, if it has
  /// one), checks the block for cycles and takes the statement labels. Runs
  /// before any argument is named, so that labels keep their names.
  LogicalResult prepare(Block &block, Value designClock);

  /// Names a block argument; the caller declares it.
  std::string nameArgument(BlockArgument arg, StringRef fallback) {
    std::string name = names.unique(nameOf(arg.getLoc()).value_or(fallback));
    valueNames[arg] = name;
    return name;
  }

  /// The clock that prints use, none when the body has no single clock.
  void setPrintClock(std::string clock) { printClock = std::move(clock); }

  /// A harness's flag that rises with the edge at which its run ends; no
  /// statement is evaluated once it is high.
  void setFinishedFlag(std::string flag) { finished = std::move(flag); }
  /// Writes temporal statements as concurrent assertions on the cycles of
  /// `designClock` (null in a formal test without a clock) instead of
  /// refusing them.
  void setConcurrent(Value designClock) {
    concurrent = true;
    concurrentClock = designClock;
  }

  LogicalResult emit(Block &block, raw_ostream &decls, raw_ostream &logic);

  std::string nameOfValue(Value value) { return valueNames.lookup(value); }

  /// A harness's prints, in order, each one SystemVerilog statement.
  ArrayRef<std::string> harnessPrints() const { return prints; }
  /// Whether a harness's output ends within a line after its prints.
  bool outputLineOpen() const { return lineOpen; }

private:
  bool designLike() const {
    return kind == BodyKind::Module || kind == BodyKind::Formal;
  }
  ClockSource traceClock(Value clock);
  bool readsDesignClock(Value signal);
  LogicalResult checkClock(Operation &op, const ClockSource &source);
  LogicalResult checkCycles(Block &block);
  bool twoEdgeStatements(Operation &op) const;
  LogicalResult nameResults(Operation &op);
  LogicalResult emitOp(Operation &op, raw_ostream &decls, raw_ostream &logic);
  LogicalResult emitArith(Operation &op, raw_ostream &decls,
                          raw_ostream &logic);
  LogicalResult emitDivision(Operation &op, bool remainder, raw_ostream &decls,
                             raw_ostream &logic);
  LogicalResult emitStatement(Operation &op, raw_ostream &decls,
                              raw_ostream &logic);
  const std::string &pastClock(const std::string &clock, raw_ostream &decls,
                               raw_ostream &logic);
  LogicalResult emitPrint(verif::PrintOp print, raw_ostream &logic);
  LogicalResult emitRegister(seq::CompRegOp reg, raw_ostream &decls,
                             raw_ostream &logic);
  LogicalResult emitArrayRegister(seq::CompRegOp reg, raw_ostream &decls,
                                  raw_ostream &logic);
  FailureOr<std::string> arrayRead(Operation *user, Value array,
                                   const std::string &index);
  LogicalResult arrayUpdate(Operation *reg, Value next, const std::string &name,
                            const std::string &indent, std::string &out);
  std::optional<std::string> property(Operation *statement, Value value);
  LogicalResult emitConcurrent(Operation &op, const Statement &s,
                               raw_ostream &logic);
  std::optional<TemporalText> temporalText(Value value);

  BodyKind kind;
  NameTable &names;
  llvm::DenseMap<Value, std::string> valueNames;
  std::optional<std::string> printClock;
  std::string finished;
  /// The design clock of a design or formal test.
  Value designClock;
  /// A formal test without registers: every statement is checked once.
  bool combinational = false;
  /// The source of each clock value followed so far.
  llvm::DenseMap<Value, ClockSource> traced;
  /// The clock source of each register and clocked statement of a
  /// sequential design or formal test.
  llvm::DenseMap<Operation *, ClockSource> sources;
  /// Whether a signal depends, within a cycle, on the design clock's level.
  llvm::DenseMap<Value, bool> gated;
  /// The statement labels of each labelled statement: one, or two for a
  /// statement written as its two single edges.
  llvm::DenseMap<Operation *, SmallVector<std::string, 2>> labelNames;
  /// Operations whose results could not be named: they are not emitted.
  llvm::DenseSet<Operation *> skipped;
  /// For the formal tools: a flag that is set from the second step on, and
  /// each clock's level at the step before.
  std::string pastValid;
  llvm::StringMap<std::string> pastClocks;
  std::vector<std::string> prints;
  bool lineOpen = false;
  /// Temporal statements are written as concurrent assertions, on the
  /// cycles of this clock; `ltl` operations are then written where they are
  /// used.
  bool concurrent = false;
  Value concurrentClock;
};

/// The clock operand of a clocked statement.
Value statementClock(Operation &op) {
  return llvm::TypeSwitch<Operation *, Value>(&op)
      .Case<verif::ClockedAssertOp, verif::ClockedAssumeOp,
            verif::ClockedCoverOp>([](auto s) { return s.getClock(); })
      .Default([](Operation *) { return Value(); });
}

ClockSource BodyEmitter::traceClock(Value clock) {
  // Every value on the way is remembered with its source, so that long
  // chains of conversions are walked once.
  SmallVector<std::pair<Value, bool>> path;
  llvm::SmallPtrSet<Operation *, 8> seen;
  bool inverted = false;
  std::optional<ClockSource> known;
  while (true) {
    if (auto it = traced.find(clock); it != traced.end()) {
      known = it->second;
      break;
    }
    path.emplace_back(clock, inverted);
    Operation *def = clock.getDefiningOp();
    // A cycle of conversions is reported as a combinational cycle; it ends
    // the walk here.
    if (!def || !seen.insert(def).second)
      break;
    if (auto from = dyn_cast<seq::FromClockOp>(def)) {
      clock = from.getInput();
    } else if (auto to = dyn_cast<seq::ToClockOp>(def)) {
      clock = to.getInput();
    } else if (auto inverter = dyn_cast<seq::ClockInverterOp>(def)) {
      clock = inverter.getInput();
      inverted = !inverted;
    } else {
      break;
    }
  }
  ClockSource end;
  if (known) {
    end = {known->kind, known->root, known->inverted != inverted};
  } else {
    ClockSource::Kind sourceKind = ClockSource::Other;
    if (designClock && clock == designClock)
      sourceKind = ClockSource::Design;
    else if (clock.getDefiningOp<seq::ConstClockOp>())
      sourceKind = ClockSource::Constant;
    else if (clock.getType().isInteger(1) &&
             !clock.getDefiningOp<seq::FromClockOp>())
      sourceKind = ClockSource::Signal;
    end = {sourceKind, clock, inverted};
  }
  for (auto [value, before] : path)
    traced[value] = {end.kind, end.root, end.inverted != before};
  return traced.lookup(path.empty() ? clock : path.front().first);
}

bool BodyEmitter::readsDesignClock(Value signal) {
  if (!designClock)
    return false;
  auto [cached, inserted] = gated.try_emplace(signal, false);
  if (!inserted)
    return cached->second;
  // The combinational cone of the signal, up to the registers: the design
  // clock in it is reached through some operation other than the clock
  // conversions, since those lead from the signal to itself.
  SmallVector<Value> work = {signal};
  llvm::DenseSet<Value> seen;
  bool reads = false;
  while (!work.empty() && !reads) {
    Value value = work.pop_back_val();
    if (!seen.insert(value).second)
      continue;
    if (value == designClock) {
      reads = true;
      break;
    }
    Operation *def = value.getDefiningOp();
    if (!def || isa<seq::CompRegOp>(def))
      continue;
    llvm::append_range(work, def->getOperands());
  }
  gated[signal] = reads;
  return reads;
}

LogicalResult BodyEmitter::checkClock(Operation &op,
                                      const ClockSource &source) {
  bool isRegister = isa<seq::CompRegOp>(op);
  switch (source.kind) {
  case ClockSource::Design:
    if (isRegister && source.inverted)
      return op.emitError()
             << "'seq.compreg' on the inverted design clock has no meaning: "
                "the design clock ticks once per cycle and has no level of "
                "its own";
    return success();
  case ClockSource::Constant:
    return success();
  case ClockSource::Signal:
    if (readsDesignClock(source.root))
      return op.emitError()
             << "'" << op.getName()
             << "' has a gated clock: its clock signal depends on the "
                "design clock's level other than through clock conversions";
    return success();
  case ClockSource::Other:
    break;
  }
  return op.emitError() << "'" << op.getName()
                        << "' has a clock that is neither the design clock, a "
                           "constant clock nor a clock made from a signal";
}

/// Reports one operation of a cycle that passes through no register: such a
/// cycle has no value, and the tools would each read it differently. In a
/// design, a register clocked by a signal takes its value within the cycle
/// at which the signal has its edge, so it depends on that signal.
LogicalResult BodyEmitter::checkCycles(Block &block) {
  enum class State { Unseen, Open, Done };
  llvm::DenseMap<Operation *, State> state;
  auto inputs = [&](Operation *op) {
    SmallVector<Operation *> result;
    SmallVector<Value> operands(op->getOperands());
    if (isa<seq::CompRegOp>(op)) {
      auto source = sources.find(op);
      operands.clear();
      if (source != sources.end() && source->second.kind == ClockSource::Signal)
        operands.push_back(cast<seq::CompRegOp>(op).getClk());
    }
    for (Value operand : operands)
      if (Operation *def = operand.getDefiningOp())
        if (def->getBlock() == &block)
          result.push_back(def);
    return result;
  };
  // Depth first without recursion: designs can be deep.
  for (Operation &root : block) {
    if (state.lookup(&root) != State::Unseen)
      continue;
    SmallVector<std::pair<Operation *, SmallVector<Operation *>>> stack;
    state[&root] = State::Open;
    stack.emplace_back(&root, inputs(&root));
    while (!stack.empty()) {
      auto &[op, pending] = stack.back();
      if (pending.empty()) {
        state[op] = State::Done;
        stack.pop_back();
        continue;
      }
      Operation *next = pending.pop_back_val();
      State seen = state.lookup(next);
      if (seen == State::Open) {
        // The cycle is the part of the stack from `next` on.
        auto start = llvm::find_if(
            stack, [&](const auto &frame) { return frame.first == next; });
        for (auto frame = start; frame != stack.end(); ++frame)
          if (isa<seq::CompRegOp>(frame->first))
            return frame->first->emitError()
                   << "'seq.compreg' has a clock that depends on the "
                      "register's own value within a cycle";
        return next->emitError()
               << "is on a combinational cycle, which has no SystemVerilog "
                  "form";
      }
      if (seen == State::Unseen) {
        state[next] = State::Open;
        stack.emplace_back(next, inputs(next));
      }
    }
  }
  return success();
}

/// Whether a statement on either edge is written, for simulators, as one
/// statement per edge.
bool BodyEmitter::twoEdgeStatements(Operation &op) const {
  auto edge = op.getAttrOfType<verif::ClockEdgeAttr>("edge");
  if (!edge || edge.getValue() != verif::ClockEdge::BothEdges)
    return false;
  if (!designLike())
    return true;
  auto source = sources.find(&op);
  return source != sources.end() &&
         source->second.kind != ClockSource::Design &&
         source->second.kind != ClockSource::Constant;
}

LogicalResult BodyEmitter::prepare(Block &block, Value clock) {
  designClock = clock;
  bool ok = true;
  if (kind == BodyKind::Formal)
    combinational = llvm::none_of(
        block, [](Operation &op) { return isa<seq::CompRegOp>(op); });
  if (designLike() && !combinational)
    for (Operation &op : block) {
      Value opClock = isa<seq::CompRegOp>(op)
                          ? cast<seq::CompRegOp>(op).getClk()
                          : statementClock(op);
      if (!opClock)
        continue;
      ClockSource source = traceClock(opClock);
      sources.try_emplace(&op, source);
      if (failed(checkClock(op, source)))
        ok = false;
    }
  if (failed(checkCycles(block)))
    ok = false;
  // Labels name what a failing check reports, so they are taken first.
  for (Operation &op : block) {
    auto label = op.getAttrOfType<StringAttr>("label");
    if (!label || !isa<verif::AssertOp, verif::AssumeOp, verif::CoverOp,
                       verif::ClockedAssertOp, verif::ClockedAssumeOp,
                       verif::ClockedCoverOp>(op))
      continue;
    auto &labels = labelNames[&op];
    labels.push_back(names.unique(label.getValue()));
    if (twoEdgeStatements(op))
      labels.push_back(names.unique(label.getValue().str() + "_negedge"));
  }
  return success(ok);
}

std::string defaultName(Operation &op) {
  return llvm::TypeSwitch<Operation *, std::string>(&op)
      .Case<hw::ConstantOp, arith::ConstantOp>(
          [](auto) { return std::string("c"); })
      .Case([](verif::SymbolicValueOp symbolic) {
        return symbolic.getName() ? symbolic.getName()->str()
                                  : std::string("sym");
      })
      .Case([](seq::CompRegOp) { return std::string("reg"); })
      .Default(
          [](Operation *op) { return op->getName().stripDialect().str(); });
}

LogicalResult BodyEmitter::nameResults(Operation &op) {
  // Strings and ltl constants are written where they are used.
  if (isa<verif::FormatVerilogStringOp, ltl::BooleanConstantOp>(op) ||
      (concurrent && isa<ltl::LTLDialect>(op.getDialect())))
    return success();
  // An array register is an unpacked array; the other array values are
  // written where a read or a register's update uses them.
  if (op.getNumResults() == 1 &&
      isa<hw::ArrayType>(op.getResult(0).getType())) {
    if (auto reg = dyn_cast<seq::CompRegOp>(op))
      valueNames[reg] =
          names.unique(nameOf(op.getLoc()).value_or(StringRef("mem")).str());
    else if (!isa<hw::ArrayWriteOp, hw::ArrayBroadcastOp, arith::SelectOp>(op))
      return unsupported(&op) << ": arrays are exported as registers, read "
                                 "and written";
    return success();
  }
  for (Value result : op.getResults()) {
    if (!widthOf(result.getType()))
      return unsupported(&op) << ": results of type " << result.getType()
                              << " have no SystemVerilog form";
    std::string base =
        nameOf(op.getLoc()).value_or(StringRef(defaultName(op))).str();
    valueNames[result] = names.unique(base);
  }
  return success();
}

LogicalResult BodyEmitter::emit(Block &block, raw_ostream &decls,
                                raw_ostream &logic) {
  bool ok = true;
  for (Operation &op : block)
    if (!op.hasTrait<OpTrait::IsTerminator>() && failed(nameResults(op))) {
      skipped.insert(&op);
      ok = false;
    }
  for (Operation &op : block)
    if (!op.hasTrait<OpTrait::IsTerminator>() && !skipped.contains(&op) &&
        failed(emitOp(op, decls, logic)))
      ok = false;
  return success(ok);
}

LogicalResult BodyEmitter::emitOp(Operation &op, raw_ostream &decls,
                                  raw_ostream &logic) {
  if (op.getNumRegions() != 0)
    return unsupported(&op);
  if (concurrent && isa_and_nonnull<ltl::LTLDialect>(op.getDialect()))
    return success();
  for (Value result : op.getResults())
    if (valueNames.count(result) && !(isa<seq::CompRegOp>(op)) &&
        !isa<verif::SymbolicValueOp>(op))
      decls << "  " << declType(*widthOf(result.getType())) << " "
            << valueNames[result] << ";\n";

  auto assign = [&](Value result, const std::string &expr) {
    logic << "  assign " << valueNames[result] << " = " << expr << ";\n";
    return success();
  };
  auto operand = [&](unsigned i) { return valueNames[op.getOperand(i)]; };

  return llvm::TypeSwitch<Operation *, LogicalResult>(&op)
      .Case([&](hw::ConstantOp constant) {
        return assign(constant, literal(constant.getValue()));
      })
      .Case([&](arith::ConstantOp constant) -> LogicalResult {
        auto value = dyn_cast<IntegerAttr>(constant.getValue());
        if (!value)
          return unsupported(&op);
        return assign(constant, literal(value.getValue()));
      })
      .Case([&](seq::ConstClockOp clock) {
        return assign(
            clock, clock.getValue() == seq::ClockConst::High ? "1'b1" : "1'b0");
      })
      .Case([&](seq::FromClockOp from) {
        ClockSource source = traceClock(from.getInput());
        if (!designLike() || source.kind != ClockSource::Design)
          return assign(from, operand(0));
        // The design clock has no level of its own: it reads as low, as the
        // registers see it just before the edge that ends the cycle.
        std::string name = valueNames[from];
        logic << "`ifdef FORMAL\n  assign " << name << " = "
              << (source.inverted ? "1'b1" : "1'b0") << ";\n`else\n  assign "
              << name << " = " << operand(0) << ";\n`endif\n";
        return success();
      })
      .Case([&](seq::ToClockOp to) { return assign(to, operand(0)); })
      .Case([&](seq::ClockInverterOp inverter) {
        return assign(inverter, "~" + operand(0));
      })
      .Case([&](UnrealizedConversionCastOp cast) -> LogicalResult {
        if (cast->getNumOperands() != 1 || cast->getNumResults() != 1 ||
            cast->getOperand(0).getType() != cast->getResult(0).getType())
          return unsupported(&op) << ": only the identity cast is exported";
        return assign(cast->getResult(0), operand(0));
      })
      .Case([&](seq::CompRegOp reg) {
        if (isa<hw::ArrayType>(reg.getType()))
          return emitArrayRegister(reg, decls, logic);
        return emitRegister(reg, decls, logic);
      })
      .Case([&](hw::ArrayReadOp read) -> LogicalResult {
        FailureOr<std::string> expr =
            arrayRead(read, read.getArray(), operand(1));
        if (failed(expr))
          return failure();
        return assign(read, *expr);
      })
      .Case<hw::ArrayWriteOp, hw::ArrayBroadcastOp>(
          [](auto) { return success(); })
      .Case([&](hw::ArrayEqOp) -> LogicalResult {
        return unsupported(&op) << ": arrays are not compared by the export "
                                   "yet";
      })
      .Case([&](verif::SymbolicValueOp symbolic) -> LogicalResult {
        if (kind != BodyKind::Formal)
          return unsupported(&op)
                 << ": symbolic values are exported in formal tests only";
        std::string name = valueNames[symbolic];
        std::string type = declType(*widthOf(symbolic.getType()));
        // A fresh value is free at every cycle, like an input.
        bool fresh = symbolic->hasAttr(tosmt::kFreshAttrName);
        decls << "`ifdef FORMAL\n  (* " << (fresh ? "anyseq" : "anyconst")
              << " *) " << type << " " << name
              << ";\n`else\n  // A simulator has no symbolic values: zero "
                 "stands in.\n  "
              << type << " " << name << " = "
              << literal(*widthOf(symbolic.getType()), 0) << ";\n`endif\n";
        return success();
      })
      .Case<verif::AssertOp, verif::AssumeOp, verif::CoverOp,
            verif::ClockedAssertOp, verif::ClockedAssumeOp,
            verif::ClockedCoverOp>(
          [&](auto) { return emitStatement(op, decls, logic); })
      .Case([&](verif::PrintOp print) { return emitPrint(print, logic); })
      .Case<verif::FormatVerilogStringOp, ltl::BooleanConstantOp>(
          [](auto) { return success(); })
      .Default([&](Operation *) -> LogicalResult {
        if (isa<arith::SelectOp>(op) &&
            isa<hw::ArrayType>(op.getResult(0).getType()))
          return success();
        if (isa_and_nonnull<arith::ArithDialect>(op.getDialect()))
          return emitArith(op, decls, logic);
        return unsupported(&op);
      });
}

LogicalResult BodyEmitter::emitArith(Operation &op, raw_ostream &decls,
                                     raw_ostream &logic) {
  for (Value value : op.getOperands())
    if (!isa<IntegerType>(value.getType()) || !widthOf(value.getType()))
      return unsupported(&op) << ": only signless integer operands are "
                                 "exported";
  if (op.getNumResults() != 1)
    return unsupported(&op);
  Value result = op.getResult(0);
  unsigned width = *widthOf(result.getType());
  auto name = [&](unsigned i) { return valueNames[op.getOperand(i)]; };
  auto binary = [&](StringRef symbol) {
    return name(0) + " " + symbol.str() + " " + name(1);
  };
  // Shifts by the width or more give what the SMT-LIB operators give; the
  // explicit guard keeps that independent of how a tool treats the amount.
  auto shift = [&](StringRef shifted, std::string beyond) {
    return "(" + name(1) + " < " + literal(width, width) + ") ? " +
           shifted.str() + " : " + beyond;
  };
  std::string zero = literal(width, 0);
  if (isa<arith::DivSIOp, arith::RemSIOp>(op))
    return emitDivision(op, isa<arith::RemSIOp>(op), decls, logic);

  std::optional<std::string> expr =
      llvm::TypeSwitch<Operation *, std::optional<std::string>>(&op)
          .Case([&](arith::AddIOp) { return binary("+"); })
          .Case([&](arith::SubIOp) { return binary("-"); })
          .Case([&](arith::MulIOp) { return binary("*"); })
          .Case([&](arith::AndIOp) { return binary("&"); })
          .Case([&](arith::OrIOp) { return binary("|"); })
          .Case([&](arith::XOrIOp) { return binary("^"); })
          .Case([&](arith::DivUIOp) {
            return "(" + name(1) + " == " + zero + ") ? " +
                   literal(APInt::getAllOnes(width)) + " : " + binary("/");
          })
          .Case([&](arith::RemUIOp) {
            return "(" + name(1) + " == " + zero + ") ? " + name(0) + " : " +
                   binary("%");
          })
          .Case([&](arith::ShLIOp) { return shift(binary("<<"), zero); })
          .Case([&](arith::ShRUIOp) { return shift(binary(">>"), zero); })
          .Case([&](arith::ShRSIOp) {
            // $unsigned makes the shift self-determined, so that the
            // unsigned other arm does not turn it into a logical shift.
            // Verilator 5.006 computes the arithmetic shift wrongly when the
            // amount is a variable of more than 32 bits; behind the guard,
            // the bits that can still be set are all an amount needs.
            std::string amount = name(1);
            if (width > 32)
              amount +=
                  "[" + std::to_string(llvm::Log2_32_Ceil(width) - 1) + ":0]";
            return shift(
                "$unsigned($signed(" + name(0) + ") >>> " + amount + ")",
                "{" + std::to_string(width) + "{" + msb(name(0), width) + "}}");
          })
          .Case([&](arith::CmpIOp cmp) {
            using P = arith::CmpIPredicate;
            auto isSigned = [](P p) {
              return p == P::slt || p == P::sle || p == P::sgt || p == P::sge;
            };
            StringRef symbol;
            switch (cmp.getPredicate()) {
            case P::eq:
              symbol = "==";
              break;
            case P::ne:
              symbol = "!=";
              break;
            case P::slt:
            case P::ult:
              symbol = "<";
              break;
            case P::sle:
            case P::ule:
              symbol = "<=";
              break;
            case P::sgt:
            case P::ugt:
              symbol = ">";
              break;
            case P::sge:
            case P::uge:
              symbol = ">=";
              break;
            }
            if (isSigned(cmp.getPredicate()))
              return "$signed(" + name(0) + ") " + symbol.str() + " $signed(" +
                     name(1) + ")";
            return binary(symbol);
          })
          .Case([&](arith::SelectOp) {
            return name(0) + " ? " + name(1) + " : " + name(2);
          })
          .Case([&](arith::ExtUIOp ext) {
            unsigned from = *widthOf(ext.getIn().getType());
            return "{" + literal(width - from, 0) + ", " + name(0) + "}";
          })
          .Case([&](arith::ExtSIOp ext) {
            unsigned from = *widthOf(ext.getIn().getType());
            return "{{" + std::to_string(width - from) + "{" +
                   msb(name(0), from) + "}}, " + name(0) + "}";
          })
          .Case([&](arith::TruncIOp) {
            if (width == 1)
              return name(0) + "[0]";
            return name(0) + "[" + std::to_string(width - 1) + ":0]";
          })
          .Default([&](Operation *) { return std::nullopt; });
  if (!expr)
    return unsupported(&op);
  logic << "  assign " << valueNames[result] << " = " << *expr << ";\n";
  return success();
}

// Signed division and remainder are built from the unsigned ones on the
// magnitudes, the way SMT-LIB defines bvsdiv and bvsrem: that fixes division
// by zero and the overflowing quotient of the most negative value by -1,
// which Verilog's signed operators leave to the tool.
LogicalResult BodyEmitter::emitDivision(Operation &op, bool remainder,
                                        raw_ostream &decls,
                                        raw_ostream &logic) {
  std::string result = valueNames[op.getResult(0)];
  std::string lhs = valueNames[op.getOperand(0)];
  std::string rhs = valueNames[op.getOperand(1)];
  unsigned width = *widthOf(op.getResult(0).getType());
  std::string type = declType(width);
  std::string lhsAbs = names.unique(result + "_lhs_abs");
  std::string rhsAbs = names.unique(result + "_rhs_abs");
  std::string magnitude = names.unique(result + "_abs");
  decls << "  " << type << " " << lhsAbs << ";\n  " << type << " " << rhsAbs
        << ";\n  " << type << " " << magnitude << ";\n";
  std::string lhsNeg = msb(lhs, width), rhsNeg = msb(rhs, width);
  logic << "  assign " << lhsAbs << " = " << lhsNeg << " ? -" << lhs << " : "
        << lhs << ";\n";
  logic << "  assign " << rhsAbs << " = " << rhsNeg << " ? -" << rhs << " : "
        << rhs << ";\n";
  logic << "  assign " << magnitude << " = (" << rhsAbs
        << " == " << literal(width, 0) << ") ? "
        << (remainder ? lhsAbs : literal(APInt::getAllOnes(width))) << " : "
        << lhsAbs << (remainder ? " % " : " / ") << rhsAbs << ";\n";
  std::string negate = remainder ? lhsNeg : "(" + lhsNeg + " ^ " + rhsNeg + ")";
  logic << "  assign " << result << " = " << negate << " ? -" << magnitude
        << " : " << magnitude << ";\n";
  return success();
}

LogicalResult BodyEmitter::emitRegister(seq::CompRegOp reg, raw_ostream &decls,
                                        raw_ostream &logic) {
  if (kind == BodyKind::Bmc)
    return unsupported(reg)
           << ": registers of a bounded model checking problem are the "
              "circuit's last arguments";
  std::string name = valueNames[reg];
  std::string input = valueNames[reg.getInput()];
  std::string clock = valueNames[reg.getClk()];
  std::string type = declType(*widthOf(reg.getType()));
  // Declared with the initial value, which both tools take as the state at
  // time zero; without one the start is left to the tool.
  std::string initial;
  if (auto value = reg.getInitial())
    initial = " = " + literal(value->sextOrTrunc(*widthOf(reg.getType())));
  std::string simulated =
      "  always_ff @(posedge " + clock + ") " + name + " <= " + input + ";\n";
  auto source = sources.find(reg);
  if (source == sources.end()) {
    decls << "  " << type << " " << name << initial << ";\n";
    logic << simulated;
    return success();
  }
  // For the formal tools a design's step is a cycle.
  switch (source->second.kind) {
  case ClockSource::Design:
  case ClockSource::Other:
    // The design clock ticks at every step.
    decls << "  " << type << " " << name << initial << ";\n";
    logic << "`ifdef FORMAL\n  always @($global_clock) " << name
          << " <= " << input << ";\n`else\n"
          << simulated << "`endif\n";
    return success();
  case ClockSource::Constant:
    // A constant clock never ticks: the register keeps its start value.
    decls << "  " << type << " " << name << initial << ";\n";
    logic << "`ifdef FORMAL\n  always @($global_clock) " << name
          << " <= " << name << ";\n`else\n"
          << simulated << "`endif\n";
    return success();
  case ClockSource::Signal:
    break;
  }
  // A clock made from a signal ticks between two steps when the signal has
  // its edge there, which only the later step shows: the register is the
  // data input of the step before at such a step, and keeps its value of
  // the step before at the others.
  std::string held = names.unique(name + "_last");
  std::string data = names.unique(name + "_input_last");
  decls << "`ifdef FORMAL\n  " << type << " " << name << ";\n  " << type << " "
        << held << initial << ";\n  " << type << " " << data << ";\n`else\n  "
        << type << " " << name << initial << ";\n`endif\n";
  const std::string &past = pastClock(clock, decls, logic);
  logic << "`ifdef FORMAL\n  always @($global_clock) " << held << " <= " << name
        << ";\n  always @($global_clock) " << data << " <= " << input
        << ";\n  assign " << name << " = (" << pastValid << " && !" << past
        << " && " << clock << ") ? " << data << " : " << held << ";\n`else\n"
        << simulated << "`endif\n";
  return success();
}

// The element of an array value at `index` (a signal name), as an
// expression: writes and selects become conditions, down to a register.
FailureOr<std::string> BodyEmitter::arrayRead(Operation *user, Value array,
                                              const std::string &index) {
  std::string expr;
  std::string close;
  while (true) {
    Operation *def = array.getDefiningOp();
    if (auto reg = dyn_cast_or_null<seq::CompRegOp>(def)) {
      expr += valueNames[reg] + "[" + index + "]";
      break;
    }
    if (auto write = dyn_cast_or_null<hw::ArrayWriteOp>(def)) {
      expr += "(" + index + " == " + valueNames[write.getIndex()] + ") ? " +
              valueNames[write.getValue()] + " : (";
      close += ")";
      array = write.getArray();
      continue;
    }
    if (auto broadcast = dyn_cast_or_null<hw::ArrayBroadcastOp>(def)) {
      expr += valueNames[broadcast.getValue()];
      break;
    }
    if (auto select = dyn_cast_or_null<arith::SelectOp>(def)) {
      FailureOr<std::string> other =
          arrayRead(user, select.getFalseValue(), index);
      if (failed(other))
        return failure();
      expr += valueNames[select.getCondition()] + " ? (";
      close += ") : (" + *other + ")";
      array = select.getTrueValue();
      continue;
    }
    return unsupported(user) << ": only arrays held in registers are "
                                "exported, not arrays that are ports or "
                                "symbolic values";
  }
  return expr + close;
}

// The writes that make register `name` take `next`, as statements of an
// always block (nonblocking, so that a later write wins).
LogicalResult BodyEmitter::arrayUpdate(Operation *reg, Value next,
                                       const std::string &name,
                                       const std::string &indent,
                                       std::string &out) {
  Operation *def = next.getDefiningOp();
  if (def == reg)
    return success();
  if (auto write = dyn_cast_or_null<hw::ArrayWriteOp>(def)) {
    if (failed(arrayUpdate(reg, write.getArray(), name, indent, out)))
      return failure();
    out += indent + name + "[" + valueNames[write.getIndex()] +
           "] <= " + valueNames[write.getValue()] + ";\n";
    return success();
  }
  if (auto select = dyn_cast_or_null<arith::SelectOp>(def)) {
    std::string then, otherwise;
    if (failed(arrayUpdate(reg, select.getTrueValue(), name, indent + "  ",
                           then)) ||
        failed(arrayUpdate(reg, select.getFalseValue(), name, indent + "  ",
                           otherwise)))
      return failure();
    if (then.empty() && otherwise.empty())
      return success();
    out += indent + "if (" + valueNames[select.getCondition()] + ") begin\n" +
           then + indent + "end else begin\n" + otherwise + indent + "end\n";
    return success();
  }
  // A whole array from elsewhere: element by element.
  auto type = cast<hw::ArrayType>(next.getType());
  std::string counter = names.unique(name + "_i");
  std::string element = counter;
  if (type.getIndexWidth() < 32)
    element = counter + "[" + std::to_string(type.getIndexWidth() - 1) + ":0]";
  std::string from;
  if (auto broadcast = dyn_cast_or_null<hw::ArrayBroadcastOp>(def))
    from = valueNames[broadcast.getValue()];
  else if (auto other = dyn_cast_or_null<seq::CompRegOp>(def))
    from = valueNames[other] + "[" + element + "]";
  else
    return unsupported(reg) << ": only arrays held in registers are "
                               "exported, not arrays that are ports or "
                               "symbolic values";
  out += indent + "for (int " + counter + " = 0; " + counter + " < " +
         std::to_string(uint64_t(1) << type.getIndexWidth()) + "; " + counter +
         "++) " + name + "[" + element + "] <= " + from + ";\n";
  return success();
}

LogicalResult BodyEmitter::emitArrayRegister(seq::CompRegOp reg,
                                             raw_ostream &decls,
                                             raw_ostream &logic) {
  if (kind == BodyKind::Bmc)
    return unsupported(reg)
           << ": registers of a bounded model checking problem are the "
              "circuit's last arguments";
  auto type = cast<hw::ArrayType>(reg.getType());
  std::string name = valueNames[reg];
  std::string clock = valueNames[reg.getClk()];
  uint64_t size = uint64_t(1) << type.getIndexWidth();
  decls << "  " << declType(type.getElementWidth()) << " " << name
        << " [0:" << size - 1 << "];\n";
  if (auto value = reg.getInitial()) {
    std::string counter = names.unique(name + "_init");
    decls << "  initial for (int " << counter << " = 0; " << counter << " < "
          << size << "; " << counter << "++) " << name << "[" << counter
          << "] = " << literal(value->sextOrTrunc(type.getElementWidth()))
          << ";\n";
  }
  std::string update;
  if (failed(arrayUpdate(reg, reg.getInput(), name, "    ", update)))
    return failure();
  auto block = [&](StringRef event) {
    return "  always" + event.str() + " begin\n" + update + "  end\n";
  };
  std::string simulated = block("_ff @(posedge " + clock + ")");
  auto source = sources.find(reg);
  if (source == sources.end()) {
    logic << simulated;
    return success();
  }
  switch (source->second.kind) {
  case ClockSource::Design:
  case ClockSource::Other:
    logic << "`ifdef FORMAL\n"
          << block(" @($global_clock)") << "`else\n"
          << simulated << "`endif\n";
    return success();
  case ClockSource::Constant:
    // A constant clock never ticks: the memory keeps its start contents.
    logic << "`ifndef FORMAL\n" << simulated << "`endif\n";
    return success();
  case ClockSource::Signal:
    break;
  }
  return unsupported(reg) << ": array registers on a clock made from a "
                             "signal are not exported yet";
}

std::optional<std::string> BodyEmitter::property(Operation *statement,
                                                 Value value) {
  if (auto constant = value.getDefiningOp<ltl::BooleanConstantOp>())
    return std::string(constant.getValue() ? "1'b1" : "1'b0");
  if (!value.getType().isInteger(1)) {
    // An operation that could not be written has been reported already;
    // the statement on it is not a fault of its own.
    if (Operation *def = value.getDefiningOp(); def && skipped.contains(def))
      return std::nullopt;
    unsupported(statement) << ": properties of type " << value.getType()
                           << " are not exported";
    return std::nullopt;
  }
  return valueNames[value];
}

/// A statement on a temporal sequence or property, which only the monitors
/// or concurrent assertions can say.
bool isTemporal(Value property) {
  return !property.getType().isInteger(1) &&
         !property.getDefiningOp<ltl::BooleanConstantOp>();
}

/// What the export needs of an assert-like statement.
struct Statement {
  StringRef keyword;
  Value property, enable;
  StringAttr label;
  /// For clocked statements, the edge and the clock.
  std::optional<verif::ClockEdge> edge;
  Value clock;
};

template <typename Op> Statement immediate(Op op, StringRef keyword) {
  return {keyword,           op.getProperty(), op.getEnable(),
          op.getLabelAttr(), std::nullopt,     Value()};
}

template <typename Op> Statement clocked(Op op, StringRef keyword) {
  return {keyword,           op.getProperty(), op.getEnable(),
          op.getLabelAttr(), op.getEdge(),     op.getClock()};
}

LogicalResult BodyEmitter::emitStatement(Operation &op, raw_ostream &decls,
                                         raw_ostream &logic) {
  Statement s =
      llvm::TypeSwitch<Operation *, Statement>(&op)
          .Case([](verif::AssertOp a) { return immediate(a, "assert"); })
          .Case([](verif::AssumeOp a) { return immediate(a, "assume"); })
          .Case([](verif::CoverOp a) { return immediate(a, "cover"); })
          .Case([](verif::ClockedAssertOp a) { return clocked(a, "assert"); })
          .Case([](verif::ClockedAssumeOp a) { return clocked(a, "assume"); })
          .Case([](verif::ClockedCoverOp a) { return clocked(a, "cover"); });
  if (concurrent && isTemporal(s.property))
    return emitConcurrent(op, s, logic);
  std::optional<std::string> propExpr = property(&op, s.property);
  if (!propExpr)
    return failure();
  std::string guard;
  // A harness evaluates nothing after the cycle at which it ends.
  if (!finished.empty())
    guard = "if (!" + finished + ") ";
  if (s.enable)
    guard += "if (" + valueNames[s.enable] + ") ";
  auto statement = [&](unsigned index) {
    std::string labelText;
    if (s.label)
      labelText = labelNames[&op][index] + ": ";
    return guard + labelText + s.keyword.str() + " (" + *propExpr + ");";
  };

  // A formal test without registers is one evaluation: every statement is
  // checked in it.
  if (!s.edge || combinational) {
    logic << "  always_comb " << statement(0) << "\n";
    return success();
  }
  auto source = sources.find(&op);
  if (source != sources.end()) {
    switch (source->second.kind) {
    case ClockSource::Design:
      // The design clock ticks once per cycle, whatever the edge: the
      // statement is checked at every step, the first included. Simulators
      // sample it just before the edge that ends the cycle.
      logic << "`ifdef FORMAL\n  always_comb " << statement(0)
            << "\n`else\n  always @(posedge " << valueNames[designClock] << ") "
            << statement(0) << "\n`endif\n";
      return success();
    case ClockSource::Constant:
      logic << "  // A statement on a constant clock is never checked.\n";
      return success();
    case ClockSource::Signal:
    case ClockSource::Other:
      break;
    }
  }
  std::string clock = valueNames[s.clock];
  // The formal tools check a statement at the step where its clock has
  // taken the edge, on that step's values: the edge is found against the
  // clock of the step before. Simulators read the usual clocked form, which
  // samples the values just before the edge.
  const std::string &past = pastClock(clock, decls, logic);
  std::string edgeTest =
      *s.edge == verif::ClockEdge::PosEdge   ? "!" + past + " && " + clock
      : *s.edge == verif::ClockEdge::NegEdge ? past + " && !" + clock
                                             : past + " != " + clock;
  logic << "`ifdef FORMAL\n  always_comb if (" << pastValid << " && "
        << edgeTest << ") " << statement(0) << "\n`else\n";
  // Either edge is written as the two single edges, for tools that have no
  // `edge` event control.
  if (*s.edge != verif::ClockEdge::NegEdge)
    logic << "  always @(posedge " << clock << ") " << statement(0) << "\n";
  if (*s.edge != verif::ClockEdge::PosEdge)
    logic << "  always @(negedge " << clock << ") "
          << statement(*s.edge == verif::ClockEdge::BothEdges ? 1 : 0) << "\n";
  logic << "`endif\n";
  return success();
}

/// `t` as an operand of a place that takes operators binding at least as
/// tightly as `least`. A cycle delay cannot follow another directly, so
/// after one an operand that starts with `##` is parenthesised too.
std::string operandText(const TemporalText &t, TemporalText::Binding least,
                        bool afterDelay = false) {
  if (t.binding < least || (afterDelay && StringRef(t.text).starts_with("##")))
    return "(" + t.text + ")";
  return t.text;
}

/// `##D`, or `##[D:D+L]` for a wait of D to D+L cycles.
std::string cycleDelay(uint64_t delay, std::optional<uint64_t> length) {
  if (!length || *length == 0)
    return "##" + std::to_string(delay);
  return "##[" + std::to_string(delay) + ":" + std::to_string(delay + *length) +
         "]";
}

// The operations were vetted by building their monitor: each is one of
// these, with bounded waits and repetitions.
std::optional<TemporalText> BodyEmitter::temporalText(Value value) {
  using B = TemporalText::Binding;
  if (value.getType().isInteger(1))
    return TemporalText{valueNames[value], B::Primary};
  Operation *def = value.getDefiningOp();
  if (!def)
    return std::nullopt;
  // The inputs of `def`, or none when one of them has no text.
  auto inputs = [&]() -> std::optional<SmallVector<TemporalText>> {
    SmallVector<TemporalText> texts;
    for (Value input : def->getOperands()) {
      std::optional<TemporalText> text = temporalText(input);
      if (!text)
        return std::nullopt;
      texts.push_back(std::move(*text));
    }
    return texts;
  };
  auto joined = [&](StringRef keyword,
                    B binding) -> std::optional<TemporalText> {
    std::optional<SmallVector<TemporalText>> texts = inputs();
    if (!texts)
      return std::nullopt;
    if (texts->size() == 1)
      return texts->front();
    std::string text;
    for (auto [i, input] : llvm::enumerate(*texts))
      text +=
          (i ? " " + keyword.str() + " " : "") + operandText(input, binding);
    return TemporalText{text, binding};
  };
  return llvm::TypeSwitch<Operation *, std::optional<TemporalText>>(def)
      .Case([&](ltl::BooleanConstantOp constant) {
        return TemporalText{constant.getValue() ? "1'b1" : "1'b0", B::Primary};
      })
      .Case([&](ltl::DelayOp delay) -> std::optional<TemporalText> {
        std::optional<TemporalText> input = temporalText(delay.getInput());
        if (!input)
          return std::nullopt;
        return TemporalText{cycleDelay(delay.getDelay(), delay.getLength()) +
                                " " + operandText(*input, B::Concat, true),
                            B::Concat};
      })
      .Case([&](ltl::ConcatOp concat) -> std::optional<TemporalText> {
        std::string text;
        for (auto [i, input] : llvm::enumerate(concat.getInputs())) {
          // A delayed input folds its wait into the delay that joins it:
          // `a ##1 (##2 b)` is `a ##3 b`.
          std::string join = "##1";
          auto delay = input.getDefiningOp<ltl::DelayOp>();
          if (i && delay) {
            join = cycleDelay(delay.getDelay() + 1, delay.getLength());
            input = delay.getInput();
          }
          std::optional<TemporalText> part = temporalText(input);
          if (!part)
            return std::nullopt;
          if (concat.getInputs().size() == 1)
            return part;
          text += i ? " " + join + " " + operandText(*part, B::Concat, true)
                    : operandText(*part, B::Concat);
        }
        return TemporalText{text, B::Concat};
      })
      .Case([&](ltl::RepeatOp repeat) -> std::optional<TemporalText> {
        std::optional<TemporalText> input = temporalText(repeat.getInput());
        if (!input)
          return std::nullopt;
        uint64_t count = repeat.getCount();
        std::string range = std::to_string(count);
        if (std::optional<uint64_t> more = repeat.getMore(); more && *more)
          range += ":" + std::to_string(count + *more);
        return TemporalText{
            operandText(*input, B::Primary) + "[*" + range + "]", B::Repeat};
      })
      .Case([&](ltl::AndOp) { return joined("and", B::And); })
      .Case([&](ltl::OrOp) { return joined("or", B::Or); })
      .Case([&](ltl::NotOp notOp) -> std::optional<TemporalText> {
        std::optional<TemporalText> input = temporalText(notOp.getInput());
        if (!input)
          return std::nullopt;
        return TemporalText{"not " + operandText(*input, B::Primary), B::Not};
      })
      .Case([&](ltl::ImplicationOp implication) -> std::optional<TemporalText> {
        std::optional<TemporalText> antecedent =
            temporalText(implication.getAntecedent());
        std::optional<TemporalText> consequent =
            temporalText(implication.getConsequent());
        if (!antecedent || !consequent)
          return std::nullopt;
        return TemporalText{operandText(*antecedent, B::Concat) + " |-> " +
                                operandText(*consequent, B::Concat),
                            B::Implication};
      })
      .Default([](Operation *) { return std::nullopt; });
}

LogicalResult BodyEmitter::emitConcurrent(Operation &op, const Statement &s,
                                          raw_ostream &logic) {
  // The statement's clock is the design clock, which the vetting made sure
  // of: its cycles are the ticks of that clock whatever edge it names.
  Value property = s.property;
  if (auto clocking = property.getDefiningOp<ltl::ClockOp>())
    property = clocking.getInput();
  std::optional<TemporalText> body = temporalText(property);
  if (!body)
    return unsupported(&op) << ": its property has no concurrent assertion";
  // An attempt starts only where the enable is 1.
  bool cover = s.keyword == "cover";
  std::string text = body->text;
  if (s.enable)
    text = valueNames[s.enable] + (cover ? " ##0 " : " |-> ") +
           operandText(*body, TemporalText::Concat, cover);
  std::string label = s.label ? labelNames[&op].front() + ": " : "";
  auto statement = [&](const std::string &event) {
    return "  " + label + s.keyword.str() + " property (@(" + event + ") " +
           text + ");\n";
  };
  // For the formal tools a cycle is a step, in a design as in a formal
  // test: the statement is sampled at every tick of `$global_clock`, as the
  // registers on the design clock take their values. Simulators sample it
  // at the design clock's rising edge, which ends the cycle.
  if (!concurrentClock) {
    logic << statement("$global_clock");
    return success();
  }
  logic << "`ifdef FORMAL\n"
        << statement("$global_clock") << "`else\n"
        << statement("posedge " + valueNames[concurrentClock]) << "`endif\n";
  return success();
}

const std::string &BodyEmitter::pastClock(const std::string &clock,
                                          raw_ostream &decls,
                                          raw_ostream &logic) {
  if (pastValid.empty()) {
    pastValid = names.unique("past_valid");
    decls << "`ifdef FORMAL\n  logic " << pastValid << " = 1'b0;\n`endif\n";
    logic << "`ifdef FORMAL\n  always @($global_clock) " << pastValid
          << " <= 1'b1;\n`endif\n";
  }
  std::string &past = pastClocks[clock];
  if (past.empty()) {
    past = names.unique(clock + "_past");
    decls << "`ifdef FORMAL\n  logic " << past << ";\n`endif\n";
    logic << "`ifdef FORMAL\n  always @($global_clock) " << past
          << " <= " << clock << ";\n`endif\n";
  }
  return past;
}

LogicalResult BodyEmitter::emitPrint(verif::PrintOp print, raw_ostream &logic) {
  auto format = print.getString().getDefiningOp<verif::FormatVerilogStringOp>();
  if (!format)
    return unsupported(print) << ": only strings of "
                                 "'verif.format_verilog_string' are printed";
  if (!printClock)
    return unsupported(print)
           << ": a print needs the one clock of a module or harness";
  for (Value value : format.getSubstitutions())
    if (!valueNames.count(value))
      return unsupported(format) << ": substitutions of type "
                                 << value.getType() << " are not exported";
  StringRef text = format.getFormatString();
  std::string problem;
  FailureOr<unsigned> wanted = formatValues(text, problem);
  if (failed(wanted))
    return unsupported(print) << ": its format string " << problem;
  unsigned given = format.getSubstitutions().size();
  if (*wanted != given)
    return unsupported(print)
           << ": its format string takes " << *wanted << " value"
           << (*wanted == 1 ? "" : "s") << " and is given " << given;
  bool newline = text.consume_back("\n");
  std::string call = (newline ? "$display(" : "$write(") + quote(text);
  for (Value value : format.getSubstitutions())
    call += ", " + valueNames[value];
  call += ");";
  if (kind != BodyKind::Simulation) {
    logic << "  always @(posedge " << *printClock << ") " << call << "\n";
    return success();
  }
  prints.push_back(std::move(call));
  if (newline)
    lineOpen = false;
  else if (!text.empty())
    lineOpen = true;
  return success();
}

/// A name for comments, messages and reports: printable characters only,
/// the others, the backslash and the backtick written as `\XX` the way MLIR
/// writes strings, so that nothing in a name can end a line or a comment, or
/// start a directive.
std::string printableName(StringRef text) {
  std::string result;
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7f && c != '\\' && c != '`') {
      result += static_cast<char>(c);
      continue;
    }
    result += '\\';
    result += llvm::hexdigit(c >> 4);
    result += llvm::hexdigit(c & 15);
  }
  return result;
}

/// Writes one SystemVerilog module per exported operation.
class FileEmitter {
public:
  FileEmitter(raw_ostream &os, const exporter::ExportOptions &options)
      : os(os), options(options) {}

  LogicalResult emit(ModuleOp top,
                     SmallVectorImpl<exporter::SimulationTop> &simTops);

private:
  template <typename Op>
  LogicalResult emitDesign(Op design, const std::string &name);
  /// With a `concurrentClock`, temporal statements are written as
  /// concurrent assertions on its cycles.
  LogicalResult emitModule(hw::HWModuleOp module, const std::string &name,
                           std::optional<Value> concurrentClock = {});
  LogicalResult emitFormal(verif::FormalOp formal, const std::string &name,
                           std::optional<Value> concurrentClock = {});
  LogicalResult emitSimulation(verif::SimulationOp sim,
                               const std::string &name);
  LogicalResult emitBmc(verif::BoundedModelCheckingOp bmc,
                        const std::string &name);

  raw_ostream &os;
  const exporter::ExportOptions &options;
  NameTable moduleNames;
};

// A design or formal test with temporal statements is written from a copy in
// which each of them is its monitor, built as the checker builds it, so that
// the input stays as it was. With concurrent assertions the copy only vets
// the statements: what the checker refuses, the export refuses too.
template <typename Op>
LogicalResult FileEmitter::emitDesign(Op design, const std::string &name) {
  constexpr bool isModule = std::is_same_v<Op, hw::HWModuleOp>;
  auto emitAs = [&](Op op, std::optional<Value> concurrentClock) {
    if constexpr (isModule)
      return emitModule(op, name, concurrentClock);
    else
      return emitFormal(op, name, concurrentClock);
  };
  Block &body = design.getBody().front();
  if (!monitor::hasTemporalStatements(body))
    return emitAs(design, std::nullopt);
  tosmt::CircuitError error{design.getLoc(), ""};
  auto report = [&] { return emitError(error.loc) << error.message; };
  FailureOr<Value> clock = tosmt::findDesignClock(
      body, isModule ? tosmt::CircuitForm::Module : tosmt::CircuitForm::Formal,
      error);
  if (failed(clock))
    return report();
  if (isModule && !*clock)
    return design.emitError()
           << "has temporal statements but no clock argument: their cycles "
              "are the ticks of the module's clock";
  IRMapping mapping;
  OwningOpRef<Operation *> copy = design->clone(mapping);
  Block &copyBody = copy->getRegion(0).front();
  Value copyClock = *clock ? mapping.lookup(*clock) : Value();
  if (failed(monitor::lowerTemporalStatements(copyBody, copyClock, error)))
    return report();
  if (options.concurrentAssertions)
    return emitAs(design, *clock);
  return emitAs(cast<Op>(copy.get()), std::nullopt);
}

LogicalResult FileEmitter::emitModule(hw::HWModuleOp module,
                                      const std::string &name,
                                      std::optional<Value> concurrentClock) {
  // Verilator rejects a signal named like a module of the same file.
  NameTable names = moduleNames;
  BodyEmitter body(BodyKind::Module, names);
  if (concurrentClock)
    body.setConcurrent(*concurrentClock);
  Block &block = module.getBody().front();
  bool ok = true;
  SmallVector<BlockArgument> clocks;
  for (BlockArgument arg : block.getArguments())
    if (isa<seq::ClockType>(arg.getType()))
      clocks.push_back(arg);
  // The one clock argument is the design clock, which ticks once per cycle.
  if (clocks.size() > 1) {
    module.emitError() << "a design has one clock; this module has "
                       << clocks.size() << " clock arguments";
    ok = false;
  }
  if (failed(
          body.prepare(block, clocks.size() == 1 ? clocks.front() : Value())))
    ok = false;
  SmallVector<std::string> ports;
  for (BlockArgument arg : block.getArguments()) {
    auto width = widthOf(arg.getType());
    if (!width) {
      module.emitError() << "port " << arg.getArgNumber() << " of type "
                         << arg.getType() << " has no SystemVerilog form";
      ok = false;
      continue;
    }
    std::string port =
        body.nameArgument(arg, "in" + std::to_string(arg.getArgNumber()));
    if (clocks.size() == 1 && arg == clocks.front())
      body.setPrintClock(port);
    ports.push_back("input " + declType(*width) + " " + port);
  }
  std::string decls, logic;
  llvm::raw_string_ostream declStream(decls), logicStream(logic);
  if (failed(body.emit(block, declStream, logicStream)))
    ok = false;
  os << "module " << name;
  if (!ports.empty()) {
    os << "(";
    llvm::interleave(
        ports, os, [&](const std::string &p) { os << "\n  " << p; }, ",");
    os << "\n)";
  }
  os << ";\n" << decls << logic << "endmodule\n\n";
  return success(ok);
}

LogicalResult FileEmitter::emitFormal(verif::FormalOp formal,
                                      const std::string &name,
                                      std::optional<Value> concurrentClock) {
  // Verilator rejects a signal named like a module of the same file.
  NameTable names = moduleNames;
  BodyEmitter body(BodyKind::Formal, names);
  Block &block = formal.getBody().front();
  bool ok = true;
  // The symbolic clock is the design clock of the test.
  Value clock;
  for (auto symbolic : block.getOps<verif::SymbolicValueOp>()) {
    if (!isa<seq::ClockType>(symbolic.getType()))
      continue;
    if (clock) {
      symbolic.emitError() << "a formal test has one clock; this is a second "
                              "symbolic clock";
      ok = false;
      continue;
    }
    clock = symbolic;
  }
  if (failed(body.prepare(block, clock)))
    ok = false;
  if (concurrentClock)
    body.setConcurrent(*concurrentClock);
  std::string decls, logic;
  llvm::raw_string_ostream declStream(decls), logicStream(logic);
  if (failed(body.emit(block, declStream, logicStream)))
    ok = false;
  os << "// Formal test @" << printableName(formal.getSymName());
  if (auto depth = formal.getParameters().getAs<IntegerAttr>("depth"))
    os << ", depth " << depth.getInt();
  os << "\nmodule " << name << ";\n" << decls << logic << "endmodule\n\n";
  return success(ok);
}

LogicalResult FileEmitter::emitSimulation(verif::SimulationOp sim,
                                          const std::string &name) {
  // Verilator rejects a signal named like a module of the same file.
  NameTable names = moduleNames;
  BodyEmitter body(BodyKind::Simulation, names);
  Block &block = sim.getRegion().front();
  bool ok = succeeded(body.prepare(block, Value()));
  std::string clock = body.nameArgument(block.getArgument(0), "clock");
  std::string init = body.nameArgument(block.getArgument(1), "init");
  std::string finished = names.unique("finished");
  body.setPrintClock(clock);
  body.setFinishedFlag(finished);
  std::string decls, logic;
  llvm::raw_string_ostream declStream(decls), logicStream(logic);
  if (failed(body.emit(block, declStream, logicStream)))
    ok = false;
  auto yield = cast<verif::YieldOp>(block.getTerminator());
  std::string done = body.nameOfValue(yield.getOperand(0));
  std::string passed = body.nameOfValue(yield.getOperand(1));
  os << "// Simulation harness @" << printableName(sim.getSymName())
     << "\nmodule " << name << ";\n  logic " << clock << " = 1'b0;\n  logic "
     << init << " = 1'b1;\n  logic " << finished << " = 1'b0;\n"
     << decls << logic << "  always @(posedge " << clock << ") " << init
     << " <= 1'b0;\n"
     << "`ifndef SYNTHESIS\n`ifndef FORMAL\n  always #1 " << clock << " <= ~"
     << clock << ";\n";
  // The prints show the cycle that ends at the edge; the run ends after
  // them, on a line of its own.
  os << "  always @(posedge " << clock << ") begin\n";
  for (const std::string &print : body.harnessPrints())
    os << "    " << print << "\n";
  os << "    if (" << done << ") begin\n      " << finished << " <= 1'b1;\n";
  if (body.outputLineOpen())
    os << "      $write(\"\\n\");\n";
  os << "      if (!" << passed << ") $fatal(1, "
     << quote("harness " + printableName(sim.getSymName()) + " failed",
              /*literalPercent=*/true)
     << ");\n      $finish;\n    end\n  end\n`endif\n`endif\nendmodule\n\n";
  return success(ok);
}

/// How `init` and `loop` drive clock `index` of a bounded problem: its level
/// at step 0, and whether `loop` inverts it at every step or keeps it.
struct ClockDrive {
  bool high;
  bool toggles;
};

std::optional<ClockDrive> clockDrive(verif::BoundedModelCheckingOp bmc,
                                     unsigned index) {
  auto initYield = cast<verif::YieldOp>(bmc.getInit().front().getTerminator());
  auto loopYield = cast<verif::YieldOp>(bmc.getLoop().front().getTerminator());
  auto constant =
      initYield.getOperand(index).getDefiningOp<seq::ConstClockOp>();
  if (!constant)
    return std::nullopt;
  bool high = constant.getValue() == seq::ClockConst::High;
  Value next = loopYield.getOperand(index);
  Value state = bmc.getLoop().front().getArgument(index);
  if (next == state)
    return ClockDrive{high, false};
  auto inverter = next.getDefiningOp<seq::ClockInverterOp>();
  if (inverter && inverter.getInput() == state)
    return ClockDrive{high, true};
  return std::nullopt;
}

LogicalResult FileEmitter::emitBmc(verif::BoundedModelCheckingOp bmc,
                                   const std::string &name) {
  // Verilator rejects a signal named like a module of the same file.
  NameTable names = moduleNames;
  BodyEmitter body(BodyKind::Bmc, names);
  Block &circuit = bmc.getCircuit().front();
  unsigned numRegs = bmc.getNumRegs();
  unsigned numArgs = circuit.getNumArguments();
  if (numRegs > numArgs)
    return bmc.emitError() << "has more registers than circuit arguments";
  ArrayAttr initial = bmc.getInitialValues();
  std::string decls, logic;
  llvm::raw_string_ostream declStream(decls), logicStream(logic);
  bool ok = succeeded(body.prepare(circuit, Value()));

  unsigned clockIndex = 0;
  SmallVector<std::string> clocks;
  for (BlockArgument arg : circuit.getArguments()) {
    auto width = widthOf(arg.getType());
    if (!width) {
      bmc.emitError() << "circuit argument " << arg.getArgNumber()
                      << " of type " << arg.getType()
                      << " has no SystemVerilog form";
      ok = false;
      continue;
    }
    bool isRegister = arg.getArgNumber() >= numArgs - numRegs;
    if (isa<seq::ClockType>(arg.getType())) {
      if (isRegister) {
        bmc.emitError() << "a register cannot be a clock";
        ok = false;
        continue;
      }
      auto drive = clockDrive(bmc, clockIndex++);
      if (!drive) {
        bmc.emitError()
            << "clock " << clockIndex - 1
            << " is not driven as the export supports: 'init' must yield a "
               "'seq.const_clock' and 'loop' the clock or its "
               "'seq.clock_inv'";
        ok = false;
        continue;
      }
      std::string clock = body.nameArgument(arg, "clk");
      clocks.push_back(clock);
      declStream << "  logic " << clock << " = "
                 << (drive->high ? "1'b1" : "1'b0") << ";\n";
      if (drive->toggles)
        logicStream << "`ifdef FORMAL\n  always @($global_clock) " << clock
                    << " <= !" << clock << ";\n`endif\n";
      continue;
    }
    std::string type = declType(*width);
    if (!isRegister) {
      std::string input =
          body.nameArgument(arg, "in" + std::to_string(arg.getArgNumber()));
      declStream << "`ifdef FORMAL\n  (* anyseq *) " << type << " " << input
                 << ";\n`else\n  " << type << " " << input << " = "
                 << literal(*width, 0) << ";\n`endif\n";
      continue;
    }
    unsigned regIndex = arg.getArgNumber() - (numArgs - numRegs);
    std::string reg = body.nameArgument(arg, "reg" + std::to_string(regIndex));
    declStream << "  " << type << " " << reg;
    if (regIndex < initial.size())
      if (auto value = dyn_cast<IntegerAttr>(initial[regIndex])) {
        // A literal of another width has no one reading, as in the checker.
        if (value.getType() != arg.getType()) {
          bmc.emitError() << "initial value " << regIndex << " (" << value
                          << ") does not have the type of register " << regIndex
                          << " (" << arg.getType() << ")";
          ok = false;
        } else {
          declStream << " = " << literal(value.getValue());
        }
      }
    declStream << ";\n";
  }

  if (failed(body.emit(circuit, declStream, logicStream)))
    ok = false;

  // Registers take their next value on the rising edge of the first clock;
  // without a clock they keep their initial value.
  auto yield = cast<verif::YieldOp>(circuit.getTerminator());
  if (yield.getNumOperands() < numRegs) {
    yield.emitError() << "yields fewer values than there are registers";
    return failure();
  }
  unsigned firstNext = yield.getNumOperands() - numRegs;
  for (unsigned i = 0; i < numRegs; ++i) {
    Type next = yield.getOperand(firstNext + i).getType();
    Type reg = circuit.getArgument(numArgs - numRegs + i).getType();
    if (next != reg) {
      yield.emitError() << "the next value of register " << i << " is of type "
                        << next << ", not " << reg;
      ok = false;
    }
  }
  if (!clocks.empty())
    for (unsigned i = 0; i < numRegs; ++i) {
      Value next = yield.getOperand(firstNext + i);
      logicStream << "  always_ff @(posedge " << clocks.front() << ") "
                  << body.nameOfValue(
                         circuit.getArgument(numArgs - numRegs + i))
                  << " <= " << body.nameOfValue(next) << ";\n";
    }

  os << "// Bounded model checking problem, bound " << bmc.getBound()
     << "\nmodule " << name << ";\n"
     << decls << logic << "endmodule\n\n";
  return success(ok);
}

LogicalResult
FileEmitter::emit(ModuleOp top,
                  SmallVectorImpl<exporter::SimulationTop> &simTops) {
  SmallVector<std::pair<Operation *, std::string>> exported;
  unsigned numBmc = 0;
  bool ok = true;
  for (Operation &op : *top.getBody()) {
    std::optional<std::string> base =
        llvm::TypeSwitch<Operation *, std::optional<std::string>>(&op)
            .Case<hw::HWModuleOp, verif::FormalOp, verif::SimulationOp>(
                [](auto symbol) { return symbol.getSymName().str(); })
            .Case([&](verif::BoundedModelCheckingOp) {
              return "bmc_" + std::to_string(numBmc++);
            })
            .Default([](Operation *) { return std::nullopt; });
    if (!base) {
      unsupported(&op);
      ok = false;
      continue;
    }
    exported.emplace_back(&op, moduleNames.unique(shortModuleName(*base)));
  }

  os << "// Generated by orvane-translate --export-verilog.\n\n";
  for (auto &entry : exported) {
    Operation *op = entry.first;
    const std::string &name = entry.second;
    LogicalResult result =
        llvm::TypeSwitch<Operation *, LogicalResult>(op)
            .Case([&](hw::HWModuleOp m) { return emitDesign(m, name); })
            .Case([&](verif::FormalOp f) { return emitDesign(f, name); })
            .Case([&](verif::SimulationOp s) {
              simTops.push_back({name, printableName(s.getSymName())});
              return emitSimulation(s, name);
            })
            .Case([&](verif::BoundedModelCheckingOp b) {
              return emitBmc(b, name);
            });
    if (failed(result))
      ok = false;
  }
  // The tools refuse a file without modules.
  if (exported.empty())
    os << "// The input has nothing to export.\nmodule "
       << moduleNames.unique("empty") << ";\nendmodule\n";
  return success(ok);
}

} // namespace

LogicalResult
orvane::exporter::exportVerilog(Operation *top, raw_ostream &os,
                                SmallVectorImpl<SimulationTop> *simulationTops,
                                const ExportOptions &options) {
  auto module = dyn_cast<ModuleOp>(top);
  if (!module)
    return top->emitError() << "expected a 'builtin.module'";
  // What the monitors of temporal statements are built from.
  module.getContext()
      ->loadDialect<arith::ArithDialect, func::FuncDialect, hw::HWDialect,
                    seq::SeqDialect>();
  std::string text;
  llvm::raw_string_ostream buffer(text);
  SmallVector<SimulationTop> tops;
  if (failed(FileEmitter(buffer, options).emit(module, tops)))
    return failure();
  os << text;
  if (simulationTops)
    simulationTops->append(tops.begin(), tops.end());
  return success();
}
void orvane::exporter::registerExportDialects(DialectRegistry &registry) {
  registry.insert<arith::ArithDialect, func::FuncDialect, verif::VerifDialect,
                  hw::HWDialect, seq::SeqDialect, ltl::LTLDialect>();
}

void orvane::exporter::registerExportVerilogTranslation() {
  static llvm::cl::opt<bool> concurrentAssertions(
      "sva",
      llvm::cl::desc("With --export-verilog: write temporal statements as "
                     "SystemVerilog concurrent assertions rather than as "
                     "monitors"));
  // The input is read as untrusted: nesting and bytecode are vetted before
  // MLIR's readers see them.
  static TranslateRegistration registration(
      "export-verilog", "write SystemVerilog for Verilator and Yosys",
      [](const std::shared_ptr<llvm::SourceMgr> &sourceMgr, raw_ostream &os,
         MLIRContext *context) -> LogicalResult {
        DialectRegistry registry;
        registerExportDialects(registry);
        context->appendDialectRegistry(registry);
        // A diagnostic points into the user's file; the whole operation
        // after it would bury it.
        context->printOpOnDiagnostic(false);
        OwningOpRef<ModuleOp> module = readUntrustedFile(*sourceMgr, *context);
        if (!module)
          return failure();
        ExportOptions options;
        options.concurrentAssertions = concurrentAssertions;
        return exportVerilog(*module, os, nullptr, options);
      });
}
