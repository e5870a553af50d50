//===- VerilogSources.h - Verilog sources of the command line ---*- C++ -*-===//
//
// A design in several files, with defines, include directories and the top
// module's parameters, becomes the Yosys commands that read it.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_FRONTEND_VERILOGSOURCES_H
#define ORVANE_FRONTEND_VERILOGSOURCES_H

#include "llvm/ADT/ArrayRef.h"

#include <optional>
#include <string>
#include <vector>

namespace orvane::frontend {

struct VerilogSources {
  /// Read in this order: packages before the files that import them.
  std::vector<std::string> files;
  /// `NAME` or `NAME=VALUE`.
  std::vector<std::string> defines;
  std::vector<std::string> includeDirs;
  /// `NAME=VALUE`: parameters of the top module.
  std::vector<std::string> parameters;
  std::string top;
};

/// The commands that read `sources`. Every name and value must be plain
/// enough to stay one argument of its command (no blanks, quotes, comment
/// or command separators), so that nothing from the command line adds a
/// command; otherwise fails with `error` naming it.
std::optional<std::vector<std::string>>
verilogReadCommands(const VerilogSources &sources, std::string &error);

} // namespace orvane::frontend

#endif // ORVANE_FRONTEND_VERILOGSOURCES_H
