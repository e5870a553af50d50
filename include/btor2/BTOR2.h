//===- BTOR2.h - Word-level transition systems in and out -------*- C++ -*-===//
//
// BTOR2 is the word-level format of the hardware model checking competition
// and what Yosys writes for a Verilog design. A file is one transition
// system: inputs, states with their initial and next values, constraints and
// `bad` properties. This library reads it into a `hw.module` design that the
// checker decides cycle by cycle, writes designs back out, and reads and
// writes the competition's witnesses of a failure.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_BTOR2_BTOR2_H
#define ORVANE_BTOR2_BTOR2_H

#include "check/Check.h"
#include "frontend/SVA.h"

#include "mlir/IR/BuiltinOps.h"
#include "mlir/IR/OwningOpRef.h"
#include "mlir/Support/LLVM.h"
#include "llvm/ADT/APInt.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/JSON.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace orvane::btor2 {

//===----------------------------------------------------------------------===//
// The parsed model
//===----------------------------------------------------------------------===//

/// The operators of a BTOR2 line, sorts and properties included.
enum class Kind : uint8_t {
  Input,
  State,
  Init,
  Next,
  Const, // const, constd, consth, zero, one, ones: the value is folded
  Not,
  Inc,
  Dec,
  Neg,
  RedAnd,
  RedOr,
  RedXor,
  Sext,
  Uext,
  Slice,
  And,
  Nand,
  Nor,
  Or,
  Xnor,
  Xor,
  Iff,
  Implies,
  Eq,
  Neq,
  Ugt,
  Ugte,
  Ult,
  Ulte,
  Sgt,
  Sgte,
  Slt,
  Slte,
  Add,
  Sub,
  Mul,
  Udiv,
  Urem,
  Sdiv,
  Srem,
  Smod,
  Sll,
  Srl,
  Sra,
  Rol,
  Ror,
  Uaddo,
  Usubo,
  Umulo,
  Saddo,
  Ssubo,
  Smulo,
  Sdivo,
  Concat,
  Ite,
  Read,  // read SORT ARRAY INDEX: the element at INDEX
  Write, // write SORT ARRAY INDEX VALUE: the array with INDEX set to VALUE
  Output,
  Bad,
  Constraint,
};

/// The BTOR2 keyword of `kind` (`const` for every constant form).
llvm::StringRef keyword(Kind kind);

/// An argument: a node, or with `negated` its bit-wise `not`.
struct Ref {
  unsigned node = 0;
  bool negated = false;
};

/// One line that is not a sort: a value (input, state, constant, operator)
/// or a statement about one (init, next, output, bad, constraint).
struct Node {
  Kind kind;
  /// The line's id.
  uint64_t id = 0;
  /// Bits of the value, of each element for an array; for init and next,
  /// those of the state.
  unsigned width = 0;
  /// Bits of an array's index; 0 for a bit-vector.
  unsigned indexWidth = 0;
  /// Where the line starts, 1-based.
  unsigned line = 0, column = 0;
  /// Operands in the order of the line (the state first for init and next).
  llvm::SmallVector<Ref, 3> args;
  /// `slice U L`: upper and lower bit; `sext`/`uext W`: the bits added.
  unsigned upper = 0, lower = 0;
  /// The folded value of a constant.
  llvm::APInt value;
  /// The symbol after the operands, or empty.
  std::string symbol;

  bool isArray() const { return indexWidth != 0; }
};

struct Model {
  std::string fileName;
  /// Every line but sorts, in file order.
  std::vector<Node> nodes;
  /// Node indices of the inputs, states, bad properties, constraints and
  /// outputs, each in file order: positions among these are the positions
  /// a witness refers to.
  std::vector<unsigned> inputs, states, bads, constraints, outputs;
  /// The last `stepZeroStates` of `states` are not the file's: each stands
  /// for an init that reads states, is 1 at step 0 only, and a constraint
  /// (after the file's) ties the state to its init value there. Witnesses
  /// name the file's states only.
  size_t stepZeroStates = 0;
  /// Per state (in `states` order) the node of its init and next line.
  std::vector<std::optional<unsigned>> inits, nexts;
  /// The folded initial value of each state that has one; for an array
  /// state, that of every element.
  std::vector<std::optional<llvm::APInt>> initialValues;
};

