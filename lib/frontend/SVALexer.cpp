//===- SVALexer.cpp - Tokens of SystemVerilog source ----------------------===//

#include "SVALexer.h"

#include "llvm/ADT/StringExtras.h"

using namespace orvane::frontend::sva;
using llvm::StringRef;

namespace {
// Cuts a source buffer into tokens in one left-to-right pass: each round of the main loop either
// skips blanks, a comment or an attribute, or appends one token. Token text points into the
// buffer, so the buffer must outlive the tokens. The line number and the offset where that line
// starts are moved together by one helper, and both token positions and error messages are worked
// out from them.
bool isIdentStart(char c) { return llvm::isAlpha(c) || c == '_'; }
bool isIdentChar(char c) { return llvm::isAlnum(c) || c == '_' || c == '$'; }
} // namespace

// Appends to `tokens` without clearing it; on failure the tokens read so far stay in the vector.
bool orvane::frontend::sva::lex(StringRef text, std::vector<Token> &tokens,
                                std::string &error) {
  // Longest first, so that `|->` is not read as `|` and `-`.
  static const char *const puncts[] = {
      "<<<=", ">>>=", "|->", "|=>", "[->", "#-#", "#=#", "===", "!==",
      "==?",  "!=?",  "<<<", ">>>", "<->", "<<=", ">>=", "##",  "[*",
      "[=",   "==",   "!=",  "<=",  ">=",  "&&",  "||",  "->",  "**",
      "<<",   ">>",   "::",  "+:",  "-:",  "++",  "--",  "+=",  "-=",
      "*=",   "/=",   "&=",  "|=",  "^=",  "~&",  "~|",  "~^",  "^~"};
  size_t i = 0, n = text.size();
  unsigned line = 1;
  size_t lineStart = 0;
  auto newlines = [&](size_t from, size_t to) {
    for (size_t k = from; k < to; ++k)
      if (text[k] == '\n') {
        ++line;
        lineStart = k + 1;
      }
  };
  // The column counts from 1 and uses the current line start, so a caller must fail before moving
  // the counters past the construct it complains about.
  auto fail = [&](size_t at, const char *message) {
    error = std::to_string(line) + ":" + std::to_string(at - lineStart + 1) +
            ": " + message;
    return false;
  };
  while (i < n) {
    char c = text[i];
    if (c == '\n' || llvm::isSpace(c)) {
      newlines(i, i + 1);
      ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      // Stops on the newline, not after it, so that the main loop counts the line.
      while (i < n && text[i] != '\n')
        ++i;
      continue;
    }
    // Skips a block comment or an attribute, ended by `end`.
    auto skipTo = [&](StringRef end) {
      size_t close = text.find(end, i + 2);
      if (close == StringRef::npos)
        return false;
      newlines(i, close + 2);
      i = close + 2;
      return true;
    };
    if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      if (!skipTo("*/"))
        return fail(i, "unterminated comment");
      continue;
    }
    // Attributes say nothing about the meaning; `@(*)` is not one.
    if (c == '(' && i + 1 < n && text[i + 1] == '*' &&
        !(i + 2 < n && text[i + 2] == ')')) {
      if (!skipTo("*)"))
        return fail(i, "unterminated attribute");
      continue;
    }
    Token token;
    token.offset = i;
    token.line = line;
    token.column = i - lineStart + 1;
    size_t j = i + 1;
    if (c == '`') {
      // A `$` may continue a name but not start one: `a$b` is one identifier, `$b` a system name.
      while (j < n && isIdentChar(text[j]))
        ++j;
      if (text.substr(i, j - i) == "`define") {
        // The body is the macro's, not ours; it may hold anything. The
        // whole definition is one token, for the name it defines.
        while (j < n && text[j] != '\n') {
          // A backslash before the newline carries the definition on to the next line.
          if (text[j] == '\\' && j + 1 < n && text[j + 1] == '\n')
            ++j;
          ++j;
        }
        token.kind = Token::Directive;
        token.text = text.substr(i, j - i);
        tokens.push_back(token);
        // The token may span several lines; its own position was taken above, before the counters
        // move.
        newlines(i, j);
        i = j;
        continue;
      }
      token.kind = Token::Directive;
    } else if (isIdentStart(c)) {
      while (j < n && isIdentChar(text[j]))
        ++j;
      token.kind = Token::Identifier;
    } else if (c == '\\') {
      // An escaped name runs to the next blank and keeps its backslash, so `\and` does not compare
      // equal to the operator `and`.
      while (j < n && !llvm::isSpace(text[j]))
        ++j;
      token.kind = Token::Identifier;
    } else if (c == '$' && j < n && isIdentChar(text[j])) {
      while (j < n && isIdentChar(text[j]))
        ++j;
      token.kind = Token::System;
    } else if (llvm::isDigit(c) ||
               (c == '\'' && j < n &&
                (llvm::isAlnum(text[j]) || text[j] == '?'))) {
      auto digits = [&] {
        while (j < n && (llvm::isAlnum(text[j]) || text[j] == '_' ||
                         text[j] == '?' || text[j] == '.'))
          ++j;
      };
      if (c != '\'')
        digits();
      if (j < n && text[j] == '\'' && c != '\'')
        ++j;
      // For `8'shFF`, the first run takes `8`, then the quote, the sign letter and `hFF` follow.
      // An unsized `'0` starts at the quote and skips the size step.
      if (c == '\'' || (j > i && text[j - 1] == '\'')) {
        if (j < n && (text[j] == 's' || text[j] == 'S'))
          ++j;
        digits();
      }
      token.kind = Token::Number;
    } else if (c == '"') {
      // An escape is stepped over whole, so `\"` does not end the string. The step can carry `j`
      // past the end, hence the bound is tested first below.
      while (j < n && text[j] != '"' && text[j] != '\n')
        j += text[j] == '\\' ? 2 : 1;
      if (j >= n || text[j] != '"')
        return fail(i, "unterminated string");
      ++j;
      token.kind = Token::String;
    } else {
      // With no match in the table, `j` is still `i + 1` and the token is that single character.
      token.kind = Token::Punct;
      for (const char *p : puncts)
        if (text.substr(i).starts_with(p)) {
          j = i + StringRef(p).size();
          break;
        }
    }
    token.text = text.substr(i, j - i);
    tokens.push_back(token);
    i = j;
  }
  Token end;
  end.offset = n;
  end.line = line;
  end.column = n - lineStart + 1;
  // Readers look a few tokens ahead without checking for the end.
  tokens.insert(tokens.end(), 4, end);
  return true;
}
