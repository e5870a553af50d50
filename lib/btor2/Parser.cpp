//===- Parser.cpp - BTOR2 text into a model -------------------------------===//
//
// One pass over the lines: each is split into tokens, its operator looked
// up, its operands resolved against the ids defined so far and its sorts
// checked, so that the work per line is bounded by the line's length.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"
#include "tosmt/Circuit.h"

#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/Location.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringSwitch.h"
#include "llvm/Support/ConvertUTF.h"

#include <limits>

using namespace mlir;
using namespace orvane;
using namespace orvane::btor2;

namespace {

/// The length of the UTF-8 sequence at the start of `text`, or 0 when it is
/// not one.
size_t utf8Length(StringRef text) {
  // Reads the first byte without a check, so `text` must not be empty; the callers pass a position
  // inside their string.
  auto *begin = reinterpret_cast<const llvm::UTF8 *>(text.data());
  unsigned size = llvm::getNumBytesForUTF8(*begin);
  // The length is compared first, so that a sequence cut off by the end of the text is not read
  // past it: a last byte of 0xE2 announces 3 bytes, only 1 is left, and the answer is 0.
  if (size > text.size() || !llvm::isLegalUTF8Sequence(begin, begin + size))
    return 0;
  return size;
}

// Counts tab, carriage return and the other blank controls too. Callers that accept blanks must
// exempt them with `isSpace`, as `tokenize` and `printableText` do; `shown` escapes them.
bool isControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

/// `text` as a diagnostic may quote it: control bytes and bytes that are
/// not UTF-8 as `\xNN`, so that nothing from the file reaches a terminal
/// raw, and a long token cut short.
std::string shown(StringRef text) {
  constexpr size_t kMaxShown = 80;
  std::string out;
  size_t i = 0;
  // The limit is tested before each step and a step appends a whole character or escape, so the
  // result can pass 80 bytes by a few but never ends inside a UTF-8 sequence.
  for (; i < text.size() && out.size() < kMaxShown;) {
    unsigned char c = text[i];
    size_t size = c < 0x80 ? 1 : utf8Length(text.drop_front(i));
    if (size == 0 || isControl(c)) {
      // One byte is escaped at a time and the next is examined afresh, so a valid character after
      // a bad byte is still shown as itself. Byte 0x1b has the halves 1 and 11 and becomes `\x1b`.
      out += "\\x";
      out += llvm::hexdigit(c >> 4, /*LowerCase=*/true);
      out += llvm::hexdigit(c & 15, /*LowerCase=*/true);
      ++i;
      continue;
    }
    out.append(text.data() + i, size);
    i += size;
  }
  // Bytes are left over only when the length limit ended the loop.
  if (i < text.size())
    out += "...";
  return out;
}

/// How a line's operator reads its operands.
enum class Shape : uint8_t {
  Declare,  // input/state SORT
  Bind,     // init/next SORT STATE VALUE
  Literal,  // const/constd/consth SORT TEXT
  Fixed,    // zero/one/ones SORT
  Unary,    // SORT A
  Extend,   // SORT A W
  Slice,    // SORT A U L
  Binary,   // SORT A B
  Ternary,  // SORT C A B
  Property, // output/bad/constraint NODE
};

// What an operator word decides about its line: the kind the node keeps and the operand layout
// `parseOperands` switches on. Six words share `Kind::Const`; `shape` and `variant` tell them
// apart while parsing and are not stored in the node.
struct OpInfo {
  Kind kind;
  Shape shape;
  /// For Literal: the base (2, 10, 16); for Fixed: 0 zero, 1 one, 2 ones.
  unsigned variant = 0;
};

// Exact, case-sensitive match; an unknown word gives nullopt. `sort`, `fair` and `justice` are
// absent because `parseLine` deals with them before it asks here.
std::optional<OpInfo> lookup(StringRef word) {
  using K = Kind;
  using S = Shape;
  // A `Binary` word added here without its own case in `parseOperands` falls under the default
  // rule there: both operands as wide as the result.
  return llvm::StringSwitch<std::optional<OpInfo>>(word)
      .Case("input", OpInfo{K::Input, S::Declare})
      .Case("state", OpInfo{K::State, S::Declare})
      .Case("init", OpInfo{K::Init, S::Bind})
      .Case("next", OpInfo{K::Next, S::Bind})
      .Case("const", OpInfo{K::Const, S::Literal, 2})
      .Case("constd", OpInfo{K::Const, S::Literal, 10})
      .Case("consth", OpInfo{K::Const, S::Literal, 16})
      .Case("zero", OpInfo{K::Const, S::Fixed, 0})
      .Case("one", OpInfo{K::Const, S::Fixed, 1})
      .Case("ones", OpInfo{K::Const, S::Fixed, 2})
      .Case("not", OpInfo{K::Not, S::Unary})
      .Case("inc", OpInfo{K::Inc, S::Unary})
      .Case("dec", OpInfo{K::Dec, S::Unary})
      .Case("neg", OpInfo{K::Neg, S::Unary})
      .Case("redand", OpInfo{K::RedAnd, S::Unary})
      .Case("redor", OpInfo{K::RedOr, S::Unary})
      .Case("redxor", OpInfo{K::RedXor, S::Unary})
      .Case("sext", OpInfo{K::Sext, S::Extend})
      .Case("uext", OpInfo{K::Uext, S::Extend})
      .Case("slice", OpInfo{K::Slice, S::Slice})
      .Case("and", OpInfo{K::And, S::Binary})
      .Case("nand", OpInfo{K::Nand, S::Binary})
      .Case("nor", OpInfo{K::Nor, S::Binary})
      .Case("or", OpInfo{K::Or, S::Binary})
      .Case("xnor", OpInfo{K::Xnor, S::Binary})
      .Case("xor", OpInfo{K::Xor, S::Binary})
      .Case("iff", OpInfo{K::Iff, S::Binary})
      .Case("implies", OpInfo{K::Implies, S::Binary})
      .Case("eq", OpInfo{K::Eq, S::Binary})
      .Case("neq", OpInfo{K::Neq, S::Binary})
      .Case("ugt", OpInfo{K::Ugt, S::Binary})
      .Case("ugte", OpInfo{K::Ugte, S::Binary})
      .Case("ult", OpInfo{K::Ult, S::Binary})
      .Case("ulte", OpInfo{K::Ulte, S::Binary})
      .Case("sgt", OpInfo{K::Sgt, S::Binary})
      .Case("sgte", OpInfo{K::Sgte, S::Binary})
      .Case("slt", OpInfo{K::Slt, S::Binary})
      .Case("slte", OpInfo{K::Slte, S::Binary})
      .Case("add", OpInfo{K::Add, S::Binary})
      .Case("sub", OpInfo{K::Sub, S::Binary})
      .Case("mul", OpInfo{K::Mul, S::Binary})
      .Case("udiv", OpInfo{K::Udiv, S::Binary})
      .Case("urem", OpInfo{K::Urem, S::Binary})
      .Case("sdiv", OpInfo{K::Sdiv, S::Binary})
      .Case("srem", OpInfo{K::Srem, S::Binary})
      .Case("smod", OpInfo{K::Smod, S::Binary})
      .Case("sll", OpInfo{K::Sll, S::Binary})
      .Case("srl", OpInfo{K::Srl, S::Binary})
      .Case("sra", OpInfo{K::Sra, S::Binary})
      .Case("rol", OpInfo{K::Rol, S::Binary})
      .Case("ror", OpInfo{K::Ror, S::Binary})
      .Case("uaddo", OpInfo{K::Uaddo, S::Binary})
      .Case("usubo", OpInfo{K::Usubo, S::Binary})
      .Case("umulo", OpInfo{K::Umulo, S::Binary})
      .Case("saddo", OpInfo{K::Saddo, S::Binary})
      .Case("ssubo", OpInfo{K::Ssubo, S::Binary})
      .Case("smulo", OpInfo{K::Smulo, S::Binary})
      .Case("sdivo", OpInfo{K::Sdivo, S::Binary})
      .Case("concat", OpInfo{K::Concat, S::Binary})
      .Case("ite", OpInfo{K::Ite, S::Ternary})
      .Case("read", OpInfo{K::Read, S::Binary})
      .Case("write", OpInfo{K::Write, S::Ternary})
      .Case("output", OpInfo{K::Output, S::Property})
      .Case("bad", OpInfo{K::Bad, S::Property})
      .Case("constraint", OpInfo{K::Constraint, S::Property})
      .Default(std::nullopt);
}

// A view into the input text, not a copy, so the text must stay alive while the line is parsed.
// The column counts bytes from 1.
struct Token {
  StringRef text;
  unsigned column;
};

/// A sort: bit-vectors of `width` bits, or with `indexWidth` arrays of
/// such elements.
struct Sort {
  // An index width of 0 marks a bit-vector. That value is free for the purpose because `parseSort`
  // refuses a width of 0. An array with 8-bit indices and 32-bit elements is {32, 8}.
  unsigned width = 0, indexWidth = 0;
  bool isArray() const { return indexWidth != 0; }
  bool operator==(const Sort &other) const {
    return width == other.width && indexWidth == other.indexWidth;
  }
  bool operator!=(const Sort &other) const { return !(*this == other); }
};

// Worded to follow "has" or "of" in the mismatch messages: {1, 0} gives "1 bit", {32, 0} gives "32
// bits".
std::string describe(Sort sort) {
  if (sort.isArray())
    return "an array of " + std::to_string(sort.indexWidth) +
           "-bit indices and " + std::to_string(sort.width) + "-bit elements";
  return std::to_string(sort.width) + (sort.width == 1 ? " bit" : " bits");
}

/// What an id stands for.
struct Definition {
  // `Other` is for init, next and property lines: their ids are taken, so a second definition is
  // caught, but neither `sort` nor `operand` accepts them.
  enum { Sort, Value, Other } what;
  /// The width of a sort, or the node index of a value.
  unsigned index;
  /// For an array sort, the width of its index.
  unsigned indexWidth = 0;
};

// Reads one text into one model. `ids`, `statePosition` and `model` grow over the whole text,
// while `tokens` and `cursor` belong to the current line and the small readers (`next`, `number`,
// `sort`, `operand`) consume them from left to right. An id is entered only after its line has
// been parsed, so each argument has a smaller node index than its user; `fold` relies on the
// absence of cycles that follows.
class Parser {
public:
  Parser(StringRef fileName, MLIRContext *context)
      : fileName(fileName), context(context) {
    model.fileName = fileName.str();
  }

