//===- SVASource.cpp - Finding and rewriting concurrent assertions --------===//
//
// The scan knows modules, procedural blocks and the declarations that
// concurrent assertions use, and skips everything else token by token. Each
// statement is replaced on its own lines: at module level by the wires of its
// leaves; inside an `always` block by an empty statement, its wires going
// in front of `endmodule` (they must live at module scope, and there every
// signal of the module is declared). Lines never move, so Yosys's messages
// point at the user's source.
//
// A leaf is a kept 1-bit wire, true when the expression is not zero.
// `$past`, `$rose`, `$fell`, `$stable` and `$changed` read registers that the
// rewrite adds on the statement's clock: an expression in a clocked block
// would itself be sampled through a register and so seen a cycle late.
//
//===----------------------------------------------------------------------===//

#include "SVAParser.h"

#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringSwitch.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"

#include <optional>

using namespace orvane::frontend::sva;
using llvm::StringRef;

namespace {

// One edge of one clock, as eventClock() reads it. The expression is source text, tokens joined by
// spaces, and goes as it is into the `always @(...)` of the registers that leafText() and
// resolve() write.
struct Clock {
  Edge edge = Edge::Posedge;
  std::string expression;
};

// A statement found by statement() and kept until `endmodule`. It cannot be resolved on the spot,
// because the default clocking, the default `disable iff` or a declaration it names may stand
// further down in the module.
struct Pending {
  StatementKind kind;
  std::string label;
  size_t keyword;    // the token of assert/assume/cover
  TokenRange inside; // between the parentheses of `property (...)`
  size_t from, to;   // the bytes to replace
  std::optional<Clock> blockClock;
  bool inBlock;
  // Tells an `always` block with an event control that gives no clock from a block without one.
  // The first makes resolve() ask for an explicit clock; the second may still use the default
  // clocking.
  bool blockClockUnclear;
  unsigned fromLine; // of the first byte replaced
};

// Bytes [from, to) of the original text and what stands there instead; `from == to` is an
// insertion. Scanner::run() splices them in order of `from` and relies on them not overlapping.
struct Replacement {
  size_t from, to;
  std::string text;
};

/// Kleene's three values: a condition the preprocessor may not be able to
/// decide (after an `include` it has not read).
enum class Truth { No, Yes, Maybe };

// No decides on its own: No with Maybe is No, while Yes with Maybe stays Maybe.
Truth both(Truth a, Truth b) {
  if (a == Truth::No || b == Truth::No)
    return Truth::No;
  return a == Truth::Yes && b == Truth::Yes ? Truth::Yes : Truth::Maybe;
}
// The mirror of both(): Yes with Maybe is Yes, No with Maybe stays Maybe.
Truth either(Truth a, Truth b) {
  if (a == Truth::Yes || b == Truth::Yes)
    return Truth::Yes;
  return a == Truth::No && b == Truth::No ? Truth::No : Truth::Maybe;
}
Truth negate(Truth a) {
  return a == Truth::Maybe ? a : a == Truth::Yes ? Truth::No : Truth::Yes;
}

/// The name a `` `define `` token defines.
StringRef definedName(StringRef directive) {
  // `define W 8` gives `W`, and `define MAX(a, b) ...` gives `MAX`, as the bracket ends the name.
  // A definition without a name gives an empty string, which makes the macros unsure in
  // preprocess().
  StringRef rest = directive.drop_front(strlen("`define")).ltrim(" \t");
  return rest.take_while(
      [](char c) { return llvm::isAlnum(c) || c == '_' || c == '$'; });
}

/// Takes out of `t` the conditional compilation directives, definitions and
/// includes, and every token of a branch the preprocessor leaves out, so
/// that the scan reads what Yosys reads. A branch that cannot be decided
/// (no `defines`, or after an include) is kept: each statement of it has its
/// wires in the rewrite, and one that Yosys leaves out goes with its wires.
///
/// `hidden` gets the `property` keyword of each concurrent statement left
/// out: were the preprocessor's macros other than thought, Yosys would read
/// the statement, and it must then fail on it rather than read `assert
/// property (e)` as an immediate assertion.
std::optional<Token> preprocess(std::vector<Token> &t, Defines *defines,
                                std::vector<Token> *hidden = nullptr);

/// Whether the tokens hold a concurrent statement.
bool hasStatement(const std::vector<Token> &t) {
  // The bound is written `i + 1 < size` so that an empty list does not wrap around and `t[i + 1]`
  // exists.
  for (size_t i = 0; i + 1 < t.size(); ++i)
    if ((t[i].is("assert") || t[i].is("assume") || t[i].is("cover") ||
         t[i].is("restrict")) &&
        t[i + 1].is("property"))
      return true;
  return false;
}

/// Reads the macros of the file that `` `include "name" `` names, found
/// where Yosys looks for it; an include not found leaves `defines` unsure.
/// Fails when the file has concurrent statements, which are not read there.
bool include(StringRef name, Defines &defines) {
  // The places are tried in this order: the working directory, the directory of the including
  // file, then the include directories as they were given. The first regular file wins.
  llvm::SmallVector<std::string, 4> candidates;
  if (llvm::sys::path::is_absolute(name)) {
    candidates.push_back(name.str());
  } else {
    for (const std::string *dir :
         {&defines.workingDirectory, &defines.fileDirectory})
      if (!dir->empty())
        candidates.push_back((*dir + "/" + name).str());
    for (const std::string &dir : defines.includeDirs)
      candidates.push_back((dir + "/" + name).str());
  }
  for (const std::string &path : candidates) {
    if (!llvm::sys::fs::is_regular_file(path))
      continue;
    auto file = llvm::MemoryBuffer::getFile(path, /*IsText=*/true);
    std::vector<Token> t;
    std::string error;
    // The depth limit ends a file that includes itself. Like a file that cannot be read or split
    // into tokens, it leaves the macros undecided and is not an error.
    if (!file || defines.depth >= 16 || !lex((*file)->getBuffer(), t, error)) {
      defines.unsure = true;
      return true;
    }
    // Looks at the tokens before the conditionals are applied, so a statement in a branch that
    // would be left out is refused as well.
    if (hasStatement(t))
      return false;
    // Includes inside the included file are looked for beside that file, so its directory stands
    // in while it is read and the outer one is put back afterwards.
    std::string outer = defines.fileDirectory;
    defines.fileDirectory = llvm::sys::path::parent_path(path).str();
    ++defines.depth;
    std::optional<Token> nested = preprocess(t, &defines);
    --defines.depth;
    defines.fileDirectory = outer;
    // Only whether something was refused is passed on. The caller reports its own include
    // directive, so the message points into the file being read and not into the included one.
    return !nested;
  }
  defines.unsure = true;
  return true;
}

// Walks the tokens once and keeps a stack of the open conditionals. Returns the include directive
// that was refused, or nothing on success; `t` is replaced only on success.
std::optional<Token> preprocess(std::vector<Token> &t, Defines *defines,
                                std::vector<Token> *hidden) {
  // `parent` says whether the text around the conditional is read, `earlier` whether a branch
  // before the next one has been taken, and `here` whether the current branch is read.
  struct Level {
    Truth parent, earlier, here;
  };
  std::vector<Level> open;
  std::vector<Token> kept;
  kept.reserve(t.size());
  auto active = [&] { return open.empty() ? Truth::Yes : open.back().here; };
  // Without `defines`, with unsure macros or without a name behind the directive the answer is
  // Maybe, which keeps the branch.
  auto test = [&](size_t at) {
    if (!defines || defines->unsure || t[at].kind != Token::Identifier)
      return Truth::Maybe;
    return defines->names.contains(t[at].text) ? Truth::Yes : Truth::No;
  };
  // A definition in a branch that may or may not be read leaves the macro in either state, so all
  // later tests become Maybe. Directives in a branch that is left out do not get here.
  auto change = [&](StringRef name, bool define) {
    if (!defines)
      return;
    if (active() != Truth::Yes || name.empty())
      defines->unsure = true;
    else if (define)
      defines->names.insert(name);
    else
      defines->names.erase(name);
  };
  for (size_t i = 0; i < t.size(); ++i) {
    const Token &tok = t[i];
    if (tok.kind != Token::Directive) {
      // The End token is kept even when a conditional is never closed, as the scans that follow
      // stop at it.
      if (tok.kind == Token::End || active() != Truth::No)
        kept.push_back(tok);
      else if (hidden && tok.is("property") && i > 0 &&
               (t[i - 1].is("assert") || t[i - 1].is("assume") ||
                t[i - 1].is("cover") || t[i - 1].is("restrict")))
        hidden->push_back(tok);
      continue;
    }
    StringRef d = tok.text;
    // `t[i + 1]` exists, since the list ends with an End token and this one is a directive.
    bool named = t[i + 1].kind == Token::Identifier;
    if (d == "`ifdef" || d == "`ifndef") {
      // With A defined, `ifdef A` sets `here` and `earlier` to Yes, so the `else` below computes
      // negate(Yes) and its branch is left out. With an undecided A both branches are Maybe and
      // both are kept.
      Truth c = d == "`ifdef" ? test(i + 1) : negate(test(i + 1));
      open.push_back({active(), c, both(active(), c)});
      i += named;
    } else if (d == "`elsif") {
      // The name is consumed before the test for an open conditional, so that it does not remain
      // as an ordinary token after a stray `elsif`.
      Truth c = test(i + 1);
      i += named;
      if (open.empty())
        continue;
      Level &l = open.back();
      // Uses `earlier` as it was before this branch; updating it first would make a true `elsif`
      // exclude itself.
      l.here = both(l.parent, both(negate(l.earlier), c));
      l.earlier = either(l.earlier, c);
    } else if (d == "`else") {
      if (open.empty())
        continue;
      Level &l = open.back();
      l.here = both(l.parent, negate(l.earlier));
      // After an `else` a further branch of the same conditional comes out as No.
      l.earlier = Truth::Yes;
    } else if (d == "`endif") {
      if (!open.empty())
        open.pop_back();
    } else if (active() == Truth::No) {
      // Definitions, undefinitions and includes in a branch left out have no effect. The name or
      // string behind them is dropped as a plain token on the next turn.
      continue;
    } else if (d.starts_with("`define")) {
      change(definedName(d), true);
    } else if (d == "`undef") {
      change(named ? t[i + 1].text : "", false);
      i += named;
    } else if (d == "`include") {
      bool quoted = t[i + 1].kind == Token::String;
      // An include in an undecided branch, or one whose name is not a plain string, is not opened;
      // the macros become unsure instead.
      if (defines && (active() != Truth::Yes || !quoted))
        defines->unsure = true;
      else if (defines &&
               !include(t[i + 1].text.drop_front().drop_back(), *defines))
        return tok;
      i += quoted;
    } else {
      // Other directives stay in the list as tokens.
      kept.push_back(tok);
    }
  }
  t = std::move(kept);
  return std::nullopt;
}

// Begins with LINE:COL; the callers put the file's name in front, which gives the form that
// splitMessage() takes apart.
std::string includeRefusal(const Token &tok) {
  return std::to_string(tok.line) + ":" + std::to_string(tok.column) +
         ": concurrent assertions in an included file are not read: put "
         "them in a file of the design";
}

// Reads one file in a single pass. run() makes the tokens and applies the conditionals,
// moduleBody() collects statements and declarations, finishModule() turns them into replacements
// at `endmodule`, and run() splices those into the text. Token ranges are indices into `t`, so `t`
// must not change once preprocess() has run.
class Scanner {
public:
  Scanner(StringRef text, StringRef fileName, Source &out, unsigned first,
          Defines *defines)
      : text(text), fileName(fileName), out(out), first(first),
        defines(defines) {}

