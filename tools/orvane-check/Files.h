//===- Files.h - Files the runs of the checker write and read ---*- C++ -*-===//
#ifndef ORVANE_CHECK_FILES_H
#define ORVANE_CHECK_FILES_H

#include "llvm/ADT/StringRef.h"
#include "llvm/Support/JSON.h"

#include <optional>
#include <string>

namespace orvane::check {

/// `name` below `dir`.
std::string inDir(llvm::StringRef dir, llvm::StringRef name);

/// Writes `text` to the file at `path`; on failure `error` says why.
bool writeText(llvm::StringRef path, llvm::StringRef text, std::string &error);

/// The JSON document in the file at `path`; none when it cannot be read or
/// is not JSON.
std::optional<llvm::json::Value> readJSON(llvm::StringRef path);

} // namespace orvane::check

#endif // ORVANE_CHECK_FILES_H