  FailureOr<Model> parse(StringRef text) {
    // A node per line at most, allocated once: growing the vector by
    // doubling would hold the old and the new one at once, which on a
    // model of millions of lines is the reader's peak.
    model.nodes.reserve(text.count('\n') + 1);
    // A local count that hides the member of the same name; `parseLine` copies it into the member,
    // which the diagnostics use.
    unsigned lineNo = 0;
    // Blank lines are counted as well, so numbers match the text. A last line without a newline is
    // taken whole, and an empty text gives an empty model rather than an error.
    while (!text.empty()) {
      auto [line, rest] = text.split('\n');
      text = rest;
      ++lineNo;
      if (failed(parseLine(line, lineNo)))
        return failure();
    }
    // Has to wait for the last line: an init may read a state whose own init comes further down,
    // and the nodes added here must follow those of the file.
    if (failed(addStepZeroConstraints()))
      return failure();
    // The model is moved out, so a parser serves for one call only.
    return std::move(model);
  }

private:
  StringRef fileName;
  MLIRContext *context;
  Model model;
  // Keyed by the numbers the text uses, which may be sparse and in any order. Sorts and nodes
  // share this one table, so an id cannot be used for both.
  llvm::DenseMap<uint64_t, Definition> ids;
  /// Per node, its position in `model.states` when it is a state.
  llvm::DenseMap<unsigned, unsigned> statePosition;
  // The line that `error` reports, counted from 1. `addStepZeroConstraints` sets it back to the
  // line of the init it complains about.
  unsigned lineNo = 0;
  SmallVector<Token, 8> tokens;
  // Index of the first token not yet consumed.
  size_t cursor = 0;

  // The diagnostic is emitted when the returned object is destroyed, at the end of the caller's
  // statement, after the text has been streamed in. It does not stop the parse: the caller must
  // still return failure.
  InFlightDiagnostic error(unsigned column) {
    return emitError(FileLineColLoc::get(context, fileName, lineNo, column));
  }
  InFlightDiagnostic error(const Token &token) { return error(token.column); }
  // The column just after the last token, where a missing one would have stood. For `12 add`, with
  // `add` at column 4, it is 7.
  unsigned endColumn() const {
    return tokens.empty() ? 1
                          : tokens.back().column + tokens.back().text.size();
  }