  bool run(std::string &error);

private:
  StringRef text, fileName;
  Source &out;
  // The number of the file's first statement in its wires' names.
  unsigned first;
  // May be null; the conditionals are then undecided and their branches kept.
  Defines *defines;
  std::vector<Token> t;
  std::string message;
  size_t messageToken = 0;
  std::vector<Replacement> replacements;

  // The module being read.
  std::string module;
  std::optional<Clock> defaultClock;
  std::optional<TokenRange> defaultDisable;
  llvm::StringMap<TokenRange> declarations;
  llvm::StringMap<bool> propertyNames; // true for `property`, false for
                                       // `sequence`
  std::vector<Pending> pending;
  std::string atEnd; // declarations that go in front of `endmodule`
  // In an `always` block whose event control is not one edge (`@(posedge a
  // or negedge b)`, `@(posedge c iff e)`): no clock to infer from it.
  bool unclearBlock = false;
  // Generate blocks open around the position: their statements would be
  // conditional or repeated, and their wires not at module scope.
  unsigned nesting = 0;
  bool single = false; // the next item is a generate `if`/`for`'s

  // Keeps the first failure, which is the one nearest the cause, and returns false so that callers
  // can write `return fail(...)`.
  bool fail(size_t at, std::string why) {
    if (message.empty()) {
      message = std::move(why);
      messageToken = at;
    }
    return false;
  }
  bool isEnd(size_t i) const { return t[i].kind == Token::End; }
  // Gives the index of the End token when nothing closes the bracket, hence the isEnd() test at
  // the calls.
  size_t closing(size_t open) const {
    PropertyParser p(t);
    return p.closing(open, t.size() - 1);
  }
  // An escaped identifier runs to the next white space. The extra space behind it matters when it
  // is the last token, since a caller may put a `)` right after the text.
  std::string join(TokenRange r) const {
    std::string s;
    for (size_t i = r.first; i < r.second; ++i) {
      if (i != r.first)
        s += ' ';
      s += t[i].text;
      if (t[i].text.starts_with("\\"))
        s += ' ';
    }
    return s;
  }
  // The replacement goes first and the newlines of the replaced bytes follow it. A statement over
  // three lines therefore leaves its wires on the first of them and two newlines, and the text
  // below keeps its line numbers.
  void blank(size_t from, size_t to, std::string replacement = "") {
    for (size_t k = from; k < to; ++k)
      if (text[k] == '\n')
        replacement += '\n';
    replacements.push_back({from, to, std::move(replacement)});
  }
  // `restrict` is included so that statement() can refuse it by name. The test of `t[i + 1]` is
  // reached only from a keyword, which is never the End token.
  bool isStatementKeyword(size_t i) const {
    return (t[i].is("assert") || t[i].is("assume") || t[i].is("cover") ||
            t[i].is("restrict")) &&
           t[i + 1].is("property");
  }

