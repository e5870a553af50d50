//===- SVA.h - Concurrent assertions of SystemVerilog source ---*- C++ -*-===//
//
// Yosys reads the Verilog of a design but not its concurrent assertions, so
// they are read here: a source file is scanned for `assert property`,
// `assume property` and `cover property` statements, each is parsed into
// sequences and properties whose leaves are Verilog boolean expressions kept
// as text, and the file is rewritten into plain Verilog in which every leaf
// is a kept wire of its module. Once Yosys has made a design of the rewritten
// file, the statements are built on those wires as `ltl` operations and
// `verif` statements.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_FRONTEND_SVA_H
#define ORVANE_FRONTEND_SVA_H

#include "mlir/IR/Value.h"
#include "mlir/Support/LLVM.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/ADT/StringSet.h"

#include <memory>
#include <string>
#include <vector>

namespace mlir {
class Operation;
} // namespace mlir

namespace orvane::frontend::sva {

enum class NodeKind {
  /// A Verilog expression, true when it is not zero: `leaf` indexes the
  /// statement's leaves.
  Boolean,
  /// `##[lo:hi] s` in front of a sequence (`##N` has lo == hi == N).
  Delay,
  /// `a ##[lo:hi] b`.
  Concat,
  /// `s[*lo:hi]`.
  Repeat,
  /// `and`/`or` of two sequences: a sequence.
  SequenceAnd,
  SequenceOr,
  /// `s |-> p` (overlapping) and `s |=> p`.
  Implication,
  /// `and`/`or` where one side is a property.
  PropertyAnd,
  PropertyOr,
  /// `not s`: a property that fails where a match of the sequence ends.
  Not,
};

struct Node {
  NodeKind kind = NodeKind::Boolean;
  unsigned leaf = 0;
  unsigned lo = 0, hi = 0;
  bool overlapping = true;
  /// One for Delay, Repeat and Not, two for the others, none for Boolean.
  std::vector<std::unique_ptr<Node>> operands;

