//===- SVARoute.cpp - Concurrent assertions in the Verilog route ----------===//
//
// The Verilog route gives Yosys the source with its concurrent assertions
// rewritten, and builds them on the design Yosys made once it is imported.
// Messages name the user's file, never the rewritten copy.
//
//===----------------------------------------------------------------------===//

#include "frontend/SVA.h"

#include "hw/HWOps.h"
#include "seq/SeqOps.h"
#include "tosmt/Circuit.h"

#include "mlir/IR/Builders.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::frontend::sva;
using llvm::StringRef;

/// Splits `FILE:LINE:COL: message` into its place and its message; a
/// message without a place is kept whole.
static void splitMessage(std::string &error, std::string &where) {
  StringRef text = error;
  for (size_t end = text.find(": "); end != StringRef::npos;
       end = text.find(": ", end + 1)) {
    auto [rest, column] = text.take_front(end).rsplit(':');
    auto [file, line] = rest.rsplit(':');
    if (file.empty() || line.empty() || column.empty() ||
        !llvm::all_of(line, llvm::isDigit) ||
        !llvm::all_of(column, llvm::isDigit))
      continue;
    where = text.take_front(end).str();
    error = text.drop_front(end + 2).str();
    return;
  }
}

/// Whether `text` has a word that every concurrent statement or declaration
/// needs (`assert property`, `sequence`, `default clocking`). A file without
/// one goes to Yosys as it is, so that a slip in plain Verilog is reported
/// by Yosys, as without the reader.
static bool mayHaveConcurrent(StringRef text) {
  auto word = [](char c) { return llvm::isAlnum(c) || c == '_' || c == '$'; };
  for (StringRef keyword : {"property", "sequence", "clocking"})
    for (size_t at = text.find(keyword); at != StringRef::npos;
         at = text.find(keyword, at + 1))
      if ((at == 0 || !word(text[at - 1])) &&
          (at + keyword.size() == text.size() ||
           !word(text[at + keyword.size()])))
        return true;
  return false;
}

LogicalResult frontend::sva::rewriteForYosys(StringRef path,
                                             StringRef destination,
                                             std::vector<Statement> &statements,
                                             std::string &error,
                                             std::string &where) {
  auto file = llvm::MemoryBuffer::getFile(path, /*IsText=*/true);
  if (!file) {
    error = "cannot read '" + path.str() + "': " + file.getError().message();
    return failure();
  }
  Source source;
  StringRef text = (*file)->getBuffer();
  if (!mayHaveConcurrent(text))
    source.text = text.str();
  else if (!readSource(text, path, source, error, statements.size())) {
    splitMessage(error, where);
    return failure();
  }
  std::error_code ec;
  llvm::raw_fd_ostream os(destination, ec, llvm::sys::fs::OF_Text);
  if (!ec) {
    os << source.text;
    os.close();
    ec = os.error();
  }
  if (ec) {
    error = "cannot write the design for Yosys: " + ec.message();
    return failure();
  }
  for (Statement &s : source.statements)
    statements.push_back(std::move(s));
  return success();
}

LogicalResult
frontend::sva::refuseConcurrent(llvm::ArrayRef<std::string> commands,
                                StringRef directory, std::string &error,
                                std::string &where) {
  for (StringRef command : commands) {
    llvm::SmallVector<StringRef> words;
    command.split(words, ' ', -1, /*KeepEmpty=*/false);
    for (StringRef word : llvm::drop_begin(words)) {
      StringRef extension = llvm::sys::path::extension(word);
      if (word.starts_with("-") || (extension != ".sv" && extension != ".v"))
        continue;
      llvm::SmallString<256> file(word);
      if (llvm::sys::path::is_relative(file)) {
        file = directory;
        llvm::sys::path::append(file, word);
      }
      if (!llvm::sys::fs::is_regular_file(file))
        continue;
      auto text = llvm::MemoryBuffer::getFile(file, /*IsText=*/true);
      if (!text || !mayHaveConcurrent((*text)->getBuffer()))
        continue;
      Source source;
      std::string ignored;
      if (!readSource((*text)->getBuffer(), word, source, ignored) ||
          source.statements.empty())
        continue;
      const Statement &s = source.statements.front();
      where = word.str() + ":" + std::to_string(s.line) + ":" +
              std::to_string(s.column);
      error = "concurrent assertions are read from a Verilog design given as "
              "one file, without -D, -I or --param; with several files or a "
              "project file's script they are not supported yet";
      return failure();
    }
  }
  return success();
}

std::string frontend::sva::explainNames(StringRef message,
                                        llvm::ArrayRef<Statement> statements,
                                        StringRef path) {
  std::string out;
  while (true) {
    size_t at = message.find("__sva_");
    if (at == StringRef::npos)
      break;
    StringRef rest = message.drop_front(at + 6);
    size_t digits = rest.find_first_not_of("0123456789");
    unsigned index = 0;
    if (digits == 0 || digits == StringRef::npos ||
        !rest.drop_front(digits).starts_with("_clock") ||
        rest.take_front(digits).getAsInteger(10, index) ||
        index >= statements.size()) {
      out += message.take_front(at + 6);
      message = rest;
      continue;
    }
    // The instance's path in front goes with the name.
    size_t start = at;
    while (start > 0 && message[start - 1] != ' ' && message[start - 1] != '(')
      --start;
    const Statement &s = statements[index];
    out += message.take_front(start);
    out += "the property at " + (s.file.empty() ? path.str() : s.file) + ":" +
           std::to_string(s.line) + ":" + std::to_string(s.column);
    message = rest.drop_front(digits + 6);
  }
  return out + message.str();
}

/// Whether a register is one the rewrite adds: `__sva_...`, or an
/// instance's `u1.__sva_...`.
static bool isRewriteName(StringRef name) {
  return name.starts_with("__sva_") || name.contains(".__sva_");
}

LogicalResult frontend::sva::addStatements(Operation *design,
                                           llvm::ArrayRef<Statement> statements,
                                           StringRef path, StringRef top,
                                           std::string &error,
                                           std::string &where) {
  hw::HWModuleOp module;
  design->walk([&](hw::HWModuleOp op) {
    module = op;
    return WalkResult::interrupt();
  });
  if (!module) {
    error = "the design has no module to put the assertions in";
    return failure();
  }
  if (!buildStatements(module, statements, path, top, namedValues(module),
                       error)) {
    splitMessage(error, where);
    return failure();
  }
  // The rewrite's registers sample what the statements read; a trace shows
  // the design's own signals.
  UnitAttr hidden = UnitAttr::get(design->getContext());
  module.walk([&](seq::CompRegOp reg) {
    if (auto name = dyn_cast<NameLoc>(reg.getLoc()))
      if (isRewriteName(name.getName().getValue()))
        reg->setAttr(tosmt::kHiddenAttrName, hidden);
  });
  return success();
}
