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

#include <set>

using namespace mlir;
using namespace orvane;
using namespace orvane::frontend::sva;
using llvm::StringRef;

/// Splits `FILE:LINE:COL: message` into its place and its message; a
/// message without a place is kept whole.
static void splitMessage(std::string &error, std::string &where) {
  // `text` views the storage of `error`, so `where` is filled first, and the new message is copied
  // into a string of its own before `error` is overwritten.
  StringRef text = error;
  // Tries each ": " in turn until one has a place in front of it. For `a.sv:12:3: no end: x` the
  // first hit leaves `a.sv:12:3`, which splits from the right into `a.sv`, `12` and `3`. A ": "
  // with anything but digits in the last two fields is passed over, so a colon inside the message
  // or the path does no harm.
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
  // The characters that continue a Verilog word. With them `endproperty` and `my_sequence` are no
  // match, while `property(` is.
  auto word = [](char c) { return llvm::isAlnum(c) || c == '_' || c == '$'; };
  // This searches the raw text, so a keyword in a comment or a string counts too. Such a file goes
  // through the full reader and may come back with no statements.
  for (StringRef keyword : {"property", "sequence", "clocking"})
    for (size_t at = text.find(keyword); at != StringRef::npos;
         at = text.find(keyword, at + 1))
      if ((at == 0 || !word(text[at - 1])) &&
          (at + keyword.size() == text.size() ||
           !word(text[at + keyword.size()])))
        return true;
  return false;
}

