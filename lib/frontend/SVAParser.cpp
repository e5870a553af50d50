//===- SVAParser.cpp - Sequences and properties of SVA --------------------===//
//
// Operators bind as the language has them, tightest first: `[*]`, `##`,
// `and`, `or`, then `|->`/`|=>` (to the right). Everything between them is a
// Verilog expression left as text for Yosys; a parenthesised group is
// temporal only when it holds a temporal operator, so `(a || b) && c` stays
// one expression.
//
//===----------------------------------------------------------------------===//

#include "SVAParser.h"

#include "llvm/ADT/StringSwitch.h"

using namespace orvane::frontend::sva;
using llvm::StringRef;

// Builds a tree of sequences and properties from tokens by recursive descent, one method per
// binding level, each calling the next tighter one. The levels share `pos` and `end`, the window
// still to be read; parentheses and named bodies are parsed by moving that window and starting
// again at the loosest level. Plain expressions become numbered leaves that refer to token ranges.
// A failing level returns null, and the first message recorded is the one reported. Nodes divide
// into sequences and properties, and the parser uses this split to refuse a property where only a
// sequence may stand.
bool Node::isSequence() const {
  switch (kind) {
  case NodeKind::Implication:
  case NodeKind::PropertyAnd:
  case NodeKind::PropertyOr:
  case NodeKind::Not:
    return false;
  default:
    return true;
  }
}

// True when a concatenation anywhere in the tree may start its right side in the cycle where its
// left side ends, as in `a ##0 b` or `a ##[0:2] b`. A leading `##0` does not count by itself,
// having no left side.
bool Node::fuses() const {
  if (kind == NodeKind::Concat && lo == 0)
    return true;
  for (const auto &operand : operands)
    if (operand->fuses())
      return true;
  return false;
}

// Puts parentheses around every operator, so the text shows how the input was grouped: `a ##1
// b[*2]` gives `(b0 ##[1] (b1[*2]))`, where the numbers are leaf indices.
std::string orvane::frontend::sva::print(const Node &node) {
  auto bounds = [&](const char *open) {
    std::string s = open + std::to_string(node.lo);
    if (node.hi != node.lo)
      s += ":" + std::to_string(node.hi);
    return s + "]";
  };
  auto two = [&](const std::string &op) {
    return "(" + print(*node.operands[0]) + " " + op + " " +
           print(*node.operands[1]) + ")";
  };
  switch (node.kind) {
  case NodeKind::Boolean:
    return "b" + std::to_string(node.leaf);
  case NodeKind::Delay:
    return "(" + bounds("##[") + " " + print(*node.operands[0]) + ")";
  case NodeKind::Concat:
    return two(bounds("##["));
  case NodeKind::Repeat:
    return "(" + print(*node.operands[0]) + bounds("[*") + ")";
  case NodeKind::SequenceAnd:
    return two("and");
  case NodeKind::SequenceOr:
    return two("or");
  // The property forms get their own words, so that the output tells them from `and` and `or` of
  // sequences.
  case NodeKind::PropertyAnd:
    return two("pand");
  case NodeKind::PropertyOr:
    return two("por");
  case NodeKind::Implication:
    return two(node.overlapping ? "|->" : "|=>");
  case NodeKind::Not:
    return "(not " + print(*node.operands[0]) + ")";
  }
  return "?";
}

