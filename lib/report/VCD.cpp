//===- VCD.cpp - Counterexamples as waveforms -----------------------------===//
#include "report/VCD.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Process.h"

using namespace llvm;
using namespace orvane::check;

namespace orvane::report {

std::string safeName(StringRef problemName) {
  std::string base;
  for (char c : problemName.take_front(100))
    base += llvm::isAlnum(c) || c == '-' || c == '_' ? c : '_';
  return base.empty() ? "problem" : base;
}

std::string vcdFileName(StringRef problemName, llvm::StringSet<> &taken) {
  std::string base = safeName(problemName);
  std::string name = base + ".vcd";
  for (unsigned n = 1; !taken.insert(name).second; ++n)
    name = base + "-" + std::to_string(n) + ".vcd";
  return name;
}

namespace {

/// VCD identifiers: printable characters from '!' on, in base 94.
std::string vcdIdentifier(size_t index) {
  std::string id;
  do {
    id += static_cast<char>('!' + index % 94);
    index /= 94;
  } while (index);
  return id;
}

/// A reference of letters, digits and '_' only: viewers split names at
/// dots and end them at blanks.
std::string vcdReference(StringRef name) {
  std::string out;
  for (char c : name)
    out += llvm::isAlnum(c) ? c : '_';
  return out.empty() ? "_" : out;
}

void writeVCDValue(llvm::raw_ostream &os, const Signal &signal,
                   const llvm::APInt &value, StringRef id) {
  if (signal.width == 1) {
    os << (value.isZero() ? '0' : '1') << id << "\n";
    return;
  }
  llvm::SmallString<64> bits;
  value.toStringUnsigned(bits, 2);
  os << "b" << bits << " " << id << "\n";
}

} // namespace

void writeVCD(llvm::raw_ostream &os, StringRef problemName,
              const Trace &trace) {
  os << "$version orvane-check $end\n$timescale 1ns $end\n";
  os << "$scope module " << safeName(problemName) << " $end\n";
  for (auto [i, signal] : llvm::enumerate(trace.signals))
    os << "$var wire " << signal.width << " " << vcdIdentifier(i) << " "
       << vcdReference(signal.name) << " $end\n";
  os << "$upscope $end\n$enddefinitions $end\n";
  const std::vector<llvm::APInt> *previous = nullptr;
  for (auto [step, values] : llvm::enumerate(trace.values)) {
    os << "#" << step << "\n";
    if (!previous)
      os << "$dumpvars\n";
    for (auto [i, signal] : llvm::enumerate(trace.signals))
      if (!previous || (*previous)[i] != values[i])
        writeVCDValue(os, signal, values[i], vcdIdentifier(i));
    if (!previous)
      os << "$end\n";
    previous = &values;
  }
  // The last step lasts one time unit, so viewers show its values.
  os << "#" << trace.values.size() << "\n";
}

std::string checkVCDDir(StringRef dir) {
  if (std::error_code error = llvm::sys::fs::create_directories(dir))
    return ("cannot create " + dir + ": " + error.message()).str();
  if (!llvm::sys::fs::is_directory(dir))
    return (dir + " is not a directory").str();
  llvm::SmallString<256> probe(dir);
  llvm::sys::path::append(probe, ".orvane-check-%%%%%%");
  int fd;
  llvm::SmallString<256> path;
  if (std::error_code error = llvm::sys::fs::createUniqueFile(probe, fd, path))
    return ("cannot write in " + dir + ": " + error.message()).str();
  llvm::sys::Process::SafelyCloseFileDescriptor(fd);
  llvm::sys::fs::remove(path);
  return "";
}

bool writeVCDFile(StringRef path, StringRef problemName, const Trace &trace,
                  std::string &error) {
  std::error_code ec;
  raw_fd_ostream os(path, ec, sys::fs::OF_Text);
  if (!ec) {
    writeVCD(os, problemName, trace);
    os.close();
    ec = os.error();
  }
  if (ec)
    error = ec.message();
  return !ec;
}

} // namespace orvane::report