  bool moduleBody(size_t &i);
  bool block(size_t &i);
  bool procedural(size_t &i, const std::optional<Clock> &clock,
                  bool conditional, bool initial);
  bool statement(size_t &i, std::string label, size_t labelAt,
                 const std::optional<Clock> &clock, bool inBlock);
  bool skipTo(size_t &i, StringRef closer);
  bool skipSimple(size_t &i);
  bool eventClock(size_t &i, std::optional<Clock> &clock);
  bool declaration(size_t &i, bool property);
  bool finishModule(size_t endToken);
  bool resolve(Pending &p, unsigned endLine);
  bool leafText(TokenRange r, const Clock &clock, std::string &decls,
                std::string &textOut, unsigned statement, unsigned &helpers);
};

} // namespace

// Moves `i` behind the first `closer`, without counting nested openers. On failure the message
// points at the start, not at the end of the file.
bool Scanner::skipTo(size_t &i, StringRef closer) {
  size_t start = i;
  while (!isEnd(i) && !t[i].is(closer))
    ++i;
  if (isEnd(i))
    return fail(start, "no `" + closer.str() + "` after this");
  ++i;
  return true;
}

// A simple statement or declaration: to its `;`, brackets balanced.
bool Scanner::skipSimple(size_t &i) {
  size_t start = i;
  while (!isEnd(i) && !t[i].is(";")) {
    // Jumping from bracket to bracket hides a `;` inside them, as in a `for (...; ...; ...)`
    // header.
    if (t[i].is("(") || t[i].is("[") || t[i].is("{")) {
      size_t close = closing(i);
      if (isEnd(close))
        return fail(i, "unbalanced `" + t[i].text.str() + "`");
      i = close;
    }
    ++i;
  }
  if (isEnd(i))
    return fail(start, "no `;` after this");
  ++i;
  return true;
}

