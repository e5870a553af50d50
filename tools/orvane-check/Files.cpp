//===- Files.cpp - Files the runs of the checker write and read -----------===//
#include "Files.h"

#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/raw_ostream.h"

using namespace llvm;

std::string orvane::check::inDir(StringRef dir, StringRef name) {
  SmallString<256> path(dir);
  sys::path::append(path, name);
  return std::string(path);
}

bool orvane::check::writeText(StringRef path, StringRef text,
                              std::string &error) {
  std::error_code ec;
  raw_fd_ostream os(path, ec, sys::fs::OF_Text);
  if (!ec) {
    os << text;
    // Buffered text may reach the file only at the close, so the stream's error is read after it
    // and not before.
    os.close();
    ec = os.error();
  }
  if (ec)
    error = "cannot write " + path.str() + ": " + ec.message();
  return !ec;
}

std::optional<json::Value> orvane::check::readJSON(StringRef path) {
  auto text = MemoryBuffer::getFile(path, /*IsText=*/true);
  if (!text)
    return std::nullopt;
  Expected<json::Value> value = json::parse((*text)->getBuffer());
  if (!value) {
    // An llvm error dropped unhandled aborts the program in builds that check for it. The parser's
    // message is not kept, so that callers see bad JSON and an unreadable file alike.
    consumeError(value.takeError());
    return std::nullopt;
  }
  return std::move(*value);
}