  /// Splits the line before its comment into tokens. Bytes that are
  /// neither printable text nor blanks are refused: they would name ports
  /// and labels that reports and JSON then print.
  LogicalResult tokenize(StringRef line) {
    // Both are reset together, since `cursor` is an index into the tokens of one line.
    tokens.clear();
    cursor = 0;
    // The comment is cut off before any byte is examined, so it may hold bytes that would be
    // refused elsewhere on the line.
    size_t comment = line.find(';');
    if (comment != StringRef::npos)
      line = line.take_front(comment);
    // The whole line is checked before the first token is cut, so later steps see only valid UTF-8
    // and blanks between tokens.
    for (size_t i = 0; i < line.size();) {
      unsigned char c = line[i];
      if (c >= 0x80) {
        // A valid sequence is skipped as a unit. Its bytes are all 0x80 or above, so the split
        // below cannot take one of them for a blank.
        if (size_t size = utf8Length(line.drop_front(i))) {
          i += size;
          continue;
        }
        error(i + 1) << "the byte '" << shown(line.slice(i, i + 1))
                     << "' is not UTF-8 text";
        return failure();
      }
      // Tabs and carriage returns are control characters but also blanks, so they pass. The `\r`
      // that a CRLF line keeps after the split at `\n` therefore just ends the last token.
      if (isControl(c) && !llvm::isSpace(c)) {
        error(i + 1) << "unexpected control character '"
                     << shown(line.slice(i, i + 1)) << "'";
        return failure();
      }
      ++i;
    }
    size_t pos = 0;
    while (true) {
      while (pos < line.size() && llvm::isSpace(line[pos]))
        ++pos;
      if (pos >= line.size())
        break;
      size_t start = pos;
      while (pos < line.size() && !llvm::isSpace(line[pos]))
        ++pos;
      // `start` counts from 0, columns from 1.
      tokens.push_back({line.slice(start, pos), unsigned(start + 1)});
    }
    return success();
  }

  /// The next token, or an error naming what was expected.
  FailureOr<Token> next(StringRef what) {
    if (cursor < tokens.size())
      return tokens[cursor++];
    // A missing token has no column of its own, so the error is placed behind the last one
    // present.
    error(endColumn()) << "expected " << what;
    return failure();
  }

  // Reads an unsigned decimal number. When zero is not allowed it is refused with the same message
  // as any other wrong token, so `what` should then say so, as "a positive id" does.
  FailureOr<uint64_t> number(StringRef what, bool allowZero = true) {
    FailureOr<Token> token = next(what);
    if (failed(token))
      return failure();
    uint64_t value;
    // `getAsInteger` returns true when it fails, which includes a number too large for 64 bits.
    if (token->text.getAsInteger(10, value) ||
        !llvm::all_of(token->text, llvm::isDigit) || (!allowZero && !value)) {
      error(*token) << "expected " << what << ", found '" << shown(token->text)
                    << "'";
      return failure();
    }
    return value;
  }

  /// Ids are signed 64-bit numbers to the format's own tools; a larger one
  /// is refused as such, before the id table (whose largest keys are
  /// reserved) sees it.
  bool beyondIds(const Token &token, uint64_t id) {
    // The largest id is 2^63 - 1. A true result means the error has already been reported, so the
    // caller only has to return failure.
    if (id <= uint64_t(std::numeric_limits<int64_t>::max()))
      return false;
    error(token) << "id " << id << " is beyond the largest id, "
                 << std::numeric_limits<int64_t>::max();
    return true;
  }

  /// A sort id.
  FailureOr<Sort> sort() {
    FailureOr<Token> token = next("a sort id");
    if (failed(token))
      return failure();
    uint64_t id;
    // Zero is refused like a malformed number, so the table is not asked for id 0.
    if (token->text.getAsInteger(10, id) ||
        !llvm::all_of(token->text, llvm::isDigit) || !id) {
      error(*token) << "expected a sort id, found '" << shown(token->text)
                    << "'";
      return failure();
    }
    if (beyondIds(*token, id))
      return failure();
    auto it = ids.find(id);
    if (it == ids.end()) {
      error(*token) << "sort " << id << " is used before it is defined";
      return failure();
    }
    // Catches values as well as the ids of init, next and property lines.
    if (it->second.what != Definition::Sort) {
      error(*token) << "id " << id << " is not a sort";
      return failure();
    }
    return Sort{it->second.index, it->second.indexWidth};
  }

  /// A node reference, `-ID` for the bit-wise not of one.
  FailureOr<Ref> operand(Token &where, bool allowNegated = true) {
    // `where` is set as soon as a token is there, so that callers can point at this operand when a
    // later sort check fails.
    FailureOr<Token> token = next("an operand id");
    if (failed(token))
      return failure();
    where = *token;
    StringRef text = token->text;
    // Only one minus is taken off; in `--5` the rest still begins with one and fails the digit
    // test.
    bool negated = text.consume_front("-");
    uint64_t id;
    if (text.getAsInteger(10, id) || !llvm::all_of(text, llvm::isDigit) ||
        !id) {
      error(*token) << "expected an operand id, found '" << shown(token->text)
                    << "'";
      return failure();
    }
    if (beyondIds(*token, id))
      return failure();
    // Tested before the id is looked up, so a negated operand gets this message even when its id
    // is undefined.
    if (negated && !allowNegated) {
      error(*token) << "a state operand cannot be negated";
      return failure();
    }
    auto it = ids.find(id);
    if (it == ids.end()) {
      error(*token) << "id " << id << " is used before it is defined";
      return failure();
    }
    if (it->second.what != Definition::Value) {
      error(*token) << "id " << id
                    << (it->second.what == Definition::Sort
                            ? " is a sort, not a value"
                            : " is not a value");
      return failure();
    }
    // The negation stays a flag on the reference and adds no node of its own, so whoever reads an
    // argument has to apply it, as `fold` does.
    return Ref{it->second.index, negated};
  }

  // For an array this is the width of its elements. Comparing widths alone would let an array pass
  // for a bit-vector, so arrays have to be sorted out before it is used.
  unsigned widthOf(Ref ref) const { return model.nodes[ref.node].width; }
  Sort sortOf(Ref ref) const {
    const Node &node = model.nodes[ref.node];
    return {node.width, node.indexWidth};
  }
  bool isArray(Ref ref) const { return model.nodes[ref.node].isArray(); }

  // Returns failure so that a check can report and leave in one `return`.
  LogicalResult mismatch(const Token &token, const Twine &message) {
    error(token) << "sort mismatch: " << message;
    return failure();
  }