// `@(posedge X)`, `@(negedge X)`; other event controls are read but give no
// clock.
bool Scanner::eventClock(size_t &i, std::optional<Clock> &clock) {
  // Cleared first, so that a clock from an earlier call cannot survive. Without an `@` the
  // function succeeds and consumes nothing; callers that need an event control test for it
  // themselves.
  clock.reset();
  if (!t[i].is("@"))
    return true;
  ++i;
  if (t[i].is("*")) {
    ++i;
    return true;
  }
  if (!t[i].is("(")) {
    ++i; // @name
    return true;
  }
  size_t close = closing(i);
  if (isEnd(close))
    return fail(i, "unbalanced `(`");
  // The second test asks for at least one token between the edge keyword and the bracket. In
  // `(posedge clk)` the bracket is three tokens behind the opening one.
  if ((t[i + 1].is("posedge") || t[i + 1].is("negedge")) && close > i + 2) {
    // An `or`, a comma or an `iff` means that the block does not run on exactly one edge, so no
    // clock is given.
    bool single = true;
    for (size_t k = i + 2; k < close; ++k)
      if (t[k].is("or") || t[k].is(",") || t[k].is("iff"))
        single = false;
    if (single)
      clock = Clock{t[i + 1].is("posedge") ? Edge::Posedge : Edge::Negedge,
                    join({i + 2, close})};
  }
  i = close + 1;
  return true;
}

// Leaves the rewritten text in `out` on success. On failure `error` begins with the file's name.
bool Scanner::run(std::string &error) {
  std::string lexError;
  if (!lex(text, t, lexError)) {
    error = fileName.str() + ":" + lexError;
    return false;
  }
  // The rewrite's own wires use this prefix, so a user's name with it could collide. The check
  // runs before the conditionals are applied and so covers branches that are left out.
  for (const Token &tok : t)
    if (tok.kind == Token::Identifier && tok.text.starts_with("__sva_")) {
      error = fileName.str() + ":" + std::to_string(tok.line) + ":" +
              std::to_string(tok.column) +
              ": names starting with `__sva_` are reserved for the "
              "assertions' wires";
      return false;
    }
  std::vector<Token> hidden;
  if (std::optional<Token> refused = preprocess(t, defines, &hidden)) {
    error = fileName.str() + ":" + includeRefusal(*refused);
    return false;
  }
  // Renames the keyword on its own line. Should Yosys read the branch after all, it meets an
  // unknown name where `property` stood.
  for (const Token &keyword : hidden)
    replacements.push_back(
        {keyword.offset, keyword.end(), "__sva_property_left_out"});
  size_t i = 0;
  bool ok = true;
  while (ok && !isEnd(i)) {
    if (t[i].is("module") || t[i].is("macromodule")) {
      ++i;
      ok = moduleBody(i);
      continue;
    }
    // moduleBody() consumes a module through its `endmodule`, so anything met here lies outside of
    // modules.
    if (isStatementKeyword(i) || t[i].is("property") || t[i].is("sequence")) {
      ok = fail(i, "concurrent assertions and their declarations are only "
                   "supported inside a module");
      break;
    }
    ++i;
  }
  if (!ok) {
    const Token &at = t[messageToken];
    error = fileName.str() + ":" + std::to_string(at.line) + ":" +
            std::to_string(at.column) + ": " + message;
    return false;
  }
  // The replacements do not arise in text order: the left-out keywords come first, declarations
  // are blanked when read, and statements only at `endmodule`.
  std::sort(replacements.begin(), replacements.end(),
            [](const Replacement &a, const Replacement &b) {
              return a.from < b.from;
            });
  std::string result;
  result.reserve(text.size());
  size_t at = 0;
  // Copies the text between two replacements unchanged; `at` is the first byte not yet copied.
  for (const Replacement &r : replacements) {
    result += text.substr(at, r.from - at);
    result += r.text;
    at = r.to;
  }
  result += text.substr(at);
  out.text = std::move(result);
  return true;
}