  bool isSequence() const;
  /// Whether the tree uses `##0` between sequences (`a ##0 b`, `##[0:N]`),
  /// which no single `ltl` operation says.
  bool fuses() const;
};

enum class StatementKind { Assert, Assume, Cover };
enum class Edge { Posedge, Negedge };

struct Statement {
  StatementKind kind = StatementKind::Assert;
  /// `name:` in front of the statement; empty when there is none.
  std::string label;
  /// The file the statement stands in, as it was named to `readSource`.
  std::string file;
  /// The module the statement stands in.
  std::string module;
  /// Of the `assert`/`assume`/`cover` keyword.
  unsigned line = 0, column = 0;
  /// The clock: its Verilog expression and edge.
  std::string clock;
  Edge edge = Edge::Posedge;
  std::unique_ptr<Node> property;
  /// The wire names of the leaves, in the module of the rewritten source.
  std::vector<std::string> leaves;
  /// The wire of `disable iff (e)`; empty without one.
  std::string disable;
  /// The Verilog text of each leaf, as written (for messages).
  std::vector<std::string> leafText;
  /// The line of the rewritten file that declares the statement's wires.
  unsigned wiresLine = 0;
};

/// A source with its concurrent assertions read.
struct Source {
  /// The file with each statement, property and sequence declaration and
  /// default clocking replaced by plain Verilog on the same lines.
  std::string text;
  std::vector<Statement> statements;
};

/// The macros defined where the preprocessor stands, as Yosys reads the
/// files of a design one after another: a definition in one file holds in
/// the files read after it.
struct Defines {
  llvm::StringSet<> names;
  /// An `include` whose file is not found here, or a definition in a
  /// branch that cannot be decided, may have changed the names: from then
  /// on no condition is decided.
  bool unsure = false;
  /// Where Yosys looks for an included file, in order: its working
  /// directory, the directory of the file that includes it, then these.
  std::string workingDirectory;
  std::string fileDirectory;
  std::vector<std::string> includeDirs;
  /// Included files being read, for a limit on their nesting.
  unsigned depth = 0;
};

/// Reads the concurrent assertions of `text`. On an unsupported or
/// malformed one, returns false with `error` set to `FILE:LINE:COL: message`.
/// The statements' wires are numbered from `firstNumber`: the files of one
/// design are read with numbers that follow on, so that no two statements
/// share a wire's name. With `defines`, the branches of `ifdef`/`ifndef`
/// that the preprocessor leaves out are not read (nor rewritten), and the
/// file's definitions are added to `defines`; without, every branch is read.
bool readSource(llvm::StringRef text, llvm::StringRef fileName, Source &out,
                std::string &error, unsigned firstNumber = 0,
                Defines *defines = nullptr);

/// Adds the definitions of a file without concurrent assertions to
/// `defines`. Fails, with `error` set to `FILE:LINE:COL: message`, when it
/// includes a file with concurrent assertions, which are not read.
bool readDefines(llvm::StringRef text, llvm::StringRef fileName,
                 Defines &defines, std::string &error);

/// Parses one property, as it stands between the parentheses of
/// `assert property (...)`, without a clock or `disable iff`: for tests and
/// tools. Leaves are numbered from 0 in `leafText`.
bool parseProperty(llvm::StringRef text, std::unique_ptr<Node> &out,
                   std::vector<std::string> &leafText, std::string &error);

/// The property as the operators read it, each leaf written `bN`:
/// `(b0 |-> (##[1:3] b1))`; for tests and messages.
std::string print(const Node &node);

/// Builds `statements` into the body of the `hw.module` `module` (Yosys's
/// flattened design of the top module `top`), whose `!seq.clock` argument is
/// the statements' clock. `wires` gives the `i1` value of each leaf wire by
/// name: a statement of `top` reads its wires as named; one of another module
/// is built once per instance, `u1.` standing in front of its wires (a module
/// without instances has none, and its statements go). They go at the end of
/// the body, located at their file (else `fileName`) and their lines, an
/// instance's labelled with its path. A statement none of whose wires is
/// there was left out by the preprocessor (`ifdef`) and goes too. Returns
/// false, with `error` set, when some but not all wires of a statement of the
/// top are missing or a statement cannot be built exactly.
bool buildStatements(mlir::Operation *module,
                     llvm::ArrayRef<Statement> statements,
                     llvm::StringRef fileName, llvm::StringRef top,
                     const llvm::StringMap<mlir::Value> &wires,
                     std::string &error);

/// Reads the Verilog file `path` for Yosys: its concurrent assertions are
/// appended to `statements` (one vector for all the files of a design), and
/// the file with them rewritten is written to `destination`. On failure `error`
/// says why, and `where` is `PATH:LINE:COL` when a statement is at fault.
mlir::LogicalResult rewriteForYosys(llvm::StringRef path,
                                    llvm::StringRef destination,
                                    std::vector<Statement> &statements,
                                    std::string &error, std::string &where);

/// Fails, with `error` and `where` set, when Yosys's `log` says that it
/// took a name in a statement's wires for an implicit wire (a name the
/// module does not declare, free at every step to Yosys). `files` pairs
/// each file Yosys read with the name the statements give it.
mlir::LogicalResult
refuseUndeclared(llvm::StringRef log, llvm::ArrayRef<Statement> statements,
                 llvm::ArrayRef<std::pair<std::string, std::string>> files,
                 std::string &error, std::string &where);

/// `message` with each name of a register the rewrite adds to tie a
/// statement to its clock (`__sva_3_clock`, `u1.__sva_3_clock`) said as
/// the statement's place: `the property at FILE:LINE:COL`.
std::string explainNames(llvm::StringRef message,
                         llvm::ArrayRef<Statement> statements,
                         llvm::StringRef path);

/// Yosys's `commands` (names relative to `directory`), in `rewritten`,
/// reading each Verilog file that has concurrent assertions from a rewritten
/// copy in `copyDirectory`; `copies` pairs each copy's path with the file's
/// name in the commands. The files are read in the commands' order with the
/// macros Yosys would have defined (`-D`, `read -define`, `verilog_defines`,
/// definitions of earlier files, `FORMAL` under `-formal`), and their
/// statements appended to `statements`. On failure `error` says why, and
/// `where` is `FILE:LINE:COL` when a statement is at fault.
mlir::LogicalResult rewriteCommands(
    llvm::ArrayRef<std::string> commands, llvm::StringRef directory,
    llvm::StringRef copyDirectory, std::vector<std::string> &rewritten,
    std::vector<std::pair<std::string, std::string>> &copies,
    std::vector<Statement> &statements, std::string &error, std::string &where);

/// Builds `statements`, read by `rewriteForYosys`, into the one
/// `hw.module` of `design`, the BTOR2 import of Yosys's design of `top`. The
/// registers that the rewrite and the statements add are hidden from traces.
/// On failure `error` says why, and `where` is `FILE:LINE:COL` of the
/// statement at fault; `path` stands for statements without a file.
mlir::LogicalResult addStatements(mlir::Operation *design,
                                  llvm::ArrayRef<Statement> statements,
                                  llvm::StringRef path, llvm::StringRef top,
                                  std::string &error, std::string &where);

/// The wires of a module made by the BTOR2 import, for `buildStatements`:
/// the values whose defining operation, or block argument, has a name
/// location (ports, registers, outputs).
llvm::StringMap<mlir::Value> namedValues(mlir::Operation *module);

} // namespace orvane::frontend::sva

#endif // ORVANE_FRONTEND_SVA_H