// Returns the message for a construct the parser does not take, or an empty string when the token
// at `at` is acceptable. Both the parse levels and `isTemporal` call it, so a word added here is
// refused at the top level and inside brackets alike.
std::string orvane::frontend::sva::refusal(const std::vector<Token> &tokens,
                                           size_t at) {
  const Token &t = tokens[at];
  if (t.kind == Token::Punct) {
    if (t.text == "[->" || t.text == "[=" || t.text == "#-#" || t.text == "#=#")
      return "`" + t.text.str() + "` is not supported in properties";
    // Needs the following token, so that an ordinary member access such as `.ready` passes.
    if (t.text == "." && at + 1 < tokens.size() &&
        (tokens[at + 1].text == "triggered" ||
         tokens[at + 1].text == "matched"))
      return "`." + tokens[at + 1].text.str() +
             "` is not supported in properties";
    if (t.text == "@")
      return "a clock inside a property is not supported (one clock per "
             "statement, in front of it)";
    return "";
  }
  if (t.kind == Token::System) {
    // The suffix test covers the whole family, `$rose_gclk` and `$past_gclk` among them.
    if (t.text.ends_with("_gclk") || t.text == "$global_clock" ||
        t.text == "$inferred_clock" || t.text == "$inferred_disable")
      return "`" + t.text.str() + "` is not supported in properties";
    return "";
  }
  if (t.kind != Token::Identifier)
    return "";
  bool refused =
      llvm::StringSwitch<bool>(t.text)
          .Cases({"s_eventually", "eventually", "throughout", "within",
                  "intersect", "first_match"},
                 true)
          .Cases({"until", "s_until", "until_with", "s_until_with", "implies",
                  "iff"},
                 true)
          .Cases({"always", "s_always", "nexttime", "s_nexttime", "strong",
                  "weak"},
                 true)
          .Cases({"accept_on", "reject_on", "sync_accept_on", "sync_reject_on"},
                 true)
          .Cases({"if", "case", "disable"}, true)
          .Default(false);
  if (!refused)
    return "";
  if (t.text == "disable")
    return "`disable iff` is only supported in front of the whole property";
  // Said as for the immediate form Yosys reads, and for the same reason.
  if (t.text == "s_eventually")
    return "a liveness assertion (s_eventually) is not supported: no "
           "liveness engine yet";
  return "`" + t.text.str() + "` is not supported in properties";
}

// Finds the bracket that closes the one at `open`, or returns `to` if there is none before it. In
// `( a [* 2 ] )` the level goes 1, 2, 1, 0 and the last token is the answer. `[*`, `[=` and `[->`
// must count as openers because each is one token that ends with a plain `]`.
size_t PropertyParser::closing(size_t open, size_t to) const {
  unsigned level = 0;
  for (size_t i = open; i < to; ++i) {
    StringRef s = tokens[i].kind == Token::Punct ? tokens[i].text : "";
    if (s == "(" || s == "[" || s == "{" || s == "[*" || s == "[=" ||
        s == "[->")
      ++level;
    else if (s == ")" || s == "]" || s == "}") {
      // The test for zero comes first, since the unsigned level would wrap if the scan met a
      // closer before an opener.
      if (level == 0 || --level == 0)
        return i;
    }
  }
  return to;
}

// Keeps only the first error, so a message from deep inside is not replaced as the callers unwind.
// The false result lets a caller record and return in one statement.
bool PropertyParser::fail(size_t at, std::string message) {
  if (error.empty()) {
    error = std::move(message);
    errorToken = at;
  }
  return false;
}

// Decides whether a bracketed group must be parsed as a sequence or property, or can stay text:
// `(a ##1 b)` is temporal, `(a || b)` is not.
bool PropertyParser::isTemporal(size_t from, size_t to) const {
  for (size_t i = from; i < to; ++i) {
    const Token &t = tokens[i];
    if (t.kind == Token::Punct &&
        (t.text == "##" || t.text == "[*" || t.text == "|->" ||
         t.text == "|=>" || t.text == "@"))
      return true;
    // A declared name counts too, since its body may hold temporal operators that the name does
    // not show.
    if (t.kind == Token::Identifier &&
        (t.text == "and" || t.text == "or" || t.text == "not" ||
         (declarations && declarations->count(t.text))))
      return true;
    // Refused constructs count as temporal, so that they are reported here and do not slip through
    // inside a leaf.
    if (!refusal(tokens, i).empty())
      return true;
  }
  return false;
}

// `what` completes the message, for example "a property cannot be delayed; only a sequence can".
bool PropertyParser::needSequence(const Node &node, size_t at,
                                  const char *what) {
  if (node.isSequence())
    return true;
  return fail(at, std::string("a property cannot be ") + what +
                      "; only a sequence can");
}