// Entered behind the `module` keyword and left behind `endmodule`. Everything kept for a module is
// reset first, so that a default clocking or a declaration does not carry over into the next one.
bool Scanner::moduleBody(size_t &i) {
  while (t[i].is("automatic") || t[i].is("static"))
    ++i;
  if (t[i].kind != Token::Identifier)
    return fail(i, "expected a module name");
  module = t[i].text.str();
  defaultClock.reset();
  defaultDisable.reset();
  declarations.clear();
  propertyNames.clear();
  pending.clear();
  atEnd.clear();
  ++i;
  // The header: parameters and ports, to its `;`.
  if (!skipSimple(i))
    return false;
  nesting = 0;
  single = false;
  while (!isEnd(i)) {
    const Token &tok = t[i];
    if (tok.is("endmodule"))
      return finishModule(i++);
    // Functions and tasks are skipped whole, so a `begin` or `end` in them does not count as a
    // generate block.
    if (tok.is("function")) {
      if (!skipTo(i, "endfunction"))
        return false;
    } else if (tok.is("task")) {
      if (!skipTo(i, "endtask"))
        return false;
    } else if (tok.is("generate") || tok.is("begin") || tok.is("case")) {
      ++nesting;
      single = false;
      ++i;
    } else if (tok.is("endgenerate") || tok.is("end") || tok.is("endcase")) {
      // An `end` without a counted `begin` must not wrap the unsigned count around, which would
      // make all later statements look nested.
      if (nesting)
        --nesting;
      ++i;
    } else if (tok.is("if") || tok.is("for") || tok.is("else")) {
      // A generate item without `begin` is conditional all the same.
      ++i;
      // `tok` still refers to the keyword although `i` has moved on.
      if (!tok.is("else") && t[i].is("(")) {
        size_t close = closing(i);
        if (isEnd(close))
          return fail(i, "unbalanced `(`");
        i = close + 1;
      }
      // After `if (A)` without `begin` the next item is conditional, so a statement there is
      // refused. For `else if` the following `if` sets the flag on its own turn.
      single = !t[i].is("begin") && !t[i].is("if");
    } else if (tok.is(";")) {
      single = false;
      ++i;
    } else if (tok.is("always") || tok.is("always_ff") ||
               tok.is("always_comb") || tok.is("always_latch") ||
               tok.is("initial") || tok.is("final")) {
      bool initial = !tok.text.starts_with("always");
      ++i;
      std::optional<Clock> clock;
      // True for `always_comb`, `@*`, `@(*)` and blocks without an event control. They give no
      // clock but are not unclear either, so a statement in them may use the default clocking.
      bool combinational =
          !t[i].is("@") || t[i + 1].is("*") ||
          (t[i + 1].is("(") && t[i + 2].is("*") && t[i + 3].is(")"));
      if (!eventClock(i, clock))
        return false;
      // Set before procedural(), because statement() copies it into its Pending, and cleared
      // afterwards so that statements at module level do not see it.
      unclearBlock = !combinational && !clock;
      bool ok = procedural(i, clock, /*conditional=*/false, initial);
      unclearBlock = false;
      single = false;
      if (!ok)
        return false;
    } else if (tok.is("default") && t[i + 1].is("clocking")) {
      size_t start = i;
      i += 2;
      if (t[i].kind == Token::Identifier && !t[i].is("@"))
        ++i;
      std::optional<Clock> clock;
      // The `@` is tested here because eventClock() accepts its absence.
      if (!t[i].is("@") || !eventClock(i, clock))
        return fail(start, "expected `@(posedge CLK)` in a default clocking");
      if (!clock)
        return fail(start, "a default clocking needs one `posedge` or "
                           "`negedge` event");
      if (defaultClock)
        return fail(start,
                    "a second default clocking in module `" + module + "`");
      defaultClock = clock;
      // What the clocking block holds besides its event is skipped without being read.
      if (!skipTo(i, "endclocking"))
        return false;
      if (t[i].is(":"))
        i += 2;
      blank(t[start].offset, t[i - 1].end());
    } else if (tok.is("clocking")) {
      return fail(i, "clocking blocks other than a default clocking are not "
                     "supported");
    } else if (tok.is("default") && t[i + 1].is("disable") &&
               t[i + 2].is("iff")) {
      size_t start = i;
      i += 3;
      if (!t[i].is("("))
        return fail(i, "expected `(` after `disable iff`");
      size_t close = closing(i);
      if (isEnd(close) || !t[close + 1].is(";"))
        return fail(start, "expected `default disable iff (EXPR);`");
      if (defaultDisable)
        return fail(start,
                    "a second default disable iff in module `" + module + "`");
      // Only the range is kept. resolve() applies it to each statement of the module without a
      // `disable iff` of its own, including those above this line.
      defaultDisable = TokenRange{i + 1, close};
      i = close + 2;
      blank(t[start].offset, t[i - 1].end());
    } else if (tok.is("property") || tok.is("sequence")) {
      if (!declaration(i, tok.is("property")))
        return false;
    } else if (tok.kind == Token::Identifier && t[i + 1].is(":") &&
               isStatementKeyword(i + 2)) {
      size_t labelAt = i;
      std::string label = tok.text.str();
      i += 2;
      if (!statement(i, label, labelAt, std::nullopt, false))
        return false;
    } else if (isStatementKeyword(i)) {
      if (!statement(i, "", i, std::nullopt, false))
        return false;
    } else {
      // Other items, such as nets, instances and assignments, pass one token at a time.
      ++i;
    }
  }
  return fail(i, "no `endmodule` for module `" + module + "`");
}

// Records the body as a token range and blanks the declaration in the text. The body is parsed
// only when a property uses it, so an unused one is not checked further.
bool Scanner::declaration(size_t &i, bool property) {
  size_t start = i;
  StringRef closer = property ? "endproperty" : "endsequence";
  ++i;
  if (t[i].kind != Token::Identifier)
    return fail(i, "expected a name after `" + t[start].text.str() + "`");
  StringRef name = t[i].text;
  ++i;
  if (t[i].is("("))
    return fail(start, std::string(property ? "properties" : "sequences") +
                           " with arguments are not supported (`" + name.str() +
                           "`)");
  if (!t[i].is(";"))
    return fail(i, "expected `;` after the name of `" + name.str() + "`");
  size_t body = ++i;
  while (!isEnd(i) && !t[i].is(closer)) {
    // Stopping at these words makes a missing closer an error at this declaration, instead of
    // swallowing the next one.
    if (t[i].is("property") || t[i].is("sequence") || t[i].is("endmodule"))
      break;
    ++i;
  }
  if (!t[i].is(closer))
    return fail(start, "no `" + closer.str() + "` for `" + name.str() + "`");
  size_t bodyEnd = i;
  // The `;` before the closer is optional: `sequence s; a ##1 b; endsequence` has the body `a ##1
  // b` with or without it.
  if (bodyEnd > body && t[bodyEnd - 1].is(";"))
    --bodyEnd;
  // Any other `;` in the body separates something from the property itself, which is taken for a
  // local variable.
  for (size_t k = body; k < bodyEnd; ++k)
    if (t[k].is(";"))
      return fail(k, "local variables are not supported in sequences (`" +
                         name.str() + "`)");
  ++i;
  if (t[i].is(":"))
    i += 2;
  if (declarations.count(name))
    return fail(start, "`" + name.str() + "` is declared twice");
  declarations[name] = {body, bodyEnd};
  // resolve() unfolds only names that are true here; a sequence is left to the parser.
  propertyNames[name] = property;
  blank(t[start].offset, t[i - 1].end());
  return true;
}

