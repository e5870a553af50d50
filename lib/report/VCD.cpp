//===- VCD.cpp - Counterexamples as waveforms -----------------------------===//
#include "report/VCD.h"

#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/MemoryBuffer.h"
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

/// A reference of letters, digits, '_' and the characters of `$past(x,2)`:
/// viewers split names at dots and end them at blanks, and read brackets
/// as a bit range.
std::string vcdReference(StringRef name) {
  std::string out;
  for (char c : name)
    out += llvm::isAlnum(c) || StringRef("$(),").contains(c) ? c : '_';
  return out.empty() ? "_" : out;
}

void writeVCDValue(llvm::raw_ostream &os, unsigned width,
                   const llvm::APInt &value, StringRef id) {
  if (width == 1) {
    os << (value.isZero() ? '0' : '1') << id << "\n";
    return;
  }
  llvm::SmallString<64> bits;
  value.toStringUnsigned(bits, 2);
  os << "b" << bits << " " << id << "\n";
}

/// The signals of an instance: a name `u1.q` is `q` in scope `u1`.
struct Scope {
  std::string name;
  std::vector<std::pair<std::string, size_t>> vars;
  std::vector<std::unique_ptr<Scope>> scopes;
  llvm::StringMap<Scope *> byName;

  Scope &child(StringRef childName) {
    Scope *&found = byName[childName];
    if (!found) {
      scopes.push_back(std::make_unique<Scope>());
      found = scopes.back().get();
      found->name = childName.str();
    }
    return *found;
  }

  void write(llvm::raw_ostream &os, const Trace &trace) const {
    for (const auto &[reference, index] : vars)
      os << "$var wire " << trace.signals[index].width << " "
         << vcdIdentifier(index) << " " << reference << " $end\n";
    for (const auto &scope : scopes) {
      os << "$scope module " << vcdReference(scope->name) << " $end\n";
      scope->write(os, trace);
      os << "$upscope $end\n";
    }
  }
};

/// How every waveform written here starts: the tool, then the input it
/// was checked from, by which a later run on that input knows its own.
std::string header(StringRef input) {
  std::string out = "$version orvane-check $end\n";
  if (input.empty())
    return out;
  // One token inside the comment, whatever the path holds.
  out += "$comment input ";
  for (unsigned char c : input)
    out += llvm::isAlnum(c) || StringRef("/._-+,=@%").contains(c)
               ? std::string(1, char(c))
               : "\\" + llvm::utohexstr(c, /*LowerCase=*/false, 2);
  return out + " $end\n";
}

} // namespace

void writeVCD(llvm::raw_ostream &os, StringRef problemName, const Trace &trace,
              const VCDOptions &options) {
  os << header(options.input) << "$timescale 1ns $end\n";
  Scope top;
  for (auto [i, signal] : llvm::enumerate(trace.signals)) {
    SmallVector<StringRef> parts;
    StringRef(signal.name).split(parts, '.');
    Scope *scope = &top;
    for (StringRef part : ArrayRef(parts).drop_back())
      scope = &scope->child(part);
    scope->vars.emplace_back(vcdReference(parts.back()), i);
  }
  os << "$scope module " << safeName(problemName) << " $end\n";
  top.write(os, trace);
  os << "$upscope $end\n$enddefinitions $end\n";
  auto toggles = [&](const Signal &signal) {
    return options.toggleClocks && signal.kind == SignalKind::Clock &&
           signal.width == 1;
  };
  // Step k at time 2k, where the clock's active edge is; its other level
  // at 2k+1.
  const std::vector<llvm::APInt> *previous = nullptr;
  for (auto [step, values] : llvm::enumerate(trace.values)) {
    os << "#" << 2 * step << "\n";
    if (!previous)
      os << "$dumpvars\n";
    for (auto [i, signal] : llvm::enumerate(trace.signals))
      if (!previous || (*previous)[i] != values[i] || toggles(signal))
        writeVCDValue(os, signal.width, values[i], vcdIdentifier(i));
    if (!previous)
      os << "$end\n";
    if (llvm::any_of(trace.signals, toggles)) {
      os << "#" << 2 * step + 1 << "\n";
      for (auto [i, signal] : llvm::enumerate(trace.signals))
        if (toggles(signal))
          writeVCDValue(os, 1, ~values[i], vcdIdentifier(i));
    }
    previous = &values;
  }
  // The last step lasts until the next would start, so viewers show it.
  os << "#" << 2 * trace.values.size() << "\n";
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

std::string clearOldWaveforms(StringRef dir, StringRef input) {
  std::string ours = header(input);
  std::error_code ec;
  for (sys::fs::directory_iterator it(dir, ec), end; it != end && !ec;
       it.increment(ec)) {
    StringRef path = it->path();
    if (!path.ends_with(".vcd") ||
        it->type() != sys::fs::file_type::regular_file)
      continue;
    // Only a file that this tool wrote from this input: it starts with
    // the header this run writes.
    auto file = MemoryBuffer::getFileSlice(path, ours.size(), 0);
    if (!file || (*file)->getBuffer() != ours)
      continue;
    if (std::error_code removed = sys::fs::remove(path))
      return ("cannot remove " + path + ": " + removed.message()).str();
  }
  if (ec)
    return ("cannot list " + dir + ": " + ec.message()).str();
  return "";
}

bool writeVCDFile(StringRef path, StringRef problemName, const Trace &trace,
                  const VCDOptions &options, std::string &error) {
  std::error_code ec;
  raw_fd_ostream os(path, ec, sys::fs::OF_Text);
  if (!ec) {
    writeVCD(os, problemName, trace, options);
    os.close();
    ec = os.error();
  }
  if (ec)
    error = ec.message();
  return !ec;
}

} // namespace orvane::report
