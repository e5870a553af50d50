//===- SVAParser.h - Sequences and properties of SVA ------------*- C++ -*-===//
#ifndef ORVANE_LIB_FRONTEND_SVAPARSER_H
#define ORVANE_LIB_FRONTEND_SVAPARSER_H

#include "SVALexer.h"
#include "frontend/SVA.h"

#include "llvm/ADT/StringMap.h"

namespace orvane::frontend::sva {

/// Token ranges [first, second).
using TokenRange = std::pair<size_t, size_t>;

struct PropertyParser {
  const std::vector<Token> &tokens;
  /// Named `property`/`sequence` declarations of the module: their bodies.
  const llvm::StringMap<TokenRange> *declarations = nullptr;
  /// The token range of each leaf, by its number.
  std::vector<TokenRange> leaves;
  /// Set on failure, with the token at fault.
  std::string error;
  size_t errorToken = 0;

  explicit PropertyParser(const std::vector<Token> &tokens) : tokens(tokens) {}

  /// The property of `range`, all of it; null on failure.
  std::unique_ptr<Node> parse(TokenRange range);

  /// The matching closing bracket of the one at `open`, before `end`; `end`
  /// when there is none.
  size_t closing(size_t open, size_t end) const;

private:
  size_t pos = 0, end = 0;
  unsigned depth = 0;

  bool fail(size_t at, std::string message);
  std::unique_ptr<Node> implication();
  std::unique_ptr<Node> disjunction();
  std::unique_ptr<Node> conjunction();
  std::unique_ptr<Node> negation();
  std::unique_ptr<Node> concatenation();
  std::unique_ptr<Node> repetition();
  std::unique_ptr<Node> primary();
  std::unique_ptr<Node> booleanRun();
  bool range(unsigned &lo, unsigned &hi, bool repeat);
  bool number(unsigned &value);
  bool isTemporal(size_t from, size_t to) const;
  bool needSequence(const Node &node, size_t at, const char *what);
};

/// Why `token` cannot stand in a supported property, when it is one of the
/// operators we refuse; empty otherwise.
std::string refusal(const std::vector<Token> &tokens, size_t at);

} // namespace orvane::frontend::sva

#endif // ORVANE_LIB_FRONTEND_SVAPARSER_H