/// Reads the concurrent assertions of the file `path` (named `shown` in
/// messages) and writes it, rewritten, to `destination`; `written` says
/// whether there was anything to rewrite (else nothing is written).
static LogicalResult rewriteFile(StringRef path, StringRef shown,
                                 StringRef destination, Defines &defines,
                                 std::vector<Statement> &statements,
                                 bool &written, std::string &error,
                                 std::string &where) {
  // Cleared before the first return, so that a caller sees false unless the rewritten file has
  // been produced in full.
  written = false;
  auto file = llvm::MemoryBuffer::getFile(path, /*IsText=*/true);
  if (!file) {
    error = "cannot read '" + shown.str() + "': " + file.getError().message();
    return failure();
  }
  StringRef text = (*file)->getBuffer();
  // The directory has to be in `defines` before the file is read, because include() looks beside
  // the file for the names it is given.
  llvm::SmallString<256> directory = llvm::sys::path::parent_path(path);
  llvm::sys::fs::make_absolute(directory);
  defines.fileDirectory = std::string(directory);
  // A file that is not rewritten still has its directives followed: a macro it defines may decide
  // an `ifdef` in a file read after it.
  if (!mayHaveConcurrent(text)) {
    if (readDefines(text, shown, defines, error))
      return success();
    splitMessage(error, where);
    return failure();
  }
  Source source;
  // The count of statements so far becomes the first number of this file. The N in a `__sva_N_...`
  // name is therefore unique across files and is also the index into `statements`, on which
  // explainNames() relies.
  if (!readSource(text, shown, source, error, statements.size(), &defines)) {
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
  written = true;
  // Statements join the caller's list only once the rewritten text is written, so a file that
  // fails adds none.
  for (Statement &s : source.statements)
    statements.push_back(std::move(s));
  return success();
}

/// The macros that `read_verilog` defines by itself.
static void implicitDefines(Defines &defines, bool formal, bool synthesis) {
  // FORMAL takes precedence: with both flags set the names are YOSYS and FORMAL, and SYNTHESIS
  // stays undefined.
  defines.names.insert("YOSYS");
  if (formal)
    defines.names.insert("FORMAL");
  else if (synthesis)
    defines.names.insert("SYNTHESIS");
}

// On success `destination` holds the design whether or not it had assertions: either the rewritten
// text or a plain copy of the file.
LogicalResult frontend::sva::rewriteForYosys(StringRef path,
                                             StringRef destination,
                                             std::vector<Statement> &statements,
                                             std::string &error,
                                             std::string &where) {
  // As `read_verilog -sv -formal` reads it.
  Defines defines;
  implicitDefines(defines, /*formal=*/true, /*synthesis=*/true);
  llvm::SmallString<256> cwd;
  llvm::sys::fs::current_path(cwd);
  defines.workingDirectory = std::string(cwd);
  bool written = false;
  if (failed(rewriteFile(path, path, destination, defines, statements, written,
                         error, where)))
    return failure();
  // copy_file returns an error code, which is true on failure. The test of `written` comes first,
  // as the copy would otherwise overwrite the rewritten text.
  if (!written && llvm::sys::fs::copy_file(path, destination)) {
    error = "cannot write the design for Yosys";
    return failure();
  }
  return success();
}

/// `name` as Yosys finds it from `directory`.
static std::string inDirectory(StringRef directory, StringRef name) {
  // With directory `proj`, the name `inc` becomes `<current directory>/proj/inc`; an absolute name
  // is kept as it is.
  llvm::SmallString<256> path(name);
  if (llvm::sys::path::is_relative(path)) {
    path = directory;
    llvm::sys::path::append(path, name);
  }
  llvm::sys::fs::make_absolute(path);
  return std::string(path);
}

/// `-Dname[=value]`, or `-D` and `name[=value]` as the next word: the name.
static bool optionValue(llvm::ArrayRef<StringRef> words, size_t &i,
                        StringRef option, StringRef &value) {
  // `-DW=8` gives `W=8` and leaves `i` alone; `-D W=8` gives the same and moves `i` to the second
  // word, so that the caller's loop does not read it again. A bare `-D` at the end matches with an
  // empty value.
  if (!words[i].starts_with(option))
    return false;
  value = words[i].drop_front(option.size());
  if (value.empty() && i + 1 < words.size())
    value = words[++i];
  return true;
}

// Follows a script in the order Yosys would run it. Commands that set macros or include
// directories update `global`, commands that read files get their file names replaced by rewritten
// copies, and the rest pass through. The macros known at a read depend on all lines before it, so
// the lines must be handled in order.
LogicalResult frontend::sva::rewriteCommands(
    llvm::ArrayRef<std::string> commands, StringRef directory,
    StringRef copyDirectory, std::vector<std::string> &rewritten,
    std::vector<std::pair<std::string, std::string>> &copies,
    std::vector<Statement> &statements, std::string &error,
    std::string &where) {
  // Yosys's own: what `read -define` and `verilog_defines` set, and what
  // the files define, holds for every file read after.
  Defines global;
  llvm::SmallString<256> cwd(directory);
  llvm::sys::fs::make_absolute(cwd);
  global.workingDirectory = std::string(cwd);
  for (const std::string &line : commands) {
    // A line may hold several commands; a comment ends it.
    StringRef rest = StringRef(line).split('#').first;
    std::string out;
    // Takes one command at a time off the front. `read_verilog a.v; prep # x` has lost its comment
    // by now and gives `read_verilog a.v` and ` prep`, which are joined again with "; ".
    while (!rest.empty()) {
      auto [command, next] = rest.split(';');
      rest = next;
      llvm::SmallVector<StringRef> words;
      command.split(words, ' ', -1, /*KeepEmpty=*/false);
      if (!out.empty())
        out += "; ";
      if (words.empty())
        continue;
      StringRef name = words.front();
      // The directories are noted for include() and the command itself is still handed on, since
      // Yosys needs it as well.
      if (name == "read" && words.size() > 1 && words[1] == "-incdir") {
        for (StringRef dir : llvm::drop_begin(words, 2))
          global.includeDirs.push_back(inDirectory(directory, dir));
        out += command.trim();
        continue;
      }
      if (name == "verilog_defines" ||
          (name == "read" && words.size() > 1 &&
           (words[1] == "-define" || words[1] == "-undef"))) {
        // With `read` the second word decides for all names that follow. With `verilog_defines`
        // each `-U` decides for its own name, so the flag is cleared again after that name.
        bool undefine = name == "read" && words[1] == "-undef";
        for (size_t i = 1; i < words.size(); ++i) {
          StringRef value;
          if (words[i] == "-reset") {
            global = Defines();
          } else if (name == "read") {
            // Word 1 is `-define` or `-undef` itself; the names start at word 2.
            if (i > 1)
              value = words[i];
          } else if (optionValue(words, i, "-D", value)) {
          } else if (optionValue(words, i, "-U", value)) {
            undefine = true;
          }
          // Conditionals ask only whether a macro is defined, so `W=8` is stored as `W`.
          value = value.split('=').first;
          if (value.empty())
            continue;
          if (undefine)
            global.names.erase(value);
          else
            global.names.insert(value);
          if (name == "verilog_defines")
            undefine = false;
        }
        out += command.trim();
        continue;
      }
      // Defaults of every later read, which are not followed here.
      if (name == "verilog_defaults")
        global.unsure = true;
      // `read` counts as reading Verilog only with one of these language options as its second
      // word. Any other command, `verilog_defaults` included, is copied unchanged below.
      bool reads = name == "read_verilog" ||
                   (name == "read" && words.size() > 1 &&
                    llvm::is_contained({"-vlog95", "-vlog2k", "-sv2005",
                                        "-sv2009", "-sv2012", "-sv", "-formal"},
                                       words[1]));
      if (!reads) {
        out += command.trim();
        continue;
      }
      // The command's defines hold for its files only.
      Defines local = global;
      // SYNTHESIS is defined unless `-nosynthesis` is given, but `-formal` replaces it by FORMAL
      // in implicitDefines().
      bool formal = false, synthesis = true, preprocessed = true;
      // Only remembered here, because such an option matters only if one of the files turns out to
      // hold concurrent assertions.
      StringRef changesStatements;
      // Each file keeps the index of its word, so that this very word can be exchanged for the
      // copy's path in `replaced`.
      llvm::SmallVector<std::pair<size_t, std::string>> files;
      for (size_t i = 1; i < words.size(); ++i) {
        StringRef word = words[i], value;
        if (word == "-formal")
          formal = true;
        else if (word == "-nosynthesis")
          synthesis = false;
        else if (word == "-nopp")
          preprocessed = false;
        else if (llvm::is_contained({"-noassert", "-noassume",
                                     "-assume-asserts", "-assert-assumes"},
                                    word))
          changesStatements = word;
        else if (optionValue(words, i, "-D", value))
          local.names.insert(value.split('=').first);
        else if (optionValue(words, i, "-I", value))
          local.includeDirs.push_back(inDirectory(directory, value));
        else if (word == "-setattr")
          ++i;
        else if (!word.starts_with("-"))
          files.push_back({i, word.str()});
      }
      // Has to wait until all options are read: `-formal` may stand after a file name and still
      // holds for it.
      implicitDefines(local, formal, synthesis);
      llvm::SmallVector<std::string> replaced(words.begin(), words.end());
      // A set, so that several files from one directory give a single `-I` option.
      std::set<std::string> includeDirs;
      for (auto &[index, word] : files) {
        llvm::SmallString<256> file(word);
        if (llvm::sys::path::is_relative(file)) {
          file = directory;
          llvm::sys::path::append(file, word);
        }
        if (!llvm::sys::fs::is_regular_file(file))
          continue; // Yosys says so.
        // The number in front keeps files of the same name apart: `a/top.sv` and `b/top.sv` become
        // `0-top.sv` and `1-top.sv`. It advances only when a copy is recorded; a file that was not
        // rewritten leaves nothing under its number.
        llvm::SmallString<256> copy(copyDirectory);
        llvm::sys::path::append(copy, std::to_string(copies.size()) + "-" +
                                          llvm::sys::path::filename(word));
        // The snapshot tells the file's own changes from the command's `-D` names. With `-DA` and
        // a file that defines B, B is new against the snapshot and goes to `global`, while A stays
        // with this command. `local` itself carries on to the command's next file.
        Defines before = local;
        bool written = false;
        size_t first = statements.size();
        if (failed(rewriteFile(file, word, copy, local, statements, written,
                               error, where)))
          return failure();
        // What the file defines or undefines holds for the later files.
        for (const auto &defined : local.names)
          if (!before.names.contains(defined.getKey()))
            global.names.insert(defined.getKey());
        for (const auto &defined : before.names)
          if (!local.names.contains(defined.getKey()))
            global.names.erase(defined.getKey());
        // Once a file leaves the macros undecided, they stay undecided for the commands after it.
        global.unsure |= local.unsure;
        // The word in `replaced` is left alone, so Yosys reads the user's own file.
        if (!written)
          continue;
        if (statements.size() > first &&
            (!preprocessed || !changesStatements.empty())) {
          // The first statement this file added; the message points at it.
          const Statement &s = statements[first];
          where = word + ":" + std::to_string(s.line) + ":" +
                  std::to_string(s.column);
          error =
              "concurrent assertions are not read with `" +
              (preprocessed ? changesStatements : StringRef("-nopp")).str() +
              "`";
          return failure();
        }
        // Pairs the copy's path with the name the user wrote, the form in which refuseUndeclared()
        // takes its `files`.
        copies.push_back({std::string(copy), word});
        replaced[index] = std::string(copy);
        // Its includes are found beside the file, as for the file itself.
        llvm::SmallString<256> dir = llvm::sys::path::parent_path(file);
        llvm::sys::fs::make_absolute(dir);
        includeDirs.insert(std::string(dir));
      }
      // Options go before the files (after `read`'s language option).
      size_t at = name == "read" ? 2 : 1;
      // Done after the loop over the files, because an insertion shifts the words behind it and
      // would make the stored indices stale. `read -sv a.sv` becomes `read -sv -I<dir> <copy>`.
      for (const std::string &dir : includeDirs)
        replaced.insert(replaced.begin() + at, "-I" + dir);
      out += llvm::join(replaced, " ");
    }
    // One entry for each input line, even when the line was empty or only a comment.
    rewritten.push_back(out);
  }
  return success();
}

// Turns Yosys's warning about an implicitly declared name into an error when it falls on a line
// that holds a statement's wires. Warnings on other lines are left alone.
LogicalResult frontend::sva::refuseUndeclared(
    StringRef log, llvm::ArrayRef<Statement> statements,
    llvm::ArrayRef<std::pair<std::string, std::string>> files,
    std::string &error, std::string &where) {
  StringRef marker = ": Warning: Identifier `\\";
  for (size_t at = log.find(marker); at != StringRef::npos;
       at = log.find(marker, at + 1)) {
    StringRef place = log.take_front(at);
    // The text from the start of the log line to the marker, such as `top.sv:12`. On the log's
    // first line rfind gives npos, and npos + 1 wraps to 0, which keeps all of it.
    place = place.drop_front(place.rfind('\n') + 1);
    StringRef rest = log.drop_front(at + marker.size());
    size_t close = rest.find("' is implicitly declared");
    if (close == StringRef::npos || rest.take_front(close).contains('\n'))
      continue;
    StringRef name = rest.take_front(close);
    auto [file, lineText] = place.rsplit(':');
    unsigned line = 0;
    // getAsInteger returns true when the text is not a number; such a line names no place.
    if (lineText.getAsInteger(10, line))
      continue;
    // The log names the file Yosys read, the statements name the user's, so a copy's path is
    // translated back before the two are compared.
    std::string shown = file.str();
    for (const auto &[read, user] : files)
      if (file == read)
        shown = user;
    // Compares with `wiresLine`, not `line`: the expression stands in the rewrite where its wires
    // were put, which for a statement in an `always` block is the line of `endmodule`.
    for (const Statement &s : statements) {
      if (s.wiresLine != line || s.file != shown)
        continue;
      where = s.file + ":" + std::to_string(s.line) + ":" +
              std::to_string(s.column);
      error = "`" + name.str() +
              "` in the property is not declared in module `" + s.module +
              "` (Yosys would take it for a wire driven by nothing)";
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
    // Other names with the prefix, such as `__sva_0_b1`, and numbers outside the list are not
    // translated.
    if (digits == 0 || digits == StringRef::npos ||
        !rest.drop_front(digits).starts_with("_clock") ||
        rest.take_front(digits).getAsInteger(10, index) ||
        index >= statements.size()) {
      // Copies the text through the prefix and goes on behind it, so the same hit is not found
      // again and the loop ends.
      out += message.take_front(at + 6);
      message = rest;
      continue;
    }
    // The instance's path in front goes with the name.
    size_t start = at;
    // Walks back to a space or an opening bracket, which end the path in front of the name.
    while (start > 0 && message[start - 1] != ' ' && message[start - 1] != '(')
      --start;
    const Statement &s = statements[index];
    out += message.take_front(start);
    out += "the property at " + (s.file.empty() ? path.str() : s.file) + ":" +
           std::to_string(s.line) + ":" + std::to_string(s.column);
    // Skips the digits and the six characters of `_clock`.
    message = rest.drop_front(digits + 6);
  }
  return out + message.str();
}

/// Whether a register is one the rewrite adds: `__sva_...`, or an
/// instance's `u1.__sva_...`.
static bool isRewriteName(StringRef name) {
  return name.starts_with("__sva_") || name.contains(".__sva_");
}

// Builds the statements in the first module the walk meets. An error comes back with its place
// split off into `where`.
LogicalResult frontend::sva::addStatements(Operation *design,
                                           llvm::ArrayRef<Statement> statements,
                                           StringRef path, StringRef top,
                                           std::string &error,
                                           std::string &where) {
  // Stays null when the walk finds no module, which is tested below.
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
  // Runs after buildStatements(). The registers are known by the name in their location, so one
  // without a NameLoc is not marked.
  module.walk([&](seq::CompRegOp reg) {
    if (auto name = dyn_cast<NameLoc>(reg.getLoc()))
      if (isRewriteName(name.getName().getValue()))
        reg->setAttr(tosmt::kHiddenAttrName, hidden);
  });
  return success();
}
