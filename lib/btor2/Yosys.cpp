//===- Yosys.cpp - Verilog designs through Yosys --------------------------===//
//
// Yosys reads the design and prepares it for formal work: one module, its
// memories as registers, asynchronous resets made synchronous, undriven wires
// free at every step, flip-flops without enables or resets. `write_btor`
// leaves clocks out, so the flip-flops are first checked, in a JSON dump of
// the same design, to share one clock net and one polarity.
//
// Yosys runs without a shell, on a script written into a private directory;
// names from outside reach the script only when they are plain, and the
// design is otherwise copied there under a fixed name.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"

#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/JSON.h"
#include "llvm/Support/MemoryBuffer.h"
#include "llvm/Support/Path.h"
#include "llvm/Support/Program.h"
#include "llvm/Support/raw_ostream.h"

#include <map>

using namespace mlir;
using namespace orvane;
using namespace orvane::btor2;

namespace {

/// Characters that a Yosys script reads as part of one plain argument:
/// no blanks, quotes, comment or command separators.
bool isPlainPath(StringRef path) {
  return !path.empty() && llvm::all_of(path, [](char c) {
    return llvm::isAlnum(c) || StringRef("/._-+,=@%").contains(c);
  });
}

bool isIdentifier(StringRef name) {
  return !name.empty() && (llvm::isAlpha(name[0]) || name[0] == '_') &&
         llvm::all_of(name, [](char c) {
           return llvm::isAlnum(c) || c == '_' || c == '$';
         });
}

/// The last line of a Yosys log that says what went wrong.
std::string yosysError(StringRef log) {
  SmallVector<StringRef> lines;
  log.split(lines, '\n');
  for (StringRef line : llvm::reverse(lines))
    if (line.contains("ERROR"))
      return line.trim().str();
  for (StringRef line : llvm::reverse(lines))
    if (!line.trim().empty())
      return line.trim().str();
  return "no output";
}

/// Names the nets of a module's bits.
struct NetNames {
  std::map<int64_t, std::string> names;

  explicit NetNames(const llvm::json::Object &module) {
    const llvm::json::Object *nets = module.getObject("netnames");
    if (!nets)
      return;
    // Public names win over Yosys' own.
    for (int pass = 0; pass < 2; ++pass)
      for (const auto &[name, value] : *nets) {
        const llvm::json::Object *net = value.getAsObject();
        if (!net)
          continue;
        bool hidden = net->getInteger("hide_name").value_or(0) != 0;
        if (hidden != (pass == 1))
          continue;
        const llvm::json::Array *bits = net->getArray("bits");
        if (!bits)
          continue;
        for (auto [i, bit] : llvm::enumerate(*bits))
          if (std::optional<int64_t> id = bit.getAsInteger())
            names.try_emplace(
                *id, bits->size() == 1
                         ? name.str()
                         : (StringRef(name) + "[" + Twine(i) + "]").str());
      }
  }