  // Handles one line in the order id, operator, operands, symbol. The node is built locally and
  // appended last, so a refused line leaves no node behind.
  LogicalResult parseLine(StringRef line, unsigned number) {
    // Set before anything can fail, because every diagnostic takes its line from here.
    lineNo = number;
    if (failed(tokenize(line)))
      return failure();
    // Blank lines and lines with only a comment define nothing.
    if (tokens.empty())
      return success();
    // `this->` is needed because the parameter `number` hides the method.
    FailureOr<uint64_t> id = this->number("a positive id", false);
    if (failed(id))
      return failure();
    Token idToken = tokens[0];
    if (beyondIds(idToken, *id))
      return failure();
    if (ids.count(*id)) {
      error(idToken) << "id " << *id << " is defined twice";
      return failure();
    }
    FailureOr<Token> opToken = next("an operator");
    if (failed(opToken))
      return failure();
    StringRef word = opToken->text;
    // A sort is only an entry in `ids` and makes no node, so it takes its own path before the
    // operator table.
    if (word == "sort")
      return parseSort(*id);
    // Recognised only to be refused by name, instead of as unknown operators.
    if (word == "fair" || word == "justice") {
      error(*opToken) << "liveness properties ('" << word
                      << "') are not supported";
      return failure();
    }
    std::optional<OpInfo> info = lookup(word);
    if (!info) {
      error(*opToken) << "unknown operator '" << shown(word) << "'";
      return failure();
    }
    Node node;
    node.kind = info->kind;
    node.id = *id;
    node.line = lineNo;
    node.column = idToken.column;
    // `parseOperands` leaves the cursor behind the last operand it needs, and whatever follows is
    // the symbol.
    if (failed(parseOperands(*info, node, *opToken)) ||
        failed(parseSymbol(node)))
      return failure();
    // The index the node will have once it is appended at the end of this method; no other node
    // may be added in between.
    unsigned index = model.nodes.size();
    bool isValue = info->shape != Shape::Bind && info->shape != Shape::Property;
    // Entered only now, so a line that refers to its own id is told that the id is not yet
    // defined.
    ids[*id] = {isValue ? Definition::Value : Definition::Other, index};
    switch (node.kind) {
    case Kind::Input:
      model.inputs.push_back(index);
      break;
    case Kind::State:
      // `states`, `inits`, `nexts` and `initialValues` run in parallel: one entry per state at the
      // same position. A state must be added to all four, or later positions would name the wrong
      // state.
      statePosition[index] = model.states.size();
      model.states.push_back(index);
      model.inits.emplace_back();
      model.nexts.emplace_back();
      model.initialValues.emplace_back();
      break;
    case Kind::Init:
    case Kind::Next: {
      // `lookup` gives 0 for a missing key, which would be the first state; the `Bind` case of
      // `parseOperands` has made sure that the argument is a state.
      unsigned position = statePosition.lookup(node.args[0].node);
      auto &slot = node.kind == Kind::Init ? model.inits[position]
                                           : model.nexts[position];
      if (slot) {
        error(idToken) << "state " << model.nodes[node.args[0].node].id
                       << " has a second '" << word << "'";
        return failure();
      }
      slot = index;
      if (node.kind == Kind::Init) {
        // An array-valued init reads an array, which only states hold.
        SmallVector<unsigned> statesRead;
        // Three outcomes: a constant, which is stored; a failure with states listed, which is put
        // off; or a failure with an empty list, for which `fold` has already reported the error.
        FailureOr<APInt> value = fold(node.args[1], idToken, &statesRead);
        if (succeeded(value)) {
          model.initialValues[position] = *value;
        } else {
          if (statesRead.empty())
            return failure();
          // Line and column are kept because the parser will have moved on when this init is
          // treated. `initialValues` stays empty at this position, which is how
          // `addStepZeroConstraints` recognises an init that is not constant.
          stepZeroInits.push_back(
              {position, index, std::move(statesRead), lineNo, idToken.column});
        }
      }
      break;
    }
    case Kind::Output:
      model.outputs.push_back(index);
      break;
    case Kind::Bad:
      model.bads.push_back(index);
      break;
    case Kind::Constraint:
      model.constraints.push_back(index);
      break;
    default:
      break;
    }
    model.nodes.push_back(std::move(node));
    return success();
  }

  LogicalResult parseSort(uint64_t id) {
    FailureOr<Token> kind = next("'bitvec' or 'array'");
    if (failed(kind))
      return failure();
    if (kind->text == "array")
      return parseArraySort(id);
    if (kind->text != "bitvec") {
      error(*kind) << "expected 'bitvec' or 'array', found '"
                   << shown(kind->text) << "'";
      return failure();
    }
    Token where = cursor < tokens.size() ? tokens[cursor] : Token{"", 1};
    FailureOr<uint64_t> width = number("a width", false);
    if (failed(width))
      return failure();
    // Compared as 64 bits, before the narrowing to `unsigned` below could drop high bits.
    if (*width > tosmt::kMaxWidth) {
      error(where) << "width " << *width << " is beyond the limit of "
                   << tosmt::kMaxWidth << " bits";
      return failure();
    }
    if (cursor < tokens.size()) {
      // A sort may carry a symbol; it names nothing that traces show.
      ++cursor;
    }
    if (cursor < tokens.size()) {
      error(tokens[cursor])
          << "unexpected '" << shown(tokens[cursor].text) << "'";
      return failure();
    }
    ids[id] = {Definition::Sort, unsigned(*width)};
    return success();
  }

  /// `sort array I E`: I and E bit-vector sorts.
  LogicalResult parseArraySort(uint64_t id) {
    // Looked at ahead, because `sort` returns the sort but not the token it came from.
    Token indexToken = cursor < tokens.size() ? tokens[cursor] : Token{"", 1};
    FailureOr<Sort> index = sort();
    if (failed(index))
      return failure();
    Token elementToken = cursor < tokens.size() ? tokens[cursor] : Token{"", 1};
    FailureOr<Sort> element = sort();
    if (failed(element))
      return failure();
    if (index->isArray() || element->isArray()) {
      error(index->isArray() ? indexToken : elementToken)
          << "arrays of arrays are not supported";
      return failure();
    }
    if (index->width > kMaxIndexWidth) {
      error(indexToken) << "an array index of " << index->width
                        << " bits is beyond the limit of " << kMaxIndexWidth
                        << " bits";
      return failure();
    }
    if (cursor < tokens.size())
      ++cursor; // a symbol, as for bit-vector sorts
    if (cursor < tokens.size()) {
      error(tokens[cursor])
          << "unexpected '" << shown(tokens[cursor].text) << "'";
      return failure();
    }
    // The line names the index first, the definition stores the element first: an 8-bit index sort
    // and a 32-bit element sort give {Sort, 32, 8}.
    ids[id] = {Definition::Sort, element->width, index->width};
    return success();
  }

  // The symbol is optional and a single token; without one the node's symbol is left as it was.
  LogicalResult parseSymbol(Node &node) {
    if (cursor < tokens.size())
      node.symbol = tokens[cursor++].text.str();
    if (cursor < tokens.size()) {
      error(tokens[cursor]) << "unexpected '" << shown(tokens[cursor].text)
                            << "' after the symbol";
      return failure();
    }
    return success();
  }

