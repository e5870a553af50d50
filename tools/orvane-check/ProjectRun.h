//===- ProjectRun.h - Runs the tasks of a project file ----------*- C++ -*-===//
#ifndef ORVANE_CHECK_PROJECTRUN_H
#define ORVANE_CHECK_PROJECTRUN_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

#include <functional>
#include <string>

namespace orvane::check {

struct ProjectRunOptions {
  /// This program: each task's design is decided by a run of its own.
  std::string self;
  /// Tasks run at once.
  unsigned jobs = 1;
  /// Replace the directories of earlier runs.
  bool replace = false;
  unsigned memoryLimitMB = 0;
  /// Where to write a JUnit report; empty for none.
  std::string junitFile;
  /// The summary as one JSON document in place of its lines.
  bool json = false;
  /// Where the task directories go; beside the project file when empty.
  std::string taskRoot;
  /// Told of an error that stops the run before any task (`FILE[:LINE]`
  /// and the message), for a report that carries it.
  std::function<void(llvm::StringRef where, llvm::StringRef message)> onError;
};

/// Runs the tasks named (all when none is) of the project file at `path`,
/// each in its directory beside the file, prints one summary line per task
/// and returns the exit status: 0 when every task met its expected status,
/// 1 otherwise, 2 for a project file that cannot be run.
int runProject(llvm::StringRef path, llvm::ArrayRef<std::string> taskNames,
               const ProjectRunOptions &options);

} // namespace orvane::check

#endif // ORVANE_CHECK_PROJECTRUN_H