// Parses the half-open token range `r`. Only the window is set here; errors and leaves from an
// earlier call on the same parser stay.
std::unique_ptr<Node> PropertyParser::parse(TokenRange r) {
  pos = r.first;
  end = r.second;
  auto node = implication();
  // The levels stop at a token they cannot use, such as a stray `)`, without an error of their
  // own, so leftovers have to be caught here.
  if (node && pos != end) {
    fail(pos, "unexpected `" + tokens[pos].text.str() + "` in a property");
    return nullptr;
  }
  return error.empty() ? std::move(node) : nullptr;
}

// The left operand comes first in `operands`; a node made without `b` has exactly one.
static std::unique_ptr<Node> make(NodeKind kind, std::unique_ptr<Node> a,
                                  std::unique_ptr<Node> b = nullptr) {
  auto node = std::make_unique<Node>();
  node->kind = kind;
  node->operands.push_back(std::move(a));
  if (b)
    node->operands.push_back(std::move(b));
  return node;
}

// The right side calls this method again, which groups to the right: `a |-> b |=> c` becomes `a
// |-> (b |=> c)`. The left side must be a sequence, so `(a |-> b) |-> c` is refused.
std::unique_ptr<Node> PropertyParser::implication() {
  size_t start = pos;
  auto lhs = disjunction();
  if (!lhs)
    return nullptr;
  if (pos < end && (tokens[pos].is("|->") || tokens[pos].is("|=>"))) {
    bool overlapping = tokens[pos].text == "|->";
    if (!needSequence(*lhs, start, "the left of an implication"))
      return nullptr;
    ++pos;
    auto rhs = implication();
    if (!rhs)
      return nullptr;
    auto node = make(NodeKind::Implication, std::move(lhs), std::move(rhs));
    node->overlapping = overlapping;
    return node;
  }
  return lhs;
}

// The loop groups to the left: `a or b or c` becomes `((a or b) or c)`. One property operand is
// enough to make the result a property, and that carries on to the nodes above.
std::unique_ptr<Node> PropertyParser::disjunction() {
  auto lhs = conjunction();
  while (lhs && pos < end && tokens[pos].is("or")) {
    ++pos;
    auto rhs = conjunction();
    if (!rhs)
      return nullptr;
    // Must be worked out before the operands are moved into the new node.
    bool sequence = lhs->isSequence() && rhs->isSequence();
    lhs = make(sequence ? NodeKind::SequenceOr : NodeKind::PropertyOr,
               std::move(lhs), std::move(rhs));
  }
  return lhs;
}

// `not` binds tighter than `and` and looser than `##`.
std::unique_ptr<Node> PropertyParser::negation() {
  if (!(pos < end && tokens[pos].is("not")))
    return concatenation();
  // The operand is read by this same method, so `not not a` parses as far as the inner `not` and
  // is then refused, because that is a property already.
  size_t at = pos++;
  auto inner = negation();
  if (!inner)
    return nullptr;
  if (!inner->isSequence()) {
    fail(at, "`not` of a property is not supported; only of a sequence");
    return nullptr;
  }
  return make(NodeKind::Not, std::move(inner));
}

// Same scheme as `disjunction`, one level tighter. Since the operands come from `negation`, `not a
// and b` means `(not a) and b` and yields a property.
std::unique_ptr<Node> PropertyParser::conjunction() {
  auto lhs = negation();
  while (lhs && pos < end && tokens[pos].is("and")) {
    ++pos;
    auto rhs = negation();
    if (!rhs)
      return nullptr;
    bool sequence = lhs->isSequence() && rhs->isSequence();
    lhs = make(sequence ? NodeKind::SequenceAnd : NodeKind::PropertyAnd,
               std::move(lhs), std::move(rhs));
  }
  return lhs;
}