// Reads one procedural statement by recursion and leaves `i` behind it. `conditional` becomes true
// below an `if`, a loop or an inner event control and is passed down unchanged from there, so a
// statement at any depth below is refused.
bool Scanner::procedural(size_t &i, const std::optional<Clock> &clock,
                         bool conditional, bool initial) {
  const Token &tok = t[i];
  if (tok.is("begin") || tok.is("fork")) {
    bool fork = tok.is("fork");
    ++i;
    if (t[i].is(":"))
      i += 2;
    while (!isEnd(i) && !t[i].is(fork ? "join" : "end") &&
           !(fork && (t[i].is("join_any") || t[i].is("join_none"))))
      if (!procedural(i, clock, conditional, initial))
        return false;
    if (isEnd(i))
      return fail(i, "no `end` for this block");
    ++i;
    if (t[i].is(":"))
      i += 2;
    return true;
  }
  if (tok.is("if")) {
    ++i;
    if (!t[i].is("("))
      return fail(i, "expected `(` after `if`");
    if (isEnd(closing(i)))
      return fail(i, "unbalanced `(`");
    i = closing(i) + 1;
    if (!procedural(i, clock, true, initial))
      return false;
    if (t[i].is("else")) {
      ++i;
      return procedural(i, clock, true, initial);
    }
    return true;
  }
  if (tok.is("case") || tok.is("casez") || tok.is("casex")) {
    size_t start = i;
    // Case items are not taken apart; the scan only counts to the matching `endcase`. The first
    // `case` makes the level 1, a nested one 2, and the `endcase` that brings it back to 0 ends
    // the loop.
    unsigned level = 0;
    for (; !isEnd(i); ++i) {
      if (t[i].is("case") || t[i].is("casez") || t[i].is("casex"))
        ++level;
      else if (t[i].is("endcase") && --level == 0)
        break;
      else if (isStatementKeyword(i))
        return fail(i, "a concurrent assertion under a procedural condition "
                       "is not supported");
    }
    if (isEnd(i))
      return fail(start, "no `endcase` for this `case`");
    ++i;
    return true;
  }
  if (tok.is("for") || tok.is("while") || tok.is("repeat") ||
      tok.is("foreach")) {
    ++i;
    if (t[i].is("(")) {
      if (isEnd(closing(i)))
        return fail(i, "unbalanced `(`");
      i = closing(i) + 1;
    }
    return procedural(i, clock, true, initial);
  }
  if (tok.is("forever") || tok.is("do")) {
    ++i;
    // For `do` the skipSimple() consumes the `while (...);` behind the body.
    return procedural(i, clock, true, initial) &&
           (tok.is("forever") || skipSimple(i));
  }
  if (tok.is("@")) {
    std::optional<Clock> inner;
    // The inner event is read and dropped. What follows it does not run on the block's own clock,
    // hence it counts as conditional.
    return eventClock(i, inner) && procedural(i, clock, true, initial);
  }
  if (tok.is(";")) {
    ++i;
    return true;
  }
  size_t labelAt = i;
  std::string label;
  if (tok.kind == Token::Identifier && t[i + 1].is(":") &&
      isStatementKeyword(i + 2)) {
    label = tok.text.str();
    i += 2;
  }
  if (isStatementKeyword(i)) {
    if (initial)
      return fail(i, "concurrent assertions in `initial` and `final` blocks "
                     "are not supported");
    if (conditional)
      return fail(i, "a concurrent assertion under a procedural condition or "
                     "loop is not supported");
    return statement(i, label, labelAt, clock, true);
  }
  return skipSimple(i);
}

// Checks the form of a statement, finds its end and queues it. Called with `i` at the keyword;
// `labelAt` is the label's token, or the keyword's when there is no label.
bool Scanner::statement(size_t &i, std::string label, size_t labelAt,
                        const std::optional<Clock> &clock, bool inBlock) {
  size_t keyword = i;
  if (nesting || single)
    return fail(i, "concurrent assertions inside generate blocks are not "
                   "supported");
  if (t[i].is("restrict"))
    return fail(i, "`restrict property` is not supported");
  StatementKind kind = t[i].is("assert")   ? StatementKind::Assert
                       : t[i].is("assume") ? StatementKind::Assume
                                           : StatementKind::Cover;
  i += 2;
  if (!t[i].is("("))
    return fail(i, "expected `(` after `property`");
  size_t close = closing(i);
  if (isEnd(close))
    return fail(i, "unbalanced `(`");
  TokenRange inside{i + 1, close};
  i = close + 1;
  // The action block: `;`, or a statement, an `else` and a statement.
  auto action = [&]() {
    // A `begin` block holds several `;`, so skipSimple() would stop inside it. Passing true for
    // `conditional` refuses a concurrent assertion nested in the action.
    if (t[i].is("begin")) {
      std::optional<Clock> none;
      return procedural(i, none, true, false);
    }
    return skipSimple(i);
  };
  if (t[i].is(";")) {
    ++i;
  } else {
    // With `assert property (p) else $error("x");` the pass action is missing and the `else` comes
    // at once.
    if (!t[i].is("else") && !action())
      return false;
    if (t[i].is("else")) {
      ++i;
      if (!action())
        return false;
    }
  }
  // The bytes to replace run from the label to the end of the action block, so the action does not
  // appear in the rewrite.
  pending.push_back({kind, std::move(label), keyword, inside, t[labelAt].offset,
                     t[i - 1].end(), clock, inBlock, inBlock && unclearBlock,
                     t[labelAt].line});
  return true;
}

// Resolves the statements in source order, now that the module's defaults and declarations are all
// known. Their numbers follow that order.
bool Scanner::finishModule(size_t endToken) {
  for (Pending &p : pending)
    if (!resolve(p, t[endToken].line))
      return false;
  // An insertion without a newline, so `endmodule` keeps its line; resolve() has given that line
  // to the statements concerned as `wiresLine`.
  if (!atEnd.empty())
    replacements.push_back({t[endToken].offset, t[endToken].offset, atEnd});
  return true;
}

