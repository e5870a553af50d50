//===- Testbench.h - A counterexample replayed in a simulator ---*- C++ -*-===//
//
// A failure of a Verilog design, written as a SystemVerilog testbench: it
// instantiates the design's top module, drives its inputs step by step with
// the counterexample's values (one clock cycle per step), gives the values
// that the design leaves free (registers without an initial value,
// `$anyconst`, `$anyseq`, undriven wires) where the source names them, and
// says at which step which assertion is to fail. The design's own
// assertions, run by the simulator, are what fails: the testbench only
// brings the design there, and says so when the simulation gets through the
// failing step without a failure.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_REPORT_TESTBENCH_H
#define ORVANE_REPORT_TESTBENCH_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"
#include "llvm/Support/raw_ostream.h"

#include <string>
#include <vector>

namespace orvane::btor2 {
struct Model;
struct PortNames;
} // namespace orvane::btor2

namespace orvane::check {
struct Result;
} // namespace orvane::check

namespace orvane::frontend::sva {
struct Statement;
} // namespace orvane::frontend::sva

namespace orvane::report {

/// The Verilog side of a design checked through Yosys.
struct TestbenchDesign {
  /// The top module, as the source names it.
  std::string top;
  /// Yosys' description of the prepared (flattened) top (`write_json`):
  /// its ports, nets and flip-flops.
  llvm::StringRef yosysJSON;
  /// `NAME=VALUE` overrides of the top's parameters.
  std::vector<std::string> parameters;
  /// For the build command the testbench shows: the source files in the
  /// order read, `NAME[=VALUE]` defines, include directories.
  std::vector<std::string> files, defines, includeDirs;
  /// The testbench's own file, for that command.
  std::string testbench = "testbench.sv";
  /// The concurrent assertions read from the source, which the simulator
  /// samples at the clock edge after the step they fail at.
  llvm::ArrayRef<frontend::sva::Statement> statements;
};

/// Writes the testbench of `failure`, a failure of the design built from
/// `model` (the BTOR2 model Yosys wrote of `design`, its ports named in
/// traces by `names`). Fails, with `error` set, when the design's
/// description cannot be read or the clock is not an input of the top.
bool writeTestbench(llvm::raw_ostream &os, const btor2::Model &model,
                    const btor2::PortNames &names,
                    const TestbenchDesign &design, const check::Result &failure,
                    std::string &error);

/// `writeTestbench` into the file at `path`.
bool writeTestbenchFile(llvm::StringRef path, const btor2::Model &model,
                        const btor2::PortNames &names,
                        const TestbenchDesign &design,
                        const check::Result &failure, std::string &error);

} // namespace orvane::report

#endif // ORVANE_REPORT_TESTBENCH_H
