//===- FuzzSupport.h - Shared set-up of the fuzz targets --------*- C++ -*-===//
//
// Every input gets a fresh context so that a finding reproduces from its
// input alone, with diagnostics swallowed: a rejected input is the normal
// case and must not flood the log.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_FUZZ_FUZZSUPPORT_H
#define ORVANE_FUZZ_FUZZSUPPORT_H

#include "hw/HWDialect.h"
#include "ltl/LTLDialect.h"
#include "seq/SeqDialect.h"
#include "verif/VerifDialect.h"

#include "mlir/Dialect/Arith/IR/Arith.h"
#include "mlir/Dialect/Func/IR/FuncOps.h"
#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/DialectRegistry.h"
#include "mlir/IR/MLIRContext.h"
#include "llvm/Support/raw_ostream.h"

#include <cstdlib>

namespace orvane::fuzz {

/// A context with the driver's dialects, loaded up front so that every input
/// starts from the same state, and a handler that drops every diagnostic.
struct FuzzContext {
  FuzzContext()
      : context(registry(), mlir::MLIRContext::Threading::DISABLED),
        silence(&context, [](mlir::Diagnostic &) { return mlir::success(); }) {
    context.loadAllAvailableDialects();
  }

  static const mlir::DialectRegistry &registry() {
    static const mlir::DialectRegistry *instance = [] {
      auto *r = new mlir::DialectRegistry();
      r->insert<mlir::arith::ArithDialect, mlir::func::FuncDialect,
                verif::VerifDialect, hw::HWDialect, seq::SeqDialect,
                ltl::LTLDialect>();
      return r;
    }();
    return *instance;
  }

  mlir::MLIRContext context;
  mlir::ScopedDiagnosticHandler silence;
};

/// Ends the run with `what` and both texts, so the artifact comes with the
/// difference that made it one.
[[noreturn]] inline void fail(llvm::StringRef what, llvm::StringRef first = {},
                              llvm::StringRef second = {}) {
  llvm::errs() << "fuzz finding: " << what << "\n";
  if (!first.empty())
    llvm::errs() << "--- first\n" << first << "\n";
  if (!second.empty())
    llvm::errs() << "--- second\n" << second << "\n";
  llvm::errs().flush();
  std::abort();
}

} // namespace orvane::fuzz

#endif // ORVANE_FUZZ_FUZZSUPPORT_H