// Appends the text of a range to `textOut`, with each sampled-value function replaced by a read of
// registers whose declarations go to `decls`. Nested calls are handled by recursion; `helpers` is
// shared through all of it, so names within one statement do not repeat.
bool Scanner::leafText(TokenRange r, const Clock &clock, std::string &decls,
                       std::string &textOut, unsigned statement,
                       unsigned &helpers) {
  std::string edge = clock.edge == Edge::Posedge ? "posedge " : "negedge ";
  std::string always = "always @(" + edge + clock.expression + ") ";
  for (size_t i = r.first; i < r.second; ++i) {
    const Token &tok = t[i];
    bool sampled = tok.kind == Token::System && t[i + 1].is("(") &&
                   llvm::StringSwitch<bool>(tok.text)
                       .Cases({"$past", "$rose", "$fell", "$stable", "$changed",
                               "$sampled"},
                              true)
                       .Default(false);
    if (!sampled) {
      if (!textOut.empty())
        textOut += ' ';
      textOut += tok.text;
      if (tok.text.starts_with("\\"))
        textOut += ' ';
      continue;
    }
    size_t close = closing(i + 1);
    // closing() searches to the end of the file, so a bracket found at or behind the range's end
    // belongs to something else.
    if (close >= r.second)
      return fail(i + 1, "unbalanced `(`");
    std::vector<TokenRange> args;
    size_t from = i + 2;
    // Splits at commas outside of brackets only: `$past(f(a, b), 2)` has the arguments `f(a, b)`
    // and `2`.
    for (size_t k = from; k < close; ++k) {
      if (t[k].is("(") || t[k].is("[") || t[k].is("{")) {
        k = closing(k);
        continue;
      }
      if (t[k].is(",")) {
        args.push_back({from, k});
        from = k + 1;
      }
    }
    args.push_back({from, close});
    for (const TokenRange &a : args)
      if (a.first == a.second)
        return fail(i, "an empty argument of `" + tok.text.str() + "`");
    unsigned steps = 1;
    if (tok.text == "$past") {
      if (args.size() > 2)
        return fail(i, "`$past` with an enable or a clock is not supported");
      // The order matters: one token, then a number, then getAsInteger, which returns true on
      // failure, and only then the test of the value it has stored in `steps`.
      if (args.size() == 2 && (args[1].second != args[1].first + 1 ||
                               t[args[1].first].kind != Token::Number ||
                               t[args[1].first].text.getAsInteger(10, steps) ||
                               steps == 0 || steps > 256))
        return fail(args[1].first, "the number of cycles of `$past` must be "
                                   "a decimal number from 1 to 256");
    } else if (args.size() != 1) {
      return fail(i, "`" + tok.text.str() + "` with a clock is not supported");
    }
    std::string e;
    // The argument comes first, so that registers of an inner call are declared before the outer
    // ones that read them. In statement 0 `$past($rose(a))` names the inner one `__sva_0_p0` and
    // the outer one `__sva_0_p1`.
    if (!leafText(args[0], clock, decls, e, statement, helpers))
      return false;
    // The brackets keep the expression together among other operators and also serve as those of
    // `$bits(...)`.
    e = "(" + e + ")";
    std::string name =
        "__sva_" + std::to_string(statement) + "_p" + std::to_string(helpers++);
    std::string replacement;
    if (tok.text == "$sampled") {
      replacement = e;
    } else if (tok.text == "$past") {
      // Signed like the expression: `e ^ e ^ r` is signed exactly when e is,
      // and has its width, so it extends in context as the past value would.
      std::string last;
      std::string body;
      // `$past(d, 3)` makes a chain of `_1`, `_2` and `_3`. The assignments are nonblocking, so on
      // an edge each takes the old value of the one before, and `_3` holds `d` from three edges
      // ago. One step needs no suffix.
      for (unsigned k = 1; k <= steps; ++k) {
        std::string reg = name + (steps > 1 ? "_" + std::to_string(k) : "");
        decls += "reg signed [$bits" + e + "-1:0] " + reg + "; ";
        body += reg + " <= " + (k == 1 ? e : last) + "; ";
        last = reg;
      }
      decls += always + "begin " + body + "end ";
      replacement = "(" + e + " ^ " + e + " ^ " + last + ")";
    } else if (tok.text == "$rose" || tok.text == "$fell") {
      // The wire is one bit wide, so a wider expression is cut to its lowest bit, and the edge is
      // seen on that bit alone.
      decls += "wire " + name + "_now = " + e + "; reg " + name + "; " +
               always + name + " <= " + name + "_now; ";
      replacement = tok.text == "$rose" ? "(" + name + "_now & ~" + name + ")"
                                        : "(~" + name + "_now & " + name + ")";
    } else {
      // Unlike `$rose` and `$fell` this keeps the full width, as a change of any bit counts.
      decls += "reg [$bits" + e + "-1:0] " + name + "; " + always + name +
               " <= " + e + "; ";
      replacement =
          "(" + name + (tok.text == "$stable" ? " == " : " != ") + e + ")";
    }
    if (!textOut.empty())
      textOut += ' ';
    textOut += replacement;
    // Continues behind the closing bracket; the arguments have been written already.
    i = close;
  }
  return true;
}