  /// A literal of `width` bits in `base`, checked against the ranges the
  /// format allows.
  LogicalResult literal(Node &node, unsigned base) {
    // The sort has been read by the caller, so `node.width` is set and at least 1.
    FailureOr<Token> token = next("a constant");
    if (failed(token))
      return failure();
    StringRef text = token->text;
    unsigned width = node.width;
    auto bad = [&](const Twine &why) {
      error(*token) << "constant '" << shown(token->text) << "' " << why;
      return failure();
    };
    // Binary constants need every digit, leading zeros included: for 4 bits `0101` is accepted and
    // `101` is not. The exact count also makes a range check unnecessary.
    if (base == 2) {
      if (text.size() != width ||
          !llvm::all_of(text, [](char c) { return c == '0' || c == '1'; }))
        return bad("must have exactly " + Twine(width) + " binary digits");
      node.value = APInt(width, text, 2);
      return success();
    }
    // Only decimal constants may have a sign; in the other bases the minus fails the digit test.
    bool negative = base == 10 && text.consume_front("-");
    // `all_of` holds for an empty string, so a lone `-` has to be caught by the test for
    // emptiness.
    if (text.empty() ||
        !llvm::all_of(text, base == 10 ? llvm::isDigit : llvm::isHexDigit))
      return bad(base == 10 ? "is not a decimal number"
                            : "is not a hexadecimal number");
    // Digits beyond what the width can need are out of range anyway; the
    // rest are read at a width that holds them.
    text = text.ltrim('0');
    // Keeps the conversion below proportional to the width, however long the token is. For 8 bits
    // it lets 4 decimal digits through: 255 needs 3, and 999 is left to the exact check.
    if (text.size() > width / (base == 10 ? 3 : 4) + 2)
      return bad("does not fit in " + Twine(width) + " bits");
    // Four bits per digit hold a decimal or hexadecimal digit alike, so `255` is read at 14 bits.
    // Nothing is left of a zero after the trim, and `APInt` cannot read an empty string.
    APInt value =
        text.empty() ? APInt(1, 0) : APInt(text.size() * 4 + 2, text, base);
    // With 8 bits, 255 has 8 active bits and fits, 256 has 9 and does not. Of the negative ones,
    // -128 passes because 128 is a power of two, while -129 has 8 active bits as well but is
    // refused.
    unsigned active = value.getActiveBits();
    // Negative: -2^(W-1) .. -1; otherwise below 2^W.
    if (active > width || (negative && active == width && !value.isPowerOf2()))
      return bad("does not fit in " + Twine(width) + " bits");
    // The check above leaves only zero bits to be cut off here.
    APInt magnitude = value.zextOrTrunc(width);
    // Two's complement at the node's width: at 8 bits -1 is stored as 255, and -128 keeps the bits
    // of 128.
    node.value = negative ? -magnitude : magnitude;
    return success();
  }

  /// The value of a reference to constants only. With `statesRead`, a
  /// value that reads states is no error: they are added there, and the
  /// result is failure without a diagnostic.
  FailureOr<APInt> fold(Ref ref, const Token &where,
                        SmallVectorImpl<unsigned> *statesRead = nullptr) {
    // Operands come before their users: a walk in index order from the
    // root's first reachable node would do, but inits are small, so a
    // depth-first walk with an explicit stack is enough.
    llvm::DenseMap<unsigned, APInt> values;
    // Each entry is a node and the position of its next argument to visit. A node stays on the
    // stack until all its arguments have values.
    SmallVector<std::pair<unsigned, unsigned>> stack = {{ref.node, 0}};
    while (!stack.empty()) {
      // References into the top entry. They are dead after a `push_back`, which may move the
      // stack, so that branch advances `nextArg` first and then continues.
      auto &[index, nextArg] = stack.back();
      const Node &node = model.nodes[index];
      // The zero is a placeholder that lets the walk go on and collect the other states too; no
      // result computed from it is returned.
      if (node.kind == Kind::State && statesRead) {
        statesRead->push_back(index);
        values[index] = APInt(std::max(node.width, 1u), 0);
        stack.pop_back();
        continue;
      }
      if (node.kind == Kind::Input || node.kind == Kind::State) {
        // An empty list together with failure tells `parseLine` that the error is already reported
        // and the init must not be put off.
        if (statesRead)
          statesRead->clear(); // refused whatever else it reads
        error(where) << "the initial value is not a constant (it reads "
                     << (node.kind == Kind::Input ? "input " : "state ")
                     << node.id << ")";
        return failure();
      }
      if (nextArg < node.args.size()) {
        unsigned arg = node.args[nextArg++].node;
        // A node used several times is computed once, so shared subterms do not multiply the work,
        // and a state is listed only once.
        if (!values.count(arg))
          stack.push_back({arg, 0});
        continue;
      }
      SmallVector<APInt, 3> args;
      // The negation is applied to a copy at each use; the stored value stays plain because
      // another user may refer to the node without it.
      for (Ref a : node.args)
        args.push_back(a.negated ? ~values[a.node] : values[a.node]);
      values[index] = evaluate(node, args);
      stack.pop_back();
    }
    // Placeholders may have gone into the result, so it is withheld.
    if (statesRead && !statesRead->empty())
      return failure();
    APInt value = values[ref.node];
    return ref.negated ? ~value : value;
  }

  /// An init whose value reads states: it holds at step 0 only, where
  /// those states have their own step-0 values.
  struct StepZeroInit {
    // `position` counts within `model.states`, while `init` and the entries of `statesRead` are
    // node indices.
    unsigned position, init;
    SmallVector<unsigned> statesRead;
    unsigned line, column;
  };
  std::vector<StepZeroInit> stepZeroInits;