/// Bounds on what an untrusted file may ask for. Widths beyond the checker's
/// limit, and array indices of more than `kMaxIndexWidth` bits, are refused
/// at their sort.
constexpr unsigned kMaxIndexWidth = 30;

struct ParseLimits {
  /// Bytes of text read at most.
  uint64_t maxBytes = uint64_t(256) << 20;
};

/// Parses BTOR2 text. Emits one diagnostic at `fileName:line:col` through
/// `context` and fails on a malformed line, an unknown operator, a sort
/// mismatch, an id used before it is defined, an array of arrays, an init
/// that reads an input, or a liveness property (`fair`, `justice`). An init
/// that reads states (an array-valued one among them) holds at step 0:
/// `Model::stepZeroStates` says how.
mlir::FailureOr<Model> parseModel(llvm::StringRef text,
                                  llvm::StringRef fileName,
                                  mlir::MLIRContext *context,
                                  const ParseLimits &limits = {});

/// `text` with each byte that the parser refuses as not text (a control
/// character other than a blank, a byte that is not UTF-8) replaced by '?',
/// byte for byte, for a diagnostic handler that shows the lines of the file;
/// nullopt when there is none.
std::optional<std::string> printableText(llvm::StringRef text);

/// The value of node `index` of `model` from those of its operands, with
/// SMT-LIB's bit-vector semantics (operand `i` of the node is `args[i]`,
/// negation already applied). Values, inputs and states are not computed
/// here: they come from `args[0]`, which must be given for them. Not for
/// array operators (`ArrayValue::evaluate`).
llvm::APInt evaluate(const Node &node, llvm::ArrayRef<llvm::APInt> args);

/// A concrete array of `indexWidth`-bit indices: every index holds `fill`
/// but those in `elements`, which differ from it. Indices have at most
/// `kMaxIndexWidth` bits, so they fit a uint64_t.
struct ArrayValue {
  unsigned indexWidth = 0;
  llvm::APInt fill;
  std::map<uint64_t, llvm::APInt> elements;

  const llvm::APInt &at(uint64_t index) const;
  void set(uint64_t index, const llvm::APInt &value);
  /// Every element of the two equal (of the same sort).
  bool equals(const ArrayValue &other) const;
};

/// A node's value in the replay of a model: a bit-vector, or for a node of
/// array sort an array.
struct NodeValue {
  llvm::APInt bits;
  std::shared_ptr<const ArrayValue> array;
};

/// The value of node `node` from those of its operands (negation already
/// applied), arrays included: `read`, `write`, `ite`, `eq` and `neq` of
/// arrays; any other operator as `evaluate`.
NodeValue evaluateValue(const Node &node, llvm::ArrayRef<NodeValue> args);

//===----------------------------------------------------------------------===//
// Import
//===----------------------------------------------------------------------===//

struct ImportOptions {
  /// The module's name; empty for the file's name without its directory and
  /// extension.
  std::string name;
  ParseLimits limits;
  /// Bad properties (by symbol) that stand for covers: each becomes a
  /// `verif.cover` of the property, labelled by the mapped name.
  llvm::StringMap<std::string> covers;
  /// Labels for the assertions of other bad properties (by symbol), where
  /// the symbol is not what a reader should see.
  llvm::StringMap<std::string> labels;
};

/// How the ports of an imported design stand for the model's inputs and
/// states: the names the checker's traces give them.
struct PortNames {
  /// Per model input, per model state, the name of its port in a trace.
  /// A state without next and without init is an input port; a state with
  /// init and without next is a register whose next value is the input
  /// named in `freshInputs`.
  std::vector<std::string> inputs, states;
  std::vector<std::string> freshInputs;
  /// Per bad property, the label of its assertion.
  std::vector<std::string> bads;
  /// The design's clock argument.
  std::string clock;
};