bool PropertyParser::number(unsigned &value) {
  if (pos >= end)
    return fail(pos, "expected a number");
  const Token &t = tokens[pos];
  // A lone `$` is punctuation to the lexer, so it needs its own message before the test for a
  // number.
  if (t.is("$"))
    return fail(pos, "an unbounded range (`$`) is not supported");
  // `getAsInteger` returns true on failure. It takes plain decimal digits only, so `4'd2` and
  // `1_000` are refused, as is a value too large for `unsigned`. The cap of 1000000 is itself
  // allowed.
  if (t.kind != Token::Number || t.text.getAsInteger(10, value) ||
      value > 1000000)
    return fail(pos, "expected a decimal number of cycles, found `" +
                         t.text.str() + "`");
  ++pos;
  return true;
}

// After `##` or `[*`: `N`, `[M:N]` (`##`), `M]`, `M:N]` (`[*`).
bool PropertyParser::range(unsigned &lo, unsigned &hi, bool repeat) {
  size_t at = pos;
  if (!repeat && pos < end && tokens[pos].is("[*"))
    return fail(pos, "`##[*]` (an unbounded range) is not supported");
  // Without a bracket there is a single count, so `##3` and `##(3)` both give `lo` and `hi` of 3.
  if (!repeat && !(pos < end && tokens[pos].is("["))) {
    if (pos < end && tokens[pos].is("(")) {
      // `##(N)`
      ++pos;
      if (!number(lo))
        return false;
      if (!(pos < end && tokens[pos].is(")")))
        return fail(pos, "expected `)`");
      ++pos;
    } else if (!number(lo)) {
      return false;
    }
    hi = lo;
    return true;
  }
  // For a repetition the caller has already consumed `[*`, which is one token; for a delay the `[`
  // is still to be passed.
  if (!repeat)
    ++pos;
  if (pos < end && (tokens[pos].is("*") || tokens[pos].is("+")))
    return fail(pos, "`[" + tokens[pos].text.str() +
                         "]` (an unbounded range) is not supported");
  if (repeat && pos < end && tokens[pos].is("]"))
    return fail(at, "`[*]` (an unbounded repetition) is not supported");
  if (!number(lo))
    return false;
  hi = lo;
  if (pos < end && tokens[pos].is(":")) {
    ++pos;
    if (!number(hi))
      return false;
  }
  if (!(pos < end && tokens[pos].is("]")))
    return fail(pos, "expected `]`");
  ++pos;
  // Past this test `lo <= hi` holds for each range handed back.
  if (hi < lo)
    return fail(at, "a range whose end is before its start");
  return true;
}

// A leading delay covers all that follows it: `##1 a ##2 b` is a Delay of 1 over `a ##2 b`.
// Between operands the loop groups to the left, so `a ##1 b ##2 c` is `(a ##1 b) ##2 c`.
std::unique_ptr<Node> PropertyParser::concatenation() {
  if (pos < end && tokens[pos].is("##")) {
    size_t at = pos++;
    unsigned lo, hi;
    if (!range(lo, hi, false))
      return nullptr;
    auto rest = concatenation();
    if (!rest || !needSequence(*rest, at, "delayed"))
      return nullptr;
    auto node = make(NodeKind::Delay, std::move(rest));
    node->lo = lo;
    node->hi = hi;
    return node;
  }
  auto lhs = repetition();
  while (lhs && pos < end && tokens[pos].is("##")) {
    size_t at = pos++;
    unsigned lo, hi;
    if (!needSequence(*lhs, at, "concatenated") || !range(lo, hi, false))
      return nullptr;
    // Reads only a repetition, so in `a ##1 b[*2]` just `b` is repeated.
    auto rhs = repetition();
    if (!rhs || !needSequence(*rhs, at, "concatenated"))
      return nullptr;
    lhs = make(NodeKind::Concat, std::move(lhs), std::move(rhs));
    lhs->lo = lo;
    lhs->hi = hi;
  }
  return lhs;
}