  std::string of(const llvm::json::Value &bit) const {
    if (std::optional<int64_t> id = bit.getAsInteger()) {
      auto it = names.find(*id);
      return it == names.end() ? "net " + std::to_string(*id) : it->second;
    }
    if (std::optional<StringRef> constant = bit.getAsString())
      return "constant " + constant->str();
    return "?";
  }
};

/// JSON parameters are numbers or strings of binary digits.
bool parameterIsOne(const llvm::json::Object &cell, StringRef name) {
  const llvm::json::Object *params = cell.getObject("parameters");
  if (!params)
    return true;
  const llvm::json::Value *value = params->get(name);
  if (!value)
    return true;
  if (std::optional<int64_t> n = value->getAsInteger())
    return *n != 0;
  if (std::optional<StringRef> text = value->getAsString())
    return text->contains('1');
  return true;
}

/// Fails, naming them, when the flip-flops of the top module are not all on
/// one clock net with one polarity.
LogicalResult checkClocks(StringRef jsonText, std::string &error) {
  llvm::Expected<llvm::json::Value> parsed = llvm::json::parse(jsonText);
  if (!parsed) {
    error = "cannot read Yosys' description of the design: " +
            llvm::toString(parsed.takeError());
    return failure();
  }
  const llvm::json::Object *root = parsed->getAsObject();
  const llvm::json::Object *modules =
      root ? root->getObject("modules") : nullptr;
  if (!modules || modules->empty()) {
    error = "Yosys produced no module";
    return failure();
  }
  // After flattening, one module is left: the top.
  const llvm::json::Object *top = nullptr;
  for (const auto &[name, value] : *modules) {
    const llvm::json::Object *module = value.getAsObject();
    if (module && !top)
      top = module;
    if (module)
      if (const llvm::json::Object *attrs = module->getObject("attributes"))
        if (attrs->get("top"))
          top = module;
  }
  if (!top) {
    error = "Yosys produced no module";
    return failure();
  }
  NetNames nets(*top);
  // (clock, polarity) -> the flip-flops' outputs.
  std::map<std::pair<std::string, bool>, std::vector<std::string>> groups;
  std::vector<std::string> latches;
  if (const llvm::json::Object *cells = top->getObject("cells"))
    for (const auto &entry : *cells) {
      const llvm::json::ObjectKey &name = entry.first;
      const llvm::json::Object *cell = entry.second.getAsObject();
      if (!cell)
        continue;
      StringRef type = cell->getString("type").value_or("");
      const llvm::json::Object *connections = cell->getObject("connections");
      auto output = [&]() -> std::string {
        const llvm::json::Array *q =
            connections ? connections->getArray("Q") : nullptr;
        if (q && !q->empty()) {
          std::string net = nets.of(q->front());
          // The register, not its bit.
          return StringRef(net).split('[').first.str();
        }
        return name.str();
      };
      if (type == "$dlatch" || type == "$adlatch" || type == "$dlatchsr" ||
          type.starts_with("$_DLATCH")) {
        latches.push_back(output());
        continue;
      }
      if (type == "$ff" || type == "$_FF_") {
        groups[{"the global clock", true}].push_back(output());
        continue;
      }
      if (type.starts_with("$_DFF") || type.starts_with("$_SDFF") ||
          type.ends_with("dff") || type.ends_with("dffe") ||
          type.ends_with("dffsr") || type.ends_with("dffsre")) {
        const llvm::json::Array *clk =
            connections ? connections->getArray("CLK") : nullptr;
        if (!clk && connections)
          clk = connections->getArray("C");
        std::string clock = clk && !clk->empty() ? nets.of(clk->front()) : "?";
        bool positive =
            type.starts_with("$_")
                ? type.size() > 6 && type[type.find('_', 2) + 1] != 'N'
                : parameterIsOne(*cell, "CLK_POLARITY");
        groups[{clock, positive}].push_back(output());
      }
    }
  auto list = [](std::vector<std::string> names) {
    llvm::sort(names);
    names.erase(std::unique(names.begin(), names.end()), names.end());
    std::string text;
    for (auto [i, name] : llvm::enumerate(names)) {
      if (i == 4) {
        text += ", ... (" + std::to_string(names.size()) + " in all)";
        break;
      }
      text += (i ? ", " : "") + name;
    }
    return text;
  };
  if (!latches.empty()) {
    error = "latches are not supported: " + list(latches);
    return failure();
  }
  if (groups.size() <= 1)
    return success();
  error = "the flip-flops are not all on one clock with one polarity:";
  for (const auto &[clock, outputs] : groups)
    error += " " + std::string(clock.second ? "posedge " : "negedge ") +
             clock.first + " (" + list(outputs) + ");";
  error.pop_back();
  return success(false);
}

} // namespace

