//===- Witness.cpp - Failures of a model as witnesses ---------------------===//
#include "report/Witness.h"

#include "llvm/Support/FileSystem.h"

using namespace llvm;

bool orvane::report::writeWitnessFile(StringRef path, const btor2::Model &model,
                                      const btor2::PortNames &names,
                                      const check::Result &result,
                                      std::string &error) {
  FailureOr<btor2::Witness> witness =
      btor2::witnessFromTrace(model, names, result, error);
  if (failed(witness))
    return false;
  // A witness is a promise of its own: it is run on the model, without the
  // solver that found it, before it is written.
  if (std::string why; failed(btor2::replayWitness(model, *witness, why))) {
    error = "it does not replay on the model: " + why;
    return false;
  }
  std::error_code ec;
  raw_fd_ostream os(path, ec, sys::fs::OF_Text);
  if (!ec) {
    btor2::writeWitness(os, model, *witness);
    os.close();
    ec = os.error();
  }
  if (ec)
    error = (path + ": " + ec.message()).str();
  return !ec;
}