  /// Each init that reads states becomes a constraint on step 0, made of
  /// nodes after the file's: a 1-bit state that is 1 at step 0 only, and
  /// `constraint (first -> state == value)`. Its state has no init of its
  /// own, so a witness gives its step-0 value, which the constraint checks.
  /// An init that reads a state whose own init reads states is refused:
  /// the two would be one equation that no step computes.
  LogicalResult addStepZeroConstraints() {
    // All the checks come before the loop that adds nodes, so the model is not extended when one
    // of the inits is refused.
    for (const StepZeroInit &pending : stepZeroInits) {
      const Node &init = model.nodes[pending.init];
      // The constraint compares the state with the value by `eq`, and an array cannot be compared
      // with a single element.
      if (model.nodes[init.args[0].node].isArray() && !isArray(init.args[1])) {
        lineNo = pending.line;
        error(pending.column)
            << "the initial value of every element of array state "
            << model.nodes[init.args[0].node].id
            << " reads states; only a constant or an array is supported";
        return failure();
      }
      for (unsigned read : pending.statesRead) {
        unsigned position = statePosition.lookup(read);
        // An init node without a constant value is one that reads states. A state without any init
        // may be read. An init that reads its own state is refused here too, since its slot is
        // filled and its value is empty.
        if (model.inits[position] && !model.initialValues[position]) {
          lineNo = pending.line;
          error(pending.column)
              << "the initial value reads state " << model.nodes[read].id
              << ", whose own initial value is not a constant";
          return failure();
        }
      }
    }
    // The generated states are appended after the file's, so this many at the end of
    // `model.states` are not from the file.
    model.stepZeroStates = stepZeroInits.size();
    for (const StepZeroInit &pending : stepZeroInits) {
      // Copies: adding nodes moves the ones there are.
      const Node init = model.nodes[pending.init];
      // A reference into `model.nodes`, valid only until the first `add` below; that is why the
      // symbol is built before it. A state `cnt` gives `cnt.initialising`, an unnamed one with id
      // 7 gives `state_7.initialising`.
      const Node &stateNode = model.nodes[init.args[0].node];
      std::string symbol =
          (stateNode.symbol.empty() ? "state_" + std::to_string(stateNode.id)
                                    : stateNode.symbol) +
          ".initialising";
      // Appends a node and returns its index, not a reference, as the next call may move the
      // nodes. Each takes id, line and column from the init, so whatever is said about it leads
      // back to that line.
      auto add = [&](Kind kind, unsigned width,
                     SmallVector<Ref, 3> args) -> unsigned {
        Node node;
        node.kind = kind;
        node.id = init.id;
        node.width = width;
        node.line = init.line;
        node.column = init.column;
        node.args = std::move(args);
        model.nodes.push_back(std::move(node));
        return model.nodes.size() - 1;
      };
      // Arguments are added before their users, which keeps the order that holds for parsed nodes.
      unsigned first = add(Kind::State, 1, {});
      model.nodes[first].symbol = std::move(symbol);
      unsigned one = add(Kind::Const, 1, {});
      model.nodes[one].value = APInt(1, 1);
      unsigned zero = add(Kind::Const, 1, {});
      model.nodes[zero].value = APInt(1, 0);
      // The same registration as for a state in `parseLine`; `states`, `inits`, `initialValues`
      // and `nexts` each gain one entry to stay parallel.
      statePosition[first] = model.states.size();
      model.states.push_back(first);
      model.inits.push_back(add(Kind::Init, 1, {{first}, {one}}));
      model.initialValues.push_back(APInt(1, 1));
      model.nexts.push_back(add(Kind::Next, 1, {{first}, {zero}}));
      // Both references are taken over from the init as they are, a negated value included.
      unsigned same = add(Kind::Eq, 1, {init.args[0], init.args[1]});
      // From step 1 on `first` is 0, so the implication holds whatever the state's value is.
      unsigned holds = add(Kind::Implies, 1, {{first}, {same}});
      model.constraints.push_back(add(Kind::Constraint, 1, {{holds}}));
    }
    return success();
  }

  /// The sorts of the operators that take or give arrays: `read`, `write`,
  /// `ite` of arrays, `eq` and `neq` of arrays. Every other operator takes
  /// and gives bit-vectors only.
  LogicalResult checkArraySorts(const Node &node, Sort result, StringRef word,
                                const Token &opToken, Token *const *where) {
    // Comes before the switch, so it covers each operator that reaches this method. `where` holds
    // the operand tokens in the order of `node.args`.
    for (auto [i, arg] : llvm::enumerate(node.args))
      if (arg.negated && isArray(arg))
        return mismatch(*where[i], "an array cannot be negated");
    auto expect = [&](unsigned i, Sort want, StringRef what) {
      Sort have = sortOf(node.args[i]);
      if (have == want)
        return success();
      return mismatch(*where[i], "'" + word + "' takes " + what + " of " +
                                     describe(want) + ", this one has " +
                                     describe(have));
    };
    auto isBitVector = [&](const Token &token, Sort sort) {
      if (!sort.isArray())
        return success();
      return mismatch(token, "'" + word + "' takes bit-vectors, not " +
                                 describe(sort));
    };
    switch (node.kind) {
    // The index is checked against the array and the array against the result: an array {32, 8}
    // needs an 8-bit index and a 32-bit result sort.
    case Kind::Read: {
      Sort array = sortOf(node.args[0]);
      if (!array.isArray())
        return mismatch(*where[0], "'read' takes an array, this one has " +
                                       describe(array));
      if (failed(expect(1, {array.indexWidth, 0}, "an index")))
        return failure();
      return expect(0, {result.width, array.indexWidth}, "an array");
    }
    // Here the result sort sets the measure: for {32, 8} the operands are an array of that same
    // sort, an 8-bit index and a 32-bit value.
    case Kind::Write:
      if (!result.isArray())
        return mismatch(opToken, "'write' gives an array, the sort is " +
                                     describe(result));
      if (failed(expect(0, result, "an array")) ||
          failed(expect(1, {result.indexWidth, 0}, "an index")))
        return failure();
      return expect(2, {result.width, 0}, "a value");
    case Kind::Ite:
      // With no array in the result or the branches, the widths are left to the `Ternary` case of
      // `parseOperands`.
      if (!result.isArray() && !isArray(node.args[1]) && !isArray(node.args[2]))
        return success();
      if (failed(expect(0, {1, 0}, "a condition")) ||
          failed(expect(1, result, "operands")))
        return failure();
      return expect(2, result, "operands");
    case Kind::Eq:
    case Kind::Neq:
      // Leaves the switch for the general check below. When one side is an array, the second
      // operand must have exactly the sort of the first.
      if (!isArray(node.args[0]) && !isArray(node.args[1]))
        break;
      if (failed(isBitVector(opToken, result)) ||
          failed(expect(1, sortOf(node.args[0]), "operands")))
        return failure();
      // Has to be tested here, because `parseOperands` returns before its width checks when the
      // last operand is an array.
      if (result.width != 1)
        return mismatch(opToken, "'" + word +
                                     "' takes a sort of 1 bit, this one has " +
                                     Twine(result.width));
      return success();
    default:
      break;
    }
    if (failed(isBitVector(opToken, result)))
      return failure();
    for (auto [i, arg] : llvm::enumerate(node.args))
      if (failed(isBitVector(*where[i], sortOf(arg))))
        return failure();
    return success();
  }

