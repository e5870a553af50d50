//===- Regression.h - Runs and merges the shards of a regression -*- C++
//-*-===//
#ifndef ORVANE_CHECK_REGRESSION_H
#define ORVANE_CHECK_REGRESSION_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

#include <string>

namespace orvane::check {

struct RegressionRunOptions {
  /// This program: each item is decided by a run of its own.
  std::string self;
  /// The results directory: the shard's results file, its JUnit report and
  /// a directory per item.
  std::string resultsDir;
  /// Shard K of N (1 of 1: the whole list).
  unsigned shard = 1, shards = 1;
  /// Items decided at once.
  unsigned jobs = 1;
  /// Per item, unless the item sets its own: seconds per problem (0: none)
  /// and megabytes for the engines; when not set, the checker's own.
  double timeoutSeconds = 0;
  std::optional<unsigned> memoryLimitMB;
  /// For the whole list: the merged report, as `--merge` writes it.
  std::string jsonOut, junitOut;
};

/// Runs one shard of the list at `listPath`, prints a line per item and the
/// summary, and returns the exit status: 1 when an item fails, else 2 when
/// one is an error or unknown (or the list is bad), else 0.
int runRegression(llvm::StringRef listPath,
                  const RegressionRunOptions &options);

/// Merges the shards' results found in `dirs` into one report.
int mergeRegression(llvm::ArrayRef<std::string> dirs, llvm::StringRef jsonOut,
                    llvm::StringRef junitOut);

/// Prints the list of the items of a merged report that did not pass.
int printRerunList(llvm::StringRef reportPath);

} // namespace orvane::check

#endif // ORVANE_CHECK_REGRESSION_H
