//===- VerilogSources.cpp - Verilog sources of the command line -----------===//
#include "frontend/VerilogSources.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"

using namespace llvm;
using namespace orvane::frontend;

namespace {

/// What a Yosys script reads as one plain argument.
bool isPlain(StringRef text) {
  return !text.empty() && all_of(text, [](char c) {
    return isAlnum(c) || StringRef("/._-+,=@%").contains(c);
  });
}

// The empty test comes first because `name[0]` must not be read from an empty name.
bool isIdentifier(StringRef name) {
  return !name.empty() && (isAlpha(name[0]) || name[0] == '_') &&
         all_of(name, [](char c) { return isAlnum(c) || c == '_'; });
}

/// A number as Verilog writes it: `8`, `-3`, `4'b1010`, `16'hff_ff`.
bool isNumber(StringRef value) {
  // At most one minus is dropped, so `-3` is tested as `3`, while a lone `-` becomes empty and
  // fails.
  value.consume_front("-");
  return !value.empty() && isDigit(value[0]) && all_of(value, [](char c) {
    return isAlnum(c) || c == '_' || c == '\'';
  });
}

} // namespace

// Builds one `read_verilog` command holding every define, include directory and file, then one
// `chparam` per parameter in the given order. The first bad entry sets `error` and returns
// nullopt; on success `error` is left untouched.
std::optional<std::vector<std::string>>
orvane::frontend::verilogReadCommands(const VerilogSources &sources,
                                      std::string &error) {
  std::string read = "read_verilog -sv -formal";
  for (const std::string &define : sources.defines) {
    auto [name, value] = StringRef(define).split('=');
    // The split is at the first `=`, so `A=b=c` has the value `b=c`, which passes. `A` alone is
    // accepted, but `A=` is refused for its empty value.
    if (!isIdentifier(name) ||
        (StringRef(define).contains('=') && !isPlain(value))) {
      error = "-D " + define +
              ": a define is NAME or NAME=VALUE, the value without blanks "
              "or quotes";
      return std::nullopt;
    }
    read += " -D" + define;
  }
  for (const std::string &dir : sources.includeDirs) {
    SmallString<256> path(dir);
    sys::fs::make_absolute(path);
    // The check sees the absolute path, so a blank in the working directory refuses even a plain
    // relative one. Blanks separate the command's arguments and would split the path.
    if (!isPlain(path)) {
      error = "-I " + dir +
              ": an include directory's path must be plain "
              "(letters, digits, /._-+,=@%)";
      return std::nullopt;
    }
    read += " -I" + std::string(path);
  }
  for (const std::string &file : sources.files) {
    SmallString<256> path(file);
    sys::fs::make_absolute(path);
    if (!sys::fs::exists(path)) {
      error = "cannot read '" + file + "'";
      return std::nullopt;
    }
    if (!isPlain(path)) {
      error = "'" + file +
              "': the path of a file of several must be plain "
              "(letters, digits, /._-+,=@%)";
      return std::nullopt;
    }
    read += " " + std::string(path);
  }
  std::vector<std::string> commands = {read};
  // An empty `top` is no identifier, so it fails here too; without parameters `top` is not
  // checked.
  if (!sources.parameters.empty() && !isIdentifier(sources.top)) {
    error = "--param sets a parameter of the top module: give --top";
    return std::nullopt;
  }
  for (const std::string &parameter : sources.parameters) {
    auto [name, value] = StringRef(parameter).split('=');
    if (!isIdentifier(name) || !isNumber(value)) {
      error = "--param " + parameter +
              ": a parameter is NAME=NUMBER (8, -3, 4'b1010, 16'hff)";
      return std::nullopt;
    }
    // `WIDTH=8` with top `fifo` becomes `chparam -set WIDTH 8 fifo`, placed after the read that
    // defines the module.
    commands.push_back(
        ("chparam -set " + name + " " + value + " " + sources.top).str());
  }
  return commands;
}