  // Reads what follows the operator and fills in width, arguments, value or bit positions, leaving
  // the cursor at the symbol. `node` is not in `model.nodes` yet, so `widthOf` and `sortOf` apply
  // to its arguments, not to itself.
  LogicalResult parseOperands(const OpInfo &info, Node &node,
                              const Token &opToken) {
    StringRef word = opToken.text;
    Token a, b, c;
    switch (info.shape) {
    case Shape::Declare: {
      FailureOr<Sort> declared = sort();
      if (failed(declared))
        return failure();
      node.width = declared->width;
      node.indexWidth = declared->indexWidth;
      return success();
    }
    case Shape::Bind: {
      FailureOr<Sort> bound = sort();
      if (failed(bound))
        return failure();
      FailureOr<Ref> state = operand(a, /*allowNegated=*/false);
      if (failed(state))
        return failure();
      if (model.nodes[state->node].kind != Kind::State) {
        error(a) << "'" << shown(word) << "' takes a state, id "
                 << model.nodes[state->node].id << " is not one";
        return failure();
      }
      FailureOr<Ref> value = operand(b);
      if (failed(value))
        return failure();
      node.width = bound->width;
      node.indexWidth = bound->indexWidth;
      // The order state, then value is relied on by `parseLine` and `addStepZeroConstraints`.
      node.args = {*state, *value};
      if (sortOf(*state) != *bound)
        return mismatch(a, "the state has " + describe(sortOf(*state)) +
                               ", the sort " + describe(*bound));
      // An array state's init may be one element value for all elements.
      Sort expected = *bound;
      // Clearing the index width turns the array sort into that of one element: a state {32, 8}
      // then expects {32, 0}. A `next` gets no such choice.
      if (node.kind == Kind::Init && bound->isArray() && !isArray(*value))
        expected.indexWidth = 0;
      if (sortOf(*value) != expected)
        return mismatch(b, "the value has " + describe(sortOf(*value)) +
                               ", the state " + describe(*bound));
      if (value->negated && isArray(*value))
        return mismatch(b, "an array cannot be negated");
      return success();
    }
    case Shape::Literal:
    case Shape::Fixed: {
      FailureOr<Sort> literalSort = sort();
      if (failed(literalSort))
        return failure();
      if (literalSort->isArray()) {
        error(opToken) << "'" << shown(word)
                       << "' takes a bit-vector sort, not an array";
        return failure();
      }
      unsigned *width = &literalSort->width;
      node.width = *width;
      if (info.shape == Shape::Literal)
        return literal(node, info.variant);
      // At 4 bits the three words give 0000, 0001 and 1111.
      node.value = info.variant == 0   ? APInt::getZero(*width)
                   : info.variant == 1 ? APInt(*width, 1)
                                       : APInt::getAllOnes(*width);
      return success();
    }
    // These lines name no sort, so the node takes its widths from the operand.
    case Shape::Property: {
      FailureOr<Ref> value = operand(a);
      if (failed(value))
        return failure();
      node.args = {*value};
      node.width = widthOf(*value);
      node.indexWidth = sortOf(*value).indexWidth;
      if (isArray(*value) && value->negated)
        return mismatch(a, "an array cannot be negated");
      // An output may have any width or be an array; `bad` and `constraint` are conditions and
      // need a single bit.
      if (node.kind != Kind::Output && (node.width != 1 || isArray(*value)))
        return mismatch(a, "'" + word + "' takes a 1-bit value, this one has " +
                               describe(sortOf(*value)));
      return success();
    }
    default:
      break;
    }

    // The shapes left all begin with the result sort, followed by one to three operands.
    FailureOr<Sort> resultSort = sort();
    if (failed(resultSort))
      return failure();
    node.width = resultSort->width;
    node.indexWidth = resultSort->indexWidth;
    // `Extend` and `Slice` count as one operand: the plain numbers after it are not ids and are
    // read in their own cases below.
    unsigned numArgs = info.shape == Shape::Binary    ? 2
                       : info.shape == Shape::Ternary ? 3
                                                      : 1;
    Token *where[] = {&a, &b, &c};
    for (unsigned i = 0; i < numArgs; ++i) {
      FailureOr<Ref> arg = operand(*where[i]);
      if (failed(arg))
        return failure();
      node.args.push_back(*arg);
    }
    // Must come before the width checks. An array {32, 8} and a 32-bit vector have the same
    // `width` and would look alike to them.
    if (failed(checkArraySorts(node, *resultSort, word, opToken, where)))
      return failure();
    // For these forms `checkArraySorts` has checked everything. The last operand is what reveals
    // an `eq` or `neq` of arrays, whose result is a bit-vector.
    if (node.kind == Kind::Read || node.kind == Kind::Write ||
        resultSort->isArray() || isArray(node.args.back()))
      return success();
    unsigned w = node.width;
    unsigned wa = widthOf(node.args[0]);
    auto same = [&](const Token &token, unsigned have, unsigned want,
                    StringRef what) {
      if (have == want)
        return success();
      return mismatch(token, "'" + word + "' takes " + what + " of " +
                                 Twine(want) + (want == 1 ? " bit" : " bits") +
                                 ", this one has " + Twine(have));
    };
    switch (info.shape) {
    case Shape::Extend: {
      FailureOr<uint64_t> added = number("the number of bits added");
      if (failed(added))
        return failure();
      if (wa + *added != w)
        return mismatch(opToken, "'" + word + "' of " + Twine(wa) +
                                     " bits by " + Twine(*added) +
                                     " does not give the sort's " + Twine(w) +
                                     " bits");
      // The number of added bits is kept in `upper`, the same field that holds a slice's upper
      // bit.
      node.upper = *added;
      return success();
    }
    case Shape::Slice: {
      Token upperToken = cursor < tokens.size() ? tokens[cursor] : Token{"", 1};
      FailureOr<uint64_t> upper = number("the upper bit");
      if (failed(upper))
        return failure();
      FailureOr<uint64_t> lower = number("the lower bit");
      if (failed(lower))
        return failure();
      // Establishes lower <= upper < wa, so the subtraction below cannot wrap and a slice has at
      // least one bit. Of a 16-bit operand, `7 4` needs a 4-bit sort.
      if (*upper >= wa || *lower > *upper) {
        error(upperToken) << "slice " << *upper << " " << *lower
                          << " is not within the operand's " << wa << " bits";
        return failure();
      }
      if (*upper - *lower + 1 != w)
        return mismatch(opToken, "slice " + Twine(*upper) + " " +
                                     Twine(*lower) + " has " +
                                     Twine(*upper - *lower + 1) +
                                     " bits, the sort " + Twine(w));
      node.upper = *upper;
      node.lower = *lower;
      return success();
    }
    case Shape::Unary:
      // A reduction takes an operand of any width and gives one bit, so the sort is checked and
      // the error is put at the operator. The other unary operators keep the width.
      switch (node.kind) {
      case Kind::RedAnd:
      case Kind::RedOr:
      case Kind::RedXor:
        return same(opToken, w, 1, "a sort");
      default:
        return same(a, wa, w, "an operand");
      }
    // Only `ite` gets this far, as `write` has returned above.
    case Shape::Ternary:
      if (failed(same(a, wa, 1, "a condition")) ||
          failed(same(b, widthOf(node.args[1]), w, "operands")) ||
          failed(same(c, widthOf(node.args[2]), w, "operands")))
        return failure();
      return success();
    default:
      break;
    }
    unsigned wb = widthOf(node.args[1]);
    switch (node.kind) {
    case Kind::Concat:
      // The widths add up: 8 and 24 bits need a 32-bit sort.
      if (wa + wb != w)
        return mismatch(opToken, "'concat' of " + Twine(wa) + " and " +
                                     Twine(wb) +
                                     " bits does not give the "
                                     "sort's " +
                                     Twine(w) + " bits");
      return success();
    case Kind::Iff:
    case Kind::Implies:
      if (failed(same(opToken, w, 1, "a sort")) ||
          failed(same(a, wa, 1, "operands")) ||
          failed(same(b, wb, 1, "operands")))
        return failure();
      return success();
    case Kind::Eq:
    case Kind::Neq:
    case Kind::Ugt:
    case Kind::Ugte:
    case Kind::Ult:
    case Kind::Ulte:
    case Kind::Sgt:
    case Kind::Sgte:
    case Kind::Slt:
    case Kind::Slte:
    case Kind::Uaddo:
    case Kind::Usubo:
    case Kind::Umulo:
    case Kind::Saddo:
    case Kind::Ssubo:
    case Kind::Smulo:
    case Kind::Sdivo:
      // Comparisons and overflow tests give one bit, and the operands may have any width as long
      // as the second matches the first.
      if (failed(same(opToken, w, 1, "a sort")) ||
          failed(same(b, wb, wa, "operands")))
        return failure();
      return success();
    default:
      // Shifts and rotations come here too, so the amount must be as wide as the value it moves.
      if (failed(same(a, wa, w, "operands")) ||
          failed(same(b, wb, w, "operands")))
        return failure();
      return success();
    }
  }
};

} // namespace