/// The attribute of an assertion whose label differs from the symbol of its
/// `bad` line (a symbol repeated in the file): the symbol, which the export
/// writes back.
constexpr llvm::StringLiteral kSymbolAttr = "btor2.symbol";

/// Builds the design of `model`: one `hw.module` with a `!seq.clock`
/// argument and one argument per input (and per state without next), a
/// `seq.compreg` per other state, a `verif.assume` per constraint and per
/// bad property a `verif.assert` of its negation. Names of ports and labels
/// come from the model's symbols, unique within the design.
mlir::OwningOpRef<mlir::ModuleOp> buildDesign(const Model &model,
                                              mlir::MLIRContext *context,
                                              const ImportOptions &options = {},
                                              PortNames *names = nullptr);

/// `parseModel` and `buildDesign` in one.
mlir::OwningOpRef<mlir::ModuleOp>
importBTOR2(llvm::StringRef text, llvm::StringRef fileName,
            mlir::MLIRContext *context, const ImportOptions &options = {});

//===----------------------------------------------------------------------===//
// Export
//===----------------------------------------------------------------------===//

struct ExportOptions {
  /// The design to write; empty when the input holds exactly one.
  std::string module;
  /// Names values where the caller knows more than the IR (the parser's
  /// record of SSA names); may be empty, and an empty answer falls back to
  /// name locations.
  std::function<std::string(mlir::Value)> valueName;
};

/// Writes a design as BTOR2: its registers and statements must be on the
/// design clock. Covers, other clocks, other problems (`verif.lec`,
/// `verif.refines`, ...) and operations without a BTOR2 form are errors
/// emitted on the operation at fault. Importing the result gives back the
/// design that an import produced.
mlir::LogicalResult exportBTOR2(mlir::ModuleOp module, llvm::raw_ostream &os,
                                const ExportOptions &options = {});

//===----------------------------------------------------------------------===//
// Traces for people
//===----------------------------------------------------------------------===//

struct ReadableTraceOptions {
  /// Leave out the states and inputs the model gives no name (Yosys' own
  /// registers for clocked statements, free values for `x`), where the
  /// model is a design's: they carry nothing of the design's.
  bool hideUnnamed = false;
  /// The input that clocks the design, when it has one
  /// (`YosysDesign::clock`): shown as a clock at its active level, which
  /// waveforms toggle, in place of the design's clock argument.
  std::string clock;
  bool clockPositive = true;
};

/// The counterexample `trace` of the design of `model` as a person reads
/// it: a state without a name of its own under that of a wire or an output
/// equal to it (`limit` for an `$anyconst`, `q` for an `output reg q`), the
/// model's named wires and outputs at every step (outputs of the trace),
/// and the words of a memory (`mem[N]`) in numeric order. A witness is
/// written from the checker's trace, not from this one.
check::Trace readableTrace(const Model &model, const PortNames &names,
                           const check::Trace &trace,
                           const ReadableTraceOptions &options);

//===----------------------------------------------------------------------===//
// Witnesses
//===----------------------------------------------------------------------===//

/// A witness of the competition's format, as values by position.
struct Witness {
  /// Positions among the bad properties of those violated.
  std::vector<unsigned> bads;
  struct Frame {
    /// (position among the states, value) at this step; all states at step
    /// 0, and later only those that a witness must give (states without
    /// next).
    std::vector<std::pair<unsigned, llvm::APInt>> states;
    /// (position among the inputs, value).
    std::vector<std::pair<unsigned, llvm::APInt>> inputs;
    /// Elements of array states (where `states` would give a bit-vector
    /// state's value) and of array inputs: those that the failure reads or
    /// writes. An element not given may take any value.
    struct Element {
      unsigned position;
      llvm::APInt index, value;
    };
    std::vector<Element> stateElements, inputElements;
  };
  /// Steps 0..k.
  std::vector<Frame> frames;
};

