//===- VCD.h - Counterexamples as waveforms ---------------------*- C++ -*-===//
//
// A counterexample as a Value Change Dump, which waveform viewers (GTKWave,
// Surfer) open: a file per failing problem, in a directory of the run.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_REPORT_VCD_H
#define ORVANE_REPORT_VCD_H

#include "check/Check.h"

#include "llvm/ADT/StringRef.h"
#include "llvm/ADT/StringSet.h"
#include "llvm/Support/raw_ostream.h"

#include <string>

namespace orvane::report {

/// Letters, digits, '-' and '_' only: a file name that no problem name can
/// lead outside the directory or hide, and a scope name that viewers do not
/// split.
std::string safeName(llvm::StringRef problemName);

/// `NAME.vcd`, made unique among the names already in `taken`, which it
/// joins.
std::string vcdFileName(llvm::StringRef problemName, llvm::StringSet<> &taken);

struct VCDOptions {
  /// Each clock of the trace is the design's, one active edge per step:
  /// drawn at its step's level (the active one) at time 2k and at the other
  /// level at 2k+1. Otherwise a clock's level is its value at the step.
  bool toggleClocks = false;
  /// The input the trace was found in (its path), recorded in the file for
  /// `clearOldWaveforms`.
  std::string input;
};

/// Writes the trace of `problemName` as a waveform: step k at time 2k, the
/// signals of an instance (`u1.q`) in its scope.
void writeVCD(llvm::raw_ostream &os, llvm::StringRef problemName,
              const check::Trace &trace, const VCDOptions &options = {});

/// Makes `dir` if needed and tries a file in it, so that a waveform that
/// cannot be written is found before any problem is decided; the reason
/// when it cannot, else an empty string.
std::string checkVCDDir(llvm::StringRef dir);

/// Removes the waveforms that an earlier run on `input` wrote into `dir`
/// (`*.vcd` files that start as this library writes them for `input`; no
/// other file), so that this run's do not mix with them; the reason when it
/// cannot, else an empty string.
std::string clearOldWaveforms(llvm::StringRef dir, llvm::StringRef input);

/// `writeVCD` into the file at `path`; on failure `error` says why.
bool writeVCDFile(llvm::StringRef path, llvm::StringRef problemName,
                  const check::Trace &trace, const VCDOptions &options,
                  std::string &error);

} // namespace orvane::report

#endif // ORVANE_REPORT_VCD_H
