//===- SVALexer.h - Tokens of SystemVerilog source --------------*- C++ -*-===//
//
// Just enough of the language's lexical rules to find statements and their
// extents: identifiers, system names, numbers, strings and operators, with
// comments and attributes skipped; a macro definition is one token.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_LIB_FRONTEND_SVALEXER_H
#define ORVANE_LIB_FRONTEND_SVALEXER_H

#include "llvm/ADT/StringRef.h"

#include <string>
#include <vector>

namespace orvane::frontend::sva {

struct Token {
  enum Kind { Identifier, System, Number, String, Directive, Punct, End };
  Kind kind = End;
  llvm::StringRef text;
  size_t offset = 0;
  unsigned line = 0, column = 0;

  bool is(llvm::StringRef s) const {
    return (kind == Punct || kind == Identifier) && text == s;
  }
  size_t end() const { return offset + text.size(); }
};

/// Splits `text` into tokens, ending with four End tokens. Fails only on an
/// unterminated comment or string, with `error` set to `LINE:COL: message`.
bool lex(llvm::StringRef text, std::vector<Token> &tokens, std::string &error);

} // namespace orvane::frontend::sva

#endif // ORVANE_LIB_FRONTEND_SVALEXER_H