/// The witness of a failure that the checker found on the design of
/// `model`: the trace's values of the ports named in `names`, the violated
/// property from the label. An array port's elements are the trace's
/// signals `NAME[INDEX]` (INDEX in decimal): those that the failure reads
/// or writes. Fails when the trace lacks a bit-vector port or the label is
/// not one of the model's bad properties.
mlir::FailureOr<Witness> witnessFromTrace(const Model &model,
                                          const PortNames &names,
                                          const check::Result &result,
                                          std::string &error);

/// Writes `sat`, `bK`, the frames and `.`; assignments carry the symbol of
/// their state or input when it has one (`SYMBOL@k`), an array element its
/// index in brackets before the value (`POS [INDEX] VALUE`).
void writeWitness(llvm::raw_ostream &os, const Model &model,
                  const Witness &witness);

/// Reads a witness against `model`: every position must exist and every
/// value have its state's or input's width. On failure `error` says where.
mlir::FailureOr<Witness> readWitness(llvm::StringRef text, const Model &model,
                                     std::string &error);

/// Runs `model` on the witness's values, without any solver: states take
/// their init (or the witness's value), inputs and states without next take
/// the witness's values (0 where it gives none, for an array element too).
/// Succeeds when every constraint holds at every step and each of the witness's
/// bad properties is true at its last step; otherwise `error` says what did not
/// hold.
mlir::LogicalResult replayWitness(const Model &model, const Witness &witness,
                                  std::string &error);

//===----------------------------------------------------------------------===//
// Verilog through Yosys
//===----------------------------------------------------------------------===//

struct YosysOptions {
  /// The top module; empty lets Yosys choose it.
  std::string top;
  /// The Yosys program; found on the PATH when it has no directory.
  std::string program = "yosys";
  /// Seconds Yosys may run (0: no limit).
  unsigned timeoutSeconds = 300;
  /// Commands that read the design (and may begin to prepare it), run as
  /// written in place of reading the file, from `directory` so that their
  /// relative names are found there: a project's own script. The rest of
  /// the recipe follows them.
  std::vector<std::string> readCommands;
  std::string directory;
  /// Where to keep Yosys' log (that of every run); empty for nowhere.
  std::string logFile;
};

/// Whether a cell's parameter in Yosys' JSON (a number or a string of
/// binary digits) is set; true when the cell does not give it.
bool yosysParameterIsOne(const llvm::json::Object &cell, llvm::StringRef name);

/// A Verilog design prepared by Yosys.
struct YosysDesign {
  /// The BTOR2 text of the prepared design.
  std::string btor2;
  /// The top module checked.
  std::string top;
  /// The bad properties that stand for the design's covers, and labels for
  /// the others (`ImportOptions`).
  llvm::StringMap<std::string> covers, labels;
  /// The concurrent assertions of the source, for
  /// `frontend::sva::addStatements` once the design is built.
  std::vector<frontend::sva::Statement> statements;
  /// The net that clocks every flip-flop, and whether on its rising edge;
  /// empty when there is no flip-flop.
  std::string clock;
  bool clockPositive = true;
  /// Yosys' description of the prepared design (`write_json`), for writers
  /// that name its ports and nets as the source does.
  std::string json;
};

/// Runs Yosys on a Verilog or SystemVerilog file and returns the BTOR2 text
/// of the prepared design. Fails with `error` set, one line, when Yosys is
/// missing, fails or runs out of time, when several modules could be the
/// top and none is named, when the design has liveness properties, and when
/// the design's flip-flops are not all on one clock with one polarity
/// (naming them). `where` is then the design's source location at fault,
/// `FILE:LINE:COL`, when there is one. With `readCommands`, `path` is not
/// read.
mlir::FailureOr<YosysDesign> verilogToBTOR2(llvm::StringRef path,
                                            const YosysOptions &options,
                                            std::string &error,
                                            std::string &where);

/// The Verilog source location, `FILE:LINE:COL` with FILE as the user named
/// it, that Yosys recorded for the node on `line` (1-based) of its BTOR2
/// text, or for the nearest node using it; empty when there is none.
std::string verilogLocation(llvm::StringRef btor2, unsigned line,
                            llvm::StringRef path);

} // namespace orvane::btor2

#endif // ORVANE_BTOR2_BTOR2_H