// The way back from a kind to its word, though not an exact inverse of `lookup`: lines written
// with `constd`, `consth`, `zero`, `one` or `ones` all come out as `const`.
StringRef btor2::keyword(Kind kind) {
  switch (kind) {
// The switch has no default, so a compiler that warns about unhandled enumerators can point out a
// new kind. Its word has to be entered both here and in `lookup`.
#define CASE(K, word)                                                          \
  case Kind::K:                                                                \
    return word;
    CASE(Input, "input")
    CASE(State, "state")
    CASE(Init, "init")
    CASE(Next, "next")
    CASE(Const, "const")
    CASE(Not, "not")
    CASE(Inc, "inc")
    CASE(Dec, "dec")
    CASE(Neg, "neg")
    CASE(RedAnd, "redand")
    CASE(RedOr, "redor")
    CASE(RedXor, "redxor")
    CASE(Sext, "sext")
    CASE(Uext, "uext")
    CASE(Slice, "slice")
    CASE(And, "and")
    CASE(Nand, "nand")
    CASE(Nor, "nor")
    CASE(Or, "or")
    CASE(Xnor, "xnor")
    CASE(Xor, "xor")
    CASE(Iff, "iff")
    CASE(Implies, "implies")
    CASE(Eq, "eq")
    CASE(Neq, "neq")
    CASE(Ugt, "ugt")
    CASE(Ugte, "ugte")
    CASE(Ult, "ult")
    CASE(Ulte, "ulte")
    CASE(Sgt, "sgt")
    CASE(Sgte, "sgte")
    CASE(Slt, "slt")
    CASE(Slte, "slte")
    CASE(Add, "add")
    CASE(Sub, "sub")
    CASE(Mul, "mul")
    CASE(Udiv, "udiv")
    CASE(Urem, "urem")
    CASE(Sdiv, "sdiv")
    CASE(Srem, "srem")
    CASE(Smod, "smod")
    CASE(Sll, "sll")
    CASE(Srl, "srl")
    CASE(Sra, "sra")
    CASE(Rol, "rol")
    CASE(Ror, "ror")
    CASE(Uaddo, "uaddo")
    CASE(Usubo, "usubo")
    CASE(Umulo, "umulo")
    CASE(Saddo, "saddo")
    CASE(Ssubo, "ssubo")
    CASE(Smulo, "smulo")
    CASE(Sdivo, "sdivo")
    CASE(Concat, "concat")
    CASE(Ite, "ite")
    CASE(Read, "read")
    CASE(Write, "write")
    CASE(Output, "output")
    CASE(Bad, "bad")
    CASE(Constraint, "constraint")
#undef CASE
  }
  return "";
}

// Returns nullopt when the text can be printed as it is, so the caller keeps its own and nothing
// is copied. Otherwise the result has a `?` for each refused byte and the same length as the
// input; blanks such as tab and newline are kept.
std::optional<std::string> btor2::printableText(StringRef text) {
  std::optional<std::string> out;
  for (size_t i = 0; i < text.size();) {
    unsigned char c = text[i];
    size_t size = c < 0x80 ? 1 : utf8Length(text.drop_front(i));
    if (size && !(isControl(c) && !llvm::isSpace(c))) {
      i += size;
      continue;
    }
    // The copy is made at the first byte that needs replacing. The tests go on reading `text`, so
    // a `?` already written does not influence them.
    if (!out)
      out = text.str();
    (*out)[i++] = '?';
  }
  return out;
}

// Checks the size and then runs a fresh `Parser` over the text. Errors go out as diagnostics
// through `context`, and the caller gets either a whole model or failure.
FailureOr<Model> btor2::parseModel(StringRef text, StringRef fileName,
                                   MLIRContext *context,
                                   const ParseLimits &limits) {
  // A text of exactly `maxBytes` is still accepted.
  if (text.size() > limits.maxBytes) {
    // Refused before any line is read, at the line and column where the
    // file goes past the limit.
    StringRef before = text.take_front(limits.maxBytes);
    unsigned line = 1 + before.count('\n');
    size_t lineStart = before.rfind('\n');
    // The column of the first byte beyond the limit. With a limit of 10 and the last newline at
    // offset 6, the line starts at offset 7 and the column is 10 - 7 + 1 = 4.
    unsigned column =
        before.size() - (lineStart == StringRef::npos ? 0 : lineStart + 1) + 1;
    emitError(FileLineColLoc::get(context, fileName, line, column))
        << "the file has " << text.size()
        << " bytes and a model may have at most " << limits.maxBytes
        << ": it goes past the limit here";
    return failure();
  }
  Parser parser(fileName, context);
  return parser.parse(text);
}
