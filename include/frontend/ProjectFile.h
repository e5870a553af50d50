//===- ProjectFile.h - Project files of the formal flow ------*- C++ -*-===//
//-*-===//
//
// A project file (`.sby`) names the tasks of a formal run, their options and
// engines, the Yosys commands that read the design and the files they read.
// This reader takes the subset that its users write and resolves it per
// task: what each task runs, with its lines chosen by their task prefixes.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_FRONTEND_PROJECTFILE_H
#define ORVANE_FRONTEND_PROJECTFILE_H

#include "llvm/ADT/ArrayRef.h"
#include "llvm/ADT/StringRef.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace orvane::frontend {

enum class TaskMode : uint8_t {
  /// Bounded to the task's depth.
  BMC,
  /// No bound: the property holds at every step, or fails.
  Prove,
  /// Every cover reached within the depth.
  Cover,
};

/// The engines a task races; the checker's `--engine` words.
enum class TaskEngine : uint8_t { BMC, KInduction, PDR, Portfolio };

/// The verdicts a task may be expected to end with, as a mask.
enum ExpectedStatus : uint8_t {
  ExpectPass = 1,
  ExpectFail = 2,
  ExpectUnknown = 4,
  ExpectError = 8,
};

/// A file of `[files]`: `source` as written (relative to the project's
/// directory unless absolute), copied to `destination` beside the script.
struct ProjectFileCopy {
  std::string source;
  std::string destination;
  unsigned line = 0;
};

/// A `[file NAME]` section: a file given inline.
struct InlineFile {
  std::string name;
  std::string text;
};

struct ProjectTask {
  /// Empty for a project without `[tasks]`.
  std::string name;
  /// Its tags in `[tasks]`.
  std::vector<std::string> tags;
  TaskMode mode = TaskMode::BMC;
  unsigned depth = 20;
  /// A mask of `ExpectedStatus`.
  unsigned expect = ExpectPass;
  /// Seconds per problem; 0 for no limit.
  double timeoutSeconds = 0;
  TaskEngine engine = TaskEngine::BMC;
  /// What the project asks for that runs otherwise here (engines that are
  /// not ours, engine lines that do not apply to the mode).
  std::vector<std::string> notes;
  /// The Yosys commands, as written.
  std::vector<std::string> script;
  std::vector<ProjectFileCopy> files;
  std::vector<InlineFile> inlineFiles;
};

struct Project {
  /// In `[tasks]` order; one unnamed task without `[tasks]`.
  std::vector<ProjectTask> tasks;
};

/// What is wrong with a project file, and where.
struct ProjectError {
  unsigned line = 0;
  std::string message;
};

/// Reads a project file and resolves every task. Fails on the first fault:
/// an unknown section or option, a bad value, a file name that leaves the
/// task's directory or a source that leaves the project's, `mode live`,
/// `multiclock on`, a missing `mode` or `[script]`.
std::optional<Project> parseProject(llvm::StringRef text, ProjectError &error);

/// The tasks named, in the project's order; without names, those tagged
/// `default`, or all when none is.
/// Fails naming a task the project does not have.
std::optional<std::vector<const ProjectTask *>>
selectTasks(const Project &project, llvm::ArrayRef<std::string> names,
            std::string &error);

/// `pass`, `fail`, ... joined by commas.
std::string expectedText(unsigned expect);

/// Whether `relative` names a file below a directory: not absolute, not
/// empty, without `..` or `.` components.
bool staysBelow(llvm::StringRef relative);

} // namespace orvane::frontend

#endif // ORVANE_FRONTEND_PROJECTFILE_H
