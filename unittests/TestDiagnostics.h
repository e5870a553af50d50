//===- TestDiagnostics.h - Capturing diagnostics in unit tests --*- C++ -*-===//
#ifndef ORVANE_UNITTESTS_TESTDIAGNOSTICS_H
#define ORVANE_UNITTESTS_TESTDIAGNOSTICS_H

#include "mlir/IR/Diagnostics.h"
#include "mlir/IR/MLIRContext.h"
#include "mlir/IR/Verifier.h"

#include <string>
#include <vector>

namespace orvane::test {

/// Collects the text of every diagnostic reported in a context while it
/// lives, instead of printing them.
class DiagnosticCapture {
public:
  explicit DiagnosticCapture(mlir::MLIRContext *context)
      : handler(context, [this](mlir::Diagnostic &diag) {
          messages.push_back(diag.str());
          return mlir::success();
        }) {}

  /// The first diagnostic, or "" when there was none.
  std::string first() const { return messages.empty() ? "" : messages[0]; }
  /// The latest diagnostic, or "" when there was none.
  std::string last() const { return messages.empty() ? "" : messages.back(); }

  std::vector<std::string> messages;

private:
  mlir::ScopedDiagnosticHandler handler;
};

/// Verifies `op`: "" when it verifies, its first diagnostic otherwise.
inline std::string verifyDiagnostic(mlir::Operation *op) {
  DiagnosticCapture capture(op->getContext());
  return mlir::succeeded(mlir::verify(op)) ? "" : capture.first();
}

} // namespace orvane::test

#endif // ORVANE_UNITTESTS_TESTDIAGNOSTICS_H