FailureOr<std::string> btor2::verilogToBTOR2(StringRef path,
                                             const YosysOptions &options,
                                             std::string &error) {
  std::string program = options.program;
  if (!StringRef(program).contains('/')) {
    llvm::ErrorOr<std::string> found = llvm::sys::findProgramByName(program);
    if (!found) {
      error = "'" + program +
              "' is not on the PATH; Verilog designs are read through Yosys "
              "(install it with 'apt-get install yosys')";
      return failure();
    }
    program = *found;
  }
  if (!options.top.empty() && !isIdentifier(options.top)) {
    error = "the top module '" + options.top +
            "' is not a plain Verilog identifier";
    return failure();
  }
  bool scripted = !options.readCommands.empty();
  if (scripted && !llvm::sys::fs::is_directory(options.directory)) {
    error = "cannot find the directory '" + options.directory + "'";
    return failure();
  }
  if (!scripted && !llvm::sys::fs::exists(path)) {
    error = "cannot read '" + path.str() + "'";
    return failure();
  }

  // Only this user may see or change what Yosys reads and writes.
  SmallString<128> dir;
  if (std::error_code ec =
          llvm::sys::fs::createUniqueDirectory("orvane-yosys", dir)) {
    error = "cannot create a directory for Yosys: " + ec.message();
    return failure();
  }
  llvm::scope_exit cleanUp([&] { llvm::sys::fs::remove_directories(dir); });
  if (std::error_code ec =
          llvm::sys::fs::setPermissions(dir, llvm::sys::fs::owner_all)) {
    error = "cannot restrict " + dir.str().str() + ": " + ec.message();
    return failure();
  }
  if (!isPlainPath(dir)) {
    error = "the temporary directory '" + dir.str().str() +
            "' has characters a Yosys script cannot hold; set TMPDIR";
    return failure();
  }
  auto inDir = [&](StringRef name) {
    SmallString<128> file(dir);
    llvm::sys::path::append(file, name);
    return std::string(file);
  };

  // A plain name is read where it is, so that `include`s next to it are
  // found; any other is copied in under a fixed name.
  SmallString<256> source(path);
  if (scripted) {
    source = options.directory;
  } else if (std::error_code ec = llvm::sys::fs::make_absolute(source)) {
    error = "cannot find '" + path.str() + "': " + ec.message();
    return failure();
  }
  std::string sourceArg = std::string(source);
  if (!scripted && !isPlainPath(sourceArg)) {
    sourceArg = inDir("design.sv");
    if (std::error_code ec = llvm::sys::fs::copy_file(source, sourceArg)) {
      error = "cannot copy '" + path.str() + "': " + ec.message();
      return failure();
    }
  }
  std::string json = inDir("design.json"), btor = inDir("design.btor2"),
              script = inDir("prepare.ys"), log = inDir("yosys.log");
  {
    std::error_code ec;
    llvm::raw_fd_ostream os(script, ec);
    if (ec) {
      error = "cannot write the Yosys script: " + ec.message();
      return failure();
    }
    if (scripted)
      for (const std::string &command : options.readCommands)
        os << command << "\n";
    else
      os << "read_verilog -sv -formal " << sourceArg << "\n";
    os << "prep -flatten "
       << (options.top.empty() ? "-auto-top" : "-top " + options.top)
       << "\n"
       // Memories become registers and logic.
       << "memory -nomap\nmemory_map\nopt_clean\n"
       // An asynchronous reset takes effect at the next clock edge.
       << "async2sync\n"
       // Flip-flops without enables or resets, their logic made explicit.
       << "dffunmap\n"
       // A wire that nothing drives is free at every step.
       << "setundef -undriven -anyseq\nopt_clean\n"
       << "write_json " << json << "\n"
       << "write_btor " << (options.covers ? "-c " : "") << btor << "\n";
  }
  std::optional<StringRef> redirects[] = {StringRef(""), StringRef(log),
                                          StringRef(log)};
  std::string runError;
  bool failedToRun = false;
  // Yosys has no command to change directory: `env` starts it in the
  // script's, with the arguments passed as they are.
  SmallVector<StringRef, 8> args = {program, "-q", "-s", script};
  std::string chdir = "--chdir=" + std::string(source), env;
  if (scripted) {
    llvm::ErrorOr<std::string> found = llvm::sys::findProgramByName("env");
    if (!found) {
      error = "'env' is not on the PATH: cannot start Yosys in '" +
              options.directory + "'";
      return failure();
    }
    env = *found;
    args.insert(args.begin(), {env, chdir});
  }
  int status = llvm::sys::ExecuteAndWait(args.front(), args, std::nullopt,
                                         redirects, options.timeoutSeconds, 0,
                                         &runError, &failedToRun);
  if (!options.logFile.empty())
    (void)llvm::sys::fs::copy_file(log, options.logFile);
  auto logText = llvm::MemoryBuffer::getFile(log);
  std::string logLine =
      logText ? yosysError((*logText)->getBuffer()) : "no output";
  if (failedToRun) {
    error = "cannot run Yosys: " + runError;
    return failure();
  }
  if (status == -2 && options.timeoutSeconds &&
      StringRef(runError).contains("timed out")) {
    error = "Yosys did not finish within " +
            std::to_string(options.timeoutSeconds) + " s";
    return failure();
  }
  if (status != 0) {
    error = "Yosys failed: " + logLine;
    return failure();
  }
  auto jsonText = llvm::MemoryBuffer::getFile(json);
  auto btorText = llvm::MemoryBuffer::getFile(btor);
  if (!jsonText || !btorText) {
    error = "Yosys wrote no BTOR2: " + logLine;
    return failure();
  }
  if (failed(checkClocks((*jsonText)->getBuffer(), error)))
    return failure();
  return (*btorText)->getBuffer().str();
}