// Settles the clock, the `disable iff` and the property of one statement, writes its wires and
// appends it to `out`. The number is taken from the size of the list, so a statement must be
// appended before the next one is resolved.
bool Scanner::resolve(Pending &p, unsigned endLine) {
  unsigned number = first + out.statements.size();
  Statement s;
  s.kind = p.kind;
  s.label = p.label;
  s.file = fileName.str();
  s.module = module;
  s.line = t[p.keyword].line;
  s.column = t[p.keyword].column;
  s.wiresLine = p.inBlock ? endLine : p.fromLine;
  TokenRange r = p.inside;
  std::optional<Clock> clock;
  std::optional<TokenRange> disable;
  // The clock and `disable iff` in front, of the statement or of the named
  // property that is all of it.
  for (int round = 0; round < 2; ++round) {
    size_t i = r.first;
    if (t[i].is("@")) {
      std::optional<Clock> c;
      if (!eventClock(i, c))
        return false;
      if (!c)
        return fail(r.first, "a property's clock must be one `posedge` or "
                             "`negedge` event");
      // A clock on the statement and another in the named property are refused even when they are
      // the same.
      if (clock)
        return fail(r.first, "several clocks in one property are not "
                             "supported");
      clock = c;
    }
    if (t[i].is("disable") && t[i + 1].is("iff") && t[i + 2].is("(")) {
      size_t close = closing(i + 2);
      if (close >= r.second)
        return fail(i, "unbalanced `(` after `disable iff`");
      if (disable)
        return fail(i, "two `disable iff` for one property");
      disable = TokenRange{i + 3, close};
      i = close + 1;
    }
    // What is left is the property without its prefix. For `@(posedge clk) p` that is the single
    // token `p`, so the second round continues in the body of `p` and may find a `disable iff`
    // there.
    r.first = i;
    if (round == 0 && r.second == r.first + 1) {
      auto it = declarations.find(t[r.first].text);
      // The second round does not unfold again; a body that is itself just a name goes to the
      // parser as it stands.
      if (it != declarations.end() && propertyNames.lookup(t[r.first].text)) {
        r = it->second;
        continue;
      }
    }
    break;
  }
  // Comes before the default clocking is considered, so in such a block a default does not stand
  // in for the missing clock.
  if (!clock && p.blockClockUnclear)
    return fail(p.keyword, "the event control of this `always` block is not "
                           "one `posedge` or `negedge` event, so it gives no "
                           "clock: give the property its own");
  // The property's own clock goes before that of the block, and that one before the default
  // clocking.
  if (!clock)
    clock = p.blockClock;
  if (!clock)
    clock = defaultClock;
  if (!clock)
    return fail(p.keyword, "the property has no clock: give it "
                           "`@(posedge CLK)`, put it in an `always "
                           "@(posedge CLK)` block or declare a default "
                           "clocking");
  if (!disable)
    disable = defaultDisable;
  PropertyParser parser(t);
  parser.declarations = &declarations;
  s.property = parser.parse(r);
  if (!s.property)
    return fail(parser.errorToken, parser.error);
  if (s.kind == StatementKind::Cover && !s.property->isSequence())
    return fail(p.keyword, "`cover property` of a property (an implication, "
                           "or `and`/`or` of one) is not supported: cover a "
                           "sequence");
  s.clock = clock->expression;
  s.edge = clock->edge;

  std::string decls;
  // Ties the statement's clock to the design's registers, so that a
  // property on another clock or edge is refused with the design. One per
  // statement, though statements share clocks: a statement that the
  // preprocessor leaves out takes its register with it.
  std::string reg = "__sva_" + std::to_string(number) + "_clock";
  // The register starts at 0 and is set to 1 at the first edge. The `keep` attribute asks Yosys
  // not to remove it although nothing in the source reads it.
  decls += "(* keep *) reg " + reg + " = 1'b0; always @(" +
           (clock->edge == Edge::Posedge ? "posedge " : "negedge ") +
           clock->expression + ") " + reg + " <= 1'b1; ";
  unsigned helpers = 0;
  auto wire = [&](TokenRange leaf, const std::string &name) {
    std::string e;
    // Writes the registers the expression needs into `decls` first; the wire that reads them is
    // added behind them.
    if (!leafText(leaf, *clock, decls, e, number, helpers))
      return false;
    decls += "(* keep *) wire " + name + " = |(" + e + "); ";
    return true;
  };
  // Leaf k of the parser becomes the wire `__sva_N_bk`, so names, texts and the parser's leaf
  // numbers share one index.
  for (size_t k = 0; k < parser.leaves.size(); ++k) {
    std::string name =
        "__sva_" + std::to_string(number) + "_b" + std::to_string(k);
    if (!wire(parser.leaves[k], name))
      return false;
    s.leaves.push_back(name);
    // The user's own expression, with `$past` and the like still in it, not the text with the
    // registers.
    s.leafText.push_back(join(parser.leaves[k]));
  }
  if (disable) {
    s.disable = "__sva_" + std::to_string(number) + "_disable";
    if (!wire(*disable, s.disable))
      return false;
  }
  if (p.inBlock) {
    // The `;` keeps a statement where the block had one.
    blank(p.from, p.to, ";");
    atEnd += decls;
  } else {
    blank(p.from, p.to, decls);
  }
  out.statements.push_back(std::move(s));
  return true;
}

// Starts from an empty Source, so nothing of an earlier use of `out` remains.
bool orvane::frontend::sva::readSource(StringRef text, StringRef fileName,
                                       Source &out, std::string &error,
                                       unsigned firstNumber, Defines *defines) {
  out = Source();
  Scanner scanner(text, fileName, out, firstNumber, defines);
  return scanner.run(error);
}

bool orvane::frontend::sva::readDefines(StringRef text, StringRef fileName,
                                        Defines &defines, std::string &error) {
  std::vector<Token> t;
  if (!lex(text, t, error)) {
    // A file that cannot be split into tokens is not refused here; its macros are simply unknown
    // from now on. Only an include with concurrent assertions makes this function fail.
    defines.unsure = true;
    return true;
  }
  if (std::optional<Token> refused = preprocess(t, &defines)) {
    error = fileName.str() + ":" + includeRefusal(*refused);
    return false;
  }
  return true;
}
