//===- Witness.h - Failures of a model as witnesses -------------*- C++ -*-===//
//
// A failure of a BTOR2 model (or of the model Yosys made of a Verilog
// design) in the hardware model checking competition's witness format,
// which its tools replay on the model.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_REPORT_WITNESS_H
#define ORVANE_REPORT_WITNESS_H

#include "btor2/BTOR2.h"
#include "check/Check.h"

#include "llvm/ADT/StringRef.h"

#include <string>

namespace orvane::report {

/// Writes the failure `result` of the model's design to the file at `path`;
/// on failure `error` says why.
bool writeWitnessFile(llvm::StringRef path, const btor2::Model &model,
                      const btor2::PortNames &names,
                      const check::Result &result, std::string &error);

} // namespace orvane::report

#endif // ORVANE_REPORT_WITNESS_H