// Suffixes apply from the inside out: `a[*2][*3]` repeats `a[*2]` three times.
std::unique_ptr<Node> PropertyParser::repetition() {
  auto node = primary();
  while (
      node && pos < end &&
      (tokens[pos].is("[*") || tokens[pos].is("[=") || tokens[pos].is("[->"))) {
    size_t at = pos;
    if (!tokens[pos].is("[*")) {
      // `refusal` has a message for both `[=` and `[->`, so the error is not left empty.
      fail(pos, refusal(tokens, pos));
      return nullptr;
    }
    ++pos;
    unsigned lo, hi;
    if (!needSequence(*node, at, "repeated") || !range(lo, hi, true))
      return nullptr;
    // Each Repeat node thus has `lo` of at least 1, and no sequence built here can match without
    // taking a cycle.
    if (lo == 0) {
      fail(at, "an empty repetition (`[*0`) is not supported");
      return nullptr;
    }
    node = make(NodeKind::Repeat, std::move(node));
    node->lo = lo;
    node->hi = hi;
  }
  return node;
}

std::unique_ptr<Node> PropertyParser::primary() {
  if (pos >= end) {
    fail(pos, "expected a sequence or an expression");
    return nullptr;
  }
  if (std::string why = refusal(tokens, pos); !why.empty()) {
    fail(pos, why);
    return nullptr;
  }
  if (tokens[pos].is("(")) {
    size_t close = closing(pos, end);
    if (close == end) {
      fail(pos, "unbalanced `(`");
      return nullptr;
    }
    // A group without temporal content falls through to `booleanRun` with `pos` still on the `(`,
    // so that `(a || b) && c` is read as one leaf.
    if (isTemporal(pos + 1, close)) {
      size_t outerEnd = end;
      size_t open = pos;
      ++pos;
      // Narrows the window to the inside of the parentheses, so the nested levels cannot read past
      // the closing one.
      end = close;
      auto inner = implication();
      // Has to be taken before `end` is restored. The restore comes before any return, so no path
      // leaves the narrowed window behind.
      bool rest = pos != end;
      end = outerEnd;
      if (!inner)
        return nullptr;
      if (rest) {
        fail(pos,
             tokens[pos].is(",")
                 ? "local variables are not supported in sequences"
                 : "unexpected `" + tokens[pos].text.str() + "` in a property");
        return nullptr;
      }
      pos = close + 1;
      // Asked before the general test below, so that `(a ##1 b).triggered` gets the message about
      // `.triggered`.
      if (std::string why = pos < end ? refusal(tokens, pos) : "";
          !why.empty()) {
        fail(pos, why);
        return nullptr;
      }
      // A sequence cannot be an operand of a Verilog operator.
      if (pos < end && !tokens[pos].is(")") && !tokens[pos].is("##") &&
          !tokens[pos].is("[*") && !tokens[pos].is("[=") &&
          !tokens[pos].is("[->") && !tokens[pos].is("|->") &&
          !tokens[pos].is("|=>") && !tokens[pos].is("and") &&
          !tokens[pos].is("or") && !tokens[pos].is("not")) {
        fail(open, "a sequence or property inside a Verilog expression");
        return nullptr;
      }
      return inner;
    }
  }
  return booleanRun();
}

