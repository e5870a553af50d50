//===- ExportVerilog.h - SystemVerilog export of verif designs --*- C++ -*-===//
//
// Writes the hardware modules, formal tests, bounded model checking problems
// and simulation harnesses of an MLIR module as SystemVerilog that Verilator
// and Yosys read.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_EXPORT_EXPORTVERILOG_H
#define ORVANE_EXPORT_EXPORTVERILOG_H

#include "mlir/IR/Operation.h"
#include "mlir/Support/LLVM.h"
#include "llvm/Support/raw_ostream.h"

#include <string>

namespace mlir {
class DialectRegistry;
} // namespace mlir

namespace orvane::exporter {

/// A simulation harness of an exported file.
struct SimulationTop {
  /// Its SystemVerilog module.
  std::string module;
  /// Its symbol as the input writes it, for reports: characters other than
  /// printable ones (and the backslash and the backtick) as `\XX` escapes.
  std::string symbol;
};

struct ExportOptions {
  /// Temporal statements as SystemVerilog concurrent assertions
  /// (`assert property`) rather than as their monitors: registers and
  /// immediate assertions, which every tool reads.
  bool concurrentAssertions = false;
};

/// Writes `top` (a builtin module) as SystemVerilog. Nothing is written
/// unless the whole input exports: every unsupported operation is reported
/// on itself and the result is a failure. The simulation harnesses, in input
/// order, go to `simulationTops` when given.
mlir::LogicalResult
exportVerilog(mlir::Operation *top, llvm::raw_ostream &os,
              llvm::SmallVectorImpl<SimulationTop> *simulationTops = nullptr,
              const ExportOptions &options = {});

/// The dialects that exported input may use.
void registerExportDialects(mlir::DialectRegistry &registry);

/// Registers the `export-verilog` translation.
void registerExportVerilogTranslation();

} // namespace orvane::exporter

#endif // ORVANE_EXPORT_EXPORTVERILOG_H