// Takes tokens up to the next temporal operator, `)` or `;` as one leaf, or, when the run is just
// a declared name, parses the body of that name in its place.
std::unique_ptr<Node> PropertyParser::booleanRun() {
  size_t start = pos;
  while (pos < end) {
    const Token &t = tokens[pos];
    if (t.is("##") || t.is("[*") || t.is("[=") || t.is("[->") || t.is("|->") ||
        t.is("|=>") || t.is("and") || t.is("or") || t.is("not") || t.is(")") ||
        t.is(";"))
      break;
    // Equality is a different token, so `a == b` passes. The comma operator after `fail` makes the
    // statement record the error and return null.
    if (t.is(",") || t.is("=") || t.is("++") || t.is("--"))
      return fail(pos, "local variables are not supported in sequences"),
             nullptr;
    if (std::string why = refusal(tokens, pos); !why.empty())
      return fail(pos, why), nullptr;
    // The lexer has no `[+` operator, so this form arrives as three tokens.
    if (t.is("[") && pos + 2 < end && tokens[pos + 1].is("+") &&
        tokens[pos + 2].is("]"))
      return fail(pos, "`[+]` (an unbounded repetition) is not supported"),
             nullptr;
    if (t.is("(") || t.is("[") || t.is("{")) {
      // Jumps over the whole group, so the commas in `$past(a, 2)` do not reach the test above.
      size_t close = closing(pos, end);
      if (close == end)
        return fail(pos, "unbalanced `" + t.text.str() + "`"), nullptr;
      if (isTemporal(pos + 1, close))
        return fail(pos, "a sequence or property inside a Verilog "
                         "expression"),
               nullptr;
      // The jump also hides assignments from that test, so the group is searched for them
      // separately.
      for (size_t k = pos + 1; k < close; ++k)
        if (tokens[k].is("=") || tokens[k].is("++") || tokens[k].is("--"))
          return fail(k, "local variables are not supported in sequences"),
                 nullptr;
      pos = close + 1;
      continue;
    }
    if (t.is("]") || t.is("}"))
      return fail(pos, "unbalanced `" + t.text.str() + "`"), nullptr;
    ++pos;
  }
  if (pos == start) {
    fail(pos, pos < end ? "unexpected `" + tokens[pos].text.str() + "`"
                        : "expected a sequence or an expression");
    return nullptr;
  }
  // A named sequence or property stands for its body.
  if (declarations && pos == start + 1 &&
      tokens[start].kind == Token::Identifier) {
    auto it = declarations->find(tokens[start].text);
    if (it != declarations->end()) {
      // Ends the recursion when a declaration refers to itself, directly or through others. 64
      // levels are accepted, the next one fails.
      if (++depth > 64)
        return fail(start, "named sequences and properties nest too deep"),
               nullptr;
      size_t savedPos = pos, savedEnd = end;
      // The body is read from its own place in the same token vector, so its errors point into the
      // declaration. Each use parses it afresh: `s ##1 s` gets separate leaves for both.
      pos = it->second.first;
      end = it->second.second;
      auto body = implication();
      if (body && pos != end)
        fail(pos, "unexpected `" + tokens[pos].text.str() + "` in a property");
      pos = savedPos;
      end = savedEnd;
      --depth;
      // A body followed by leftover tokens has a tree as well as an error, so the error decides.
      return error.empty() ? std::move(body) : nullptr;
    }
  }
  for (size_t i = start; i < pos; ++i)
    if (tokens[i].kind == Token::Identifier && declarations &&
        declarations->count(tokens[i].text))
      return fail(i, "a named sequence or property inside a Verilog "
                     "expression"),
             nullptr;
  auto node = std::make_unique<Node>();
  // The index is the size before the push, which keeps `leaf` equal to the entry's place in
  // `leaves`.
  node->leaf = leaves.size();
  leaves.push_back({start, pos});
  return node;
}

bool orvane::frontend::sva::parseProperty(StringRef text,
                                          std::unique_ptr<Node> &out,
                                          std::vector<std::string> &leafText,
                                          std::string &error) {
  std::vector<Token> tokens;
  if (!lex(text, tokens, error))
    return false;
  PropertyParser parser(tokens);
  // Leaves out the four End tokens. An error at the end of the range still has a token to take its
  // position from, the first End; for empty text this gives 1:1.
  out = parser.parse({0, tokens.size() - 4});
  if (!out) {
    const Token &t = tokens[parser.errorToken];
    error = std::to_string(t.line) + ":" + std::to_string(t.column) + ": " +
            parser.error;
    return false;
  }
  leafText.clear();
  // Entry `n` is the text of leaf `n`. Tokens are joined by one space, which drops comments and
  // original spacing and ends an escaped name before the next token: `a&&b` becomes `a && b`.
  for (auto [from, to] : parser.leaves) {
    std::string s;
    for (size_t i = from; i < to; ++i)
      s += (i == from ? "" : " ") + tokens[i].text.str();
    leafText.push_back(std::move(s));
  }
  return true;
}
