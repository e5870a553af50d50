//===- Yosys.cpp - Verilog designs through Yosys --------------------------===//
//
// Yosys reads the design and prepares it for formal work the way the usual
// open-source formal flow does, so that a verdict here is the one
// yosys-smtbmc gives: one module, assumptions in a clocked block applied in
// the cycle they are checked, memories as arrays (one never written keeps
// its unknown contents), asynchronous resets made synchronous, undefined
// and undriven bits free at every step, flip-flops without enables or
// resets. The recipe is `recipe()` below; docs/checking.md gives why each
// step is there.
//
// `write_btor` leaves clocks out, so the flip-flops are first checked, in a
// JSON dump of the same design, to share one clock net and one polarity; it
// drops covers, so each is first turned into an assertion of its negation
// under a name of ours, which the importer turns back into a cover.
//
// Yosys runs without a shell, on scripts written into a private directory;
// names from outside reach a script only when they are plain, and the
// design is otherwise copied there under a fixed name.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"
#include "frontend/SVA.h"

#include "llvm/ADT/ScopeExit.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/ADT/StringSet.h"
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
          if (std::optional<int64_t> id = bit.getAsInteger()) {
            std::string shown =
                bits->size() == 1
                    ? name.str()
                    : (StringRef(name) + "[" + Twine(i) + "]").str();
            auto [it, added] = names.try_emplace(*id, shown);
            // Of a net's public names, the top's own (an instance's port
            // is named `u1.clk` as well), whatever the dump's order.
            if (!added && !hidden &&
                llvm::count(shown, '.') < llvm::count(it->second, '.'))
              it->second = std::move(shown);
          }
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

/// Bit `index` (0 the least significant) of a cell's parameter that holds
/// one bit per port, as Yosys' JSON writes it: a string of binary digits,
/// or a number.
bool parameterBit(const llvm::json::Object &cell, StringRef name,
                  unsigned index) {
  const llvm::json::Object *params = cell.getObject("parameters");
  const llvm::json::Value *value = params ? params->get(name) : nullptr;
  if (!value)
    return false;
  if (std::optional<int64_t> n = value->getAsInteger())
    return index < 63 && ((*n >> index) & 1);
  if (std::optional<StringRef> text = value->getAsString())
    return index < text->size() && (*text)[text->size() - 1 - index] == '1';
  return false;
}

/// `FILE:LINE:COL` of the first place in a Yosys `src` attribute, FILE as
/// the user named it (Yosys records the path it read); empty when there is
/// none.
std::string sourceLocation(StringRef src, StringRef path) {
  src = src.split('|').first;
  auto [file, place] = src.rsplit(':');
  auto [line, rest] = place.split('.');
  StringRef column = rest.split('-').first;
  if (file.empty() || line.empty() || !llvm::all_of(line, llvm::isDigit))
    return "";
  StringRef name = llvm::sys::path::filename(file);
  // Without a path (a script read the design) Yosys' name is the user's.
  std::string shown =
      !path.empty() &&
              (name == llvm::sys::path::filename(path) || name == "design.sv")
          ? path.str()
          : file.str();
  return shown + ":" + line.str() + (column.empty() ? "" : ":" + column.str());
}

std::string cellSource(const llvm::json::Object &cell, StringRef path) {
  if (const llvm::json::Object *attrs = cell.getObject("attributes"))
    if (std::optional<StringRef> src = attrs->getString("src"))
      return sourceLocation(*src, path);
  return "";
}

/// A cover of the design: its cell's name, and its label in reports.
struct Cover {
  std::string cell, label;
  /// Where it stands in the source (line, column), for the report's order.
  std::pair<unsigned, unsigned> position;
};

std::pair<unsigned, unsigned> sourcePosition(const llvm::json::Object &cell) {
  std::pair<unsigned, unsigned> position = {~0u, ~0u};
  if (const llvm::json::Object *attrs = cell.getObject("attributes"))
    if (std::optional<StringRef> src = attrs->getString("src")) {
      auto [line, column] =
          src->split('|').first.rsplit(':').second.split('-').first.split('.');
      line.getAsInteger(10, position.first);
      column.getAsInteger(10, position.second);
    }
  return position;
}

/// Fails, naming them, when the flip-flops of the top module are not all on
/// one clock net with one polarity, or when it has liveness properties;
/// otherwise lists its covers.
LogicalResult checkDesign(StringRef jsonText, StringRef path,
                          std::vector<Cover> &covers, YosysDesign &design,
                          std::string &error, std::string &where) {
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
  // Yosys writes a high-impedance bit as a BTOR2 constant it cannot have,
  // or as a free value where yosys-smtbmc reads 0: neither is sound to take.
  auto highImpedance = [&](const llvm::json::Object &object, StringRef member) {
    const llvm::json::Object *ports = object.getObject(member);
    if (ports)
      for (const auto &port : *ports) {
        const llvm::json::Object *net = port.second.getAsObject();
        const llvm::json::Array *bits =
            net ? net->getArray("bits") : port.second.getAsArray();
        if (bits && llvm::is_contained(*bits, llvm::json::Value("z"))) {
          error = "a high-impedance value ('z') is not supported by the "
                  "Verilog route";
          if (net)
            where = cellSource(*net, path);
          return true;
        }
      }
    return false;
  };
  if (highImpedance(*top, "netnames"))
    return failure();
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
      if (highImpedance(*cell, "connections")) {
        where = cellSource(*cell, path);
        return failure();
      }
      if (type == "$live" || type == "$fair") {
        // Dropped, a liveness property would pass unchecked.
        error = std::string(type == "$live" ? "a liveness assertion"
                                            : "a fairness assumption") +
                " (s_eventually) is not supported: no liveness engine yet";
        where = cellSource(*cell, path);
        return failure();
      }
      if (type == "$cover") {
        StringRef cellName = name;
        std::string label = cellName.str();
        if (cellName.starts_with("$")) {
          label = cellSource(*cell, path);
          if (label.empty())
            label = "cover_" + std::to_string(covers.size());
        }
        covers.push_back({cellName.str(), label, sourcePosition(*cell)});
        continue;
      }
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
        // A word of a memory never written holds its value on any clock.
        const llvm::json::Array *d =
            connections ? connections->getArray("D") : nullptr;
        const llvm::json::Array *q =
            connections ? connections->getArray("Q") : nullptr;
        if (d && q && *d == *q)
          continue;
        // `async2sync` makes a latch such a flip-flop, sampled at every
        // step.
        groups[{"the global clock (latches)", true}].push_back(output());
        continue;
      }
      if (type == "$mem_v2" || type == "$mem") {
        // A memory is written on the clocks of its write ports, which must
        // be the design's like any flip-flop's; a port written without a
        // clock has no step to take effect at.
        std::string memory = StringRef(name).ltrim('\\').str();
        if (const llvm::json::Object *params = cell->getObject("parameters"))
          if (std::optional<StringRef> id = params->getString("MEMID"))
            memory = id->ltrim('\\').str();
        const llvm::json::Array *clocks =
            connections ? connections->getArray("WR_CLK") : nullptr;
        unsigned ports = clocks ? clocks->size() : 0;
        for (unsigned port = 0; port < ports; ++port) {
          if (!parameterBit(*cell, "WR_CLK_ENABLE", port)) {
            error = "the memory '" + memory +
                    "' is written without a clock, which is not supported";
            where = cellSource(*cell, path);
            return failure();
          }
          groups[{nets.of((*clocks)[port]),
                  parameterBit(*cell, "WR_CLK_POLARITY", port)}]
              .push_back(memory);
        }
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
                : yosysParameterIsOne(*cell, "CLK_POLARITY");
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
  if (groups.size() == 1 && groups.begin()->first.first != "?" &&
      groups.begin()->first.first != "the global clock") {
    design.clock = groups.begin()->first.first;
    design.clockPositive = groups.begin()->first.second;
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

/// The Yosys script, after reading the design, that prepares it for
/// `write_btor`: the usual open-source formal flow's preparation, the way
/// yosys-smtbmc takes it, with BTOR2's limits on top.
std::string recipe(StringRef top, bool exposeSVA) {
  return (Twine("prep -flatten -top ") + top +
          "\n"
          // The booleans of concurrent assertions become named outputs.
          + (exposeSVA ? "expose w:*__sva_*\n" : "") +
          // A clocked assumption holds in the cycle it is checked, not one
          // later.
          "chformal -assume -early\n"
          // Memories stay whole, arrays of words read without a clock: a
          // memory never written (a ROM without contents) keeps its
          // unknown contents, and its initial contents are those of the
          // `initial` blocks and `$readmemh`.
          "memory_nordff\nopt_clean\n"
          // An asynchronous reset takes effect at the next clock edge.
          "async2sync\n"
          // Flip-flops without enables or resets, their logic made explicit.
          "dffunmap\n"
          // Undefined and undriven bits are free at every step.
          "setundef -undriven -anyseq\nopt_clean\n")
      .str();
}

/// The modules of an RTLIL design that no other instantiates.
std::vector<std::string> topCandidates(StringRef rtlil) {
  std::vector<std::string> modules;
  llvm::StringSet<> used;
  SmallVector<StringRef> lines;
  rtlil.split(lines, '\n');
  for (StringRef line : lines) {
    line = line.trim();
    // `read` defers elaboration (`$abstract\NAME`): such a module's
    // instances are not known yet, so each is a candidate.
    if (line.consume_front("module \\") ||
        line.consume_front("module $abstract\\"))
      modules.push_back(line.str());
    else if (line.consume_front("cell \\"))
      used.insert(line.split(' ').first);
  }
  std::vector<std::string> tops;
  for (const std::string &module : modules)
    if (!used.contains(module))
      tops.push_back(module);
  return tops;
}

/// Public wires that name the registers Yosys adds for `$past`, so that a
/// trace shows them as `$past(x)` (`$past(x,2)` for the second in a chain):
/// `write_btor` gives a register no name of its own, and its wire's name is
/// an internal one. A register sampling an expression rather than a named
/// wire is `$past(@FILE:LINE)`, where the `$past` is. The declarations go at
/// the end of the module.
std::string pastRegisterNames(ArrayRef<StringRef> lines) {
  struct FlipFlop {
    std::string d, q;
    unsigned width = 0;
  };
  std::vector<FlipFlop> flops;
  FlipFlop *cell = nullptr;
  for (StringRef line : lines) {
    StringRef trimmed = line.trim();
    if (trimmed.starts_with("cell $dff ")) {
      cell = &flops.emplace_back();
    } else if (cell && trimmed == "end") {
      cell = nullptr;
    } else if (cell) {
      if (trimmed.consume_front("connect \\D "))
        cell->d = trimmed.str();
      else if (trimmed.consume_front("connect \\Q "))
        cell->q = trimmed.str();
      else if (trimmed.consume_front("parameter \\WIDTH "))
        trimmed.getAsInteger(10, cell->width);
    }
  }
  // A register's name by the signal it samples; chains of `$past` by
  // their first register's.
  llvm::StringMap<std::pair<std::string, unsigned>> pastOf;
  for (const FlipFlop &flop : flops)
    if (StringRef(flop.q).contains("$past$"))
      pastOf[flop.q] = {"", 0};
  // Resolves in chain order: a register whose input is a `$past` register
  // waits for it.
  std::vector<std::pair<std::string, std::string>> wires;
  llvm::StringSet<> taken;
  bool progress = true;
  std::vector<uint8_t> done(flops.size(), 0);
  while (progress) {
    progress = false;
    for (auto [i, flop] : llvm::enumerate(flops)) {
      if (done[i] || !flop.width)
        continue;
      StringRef q = flop.q, d = flop.d;
      bool internal = q.starts_with("$") && !q.contains("$formal$");
      if (!internal)
        continue;
      std::string base;
      unsigned depth = 1;
      auto from = pastOf.find(d);
      if (from != pastOf.end() && from->second.second) {
        base = from->second.first;
        depth = from->second.second + 1;
      } else if (from != pastOf.end()) {
        continue; // Its input is not named yet.
      } else if (d.starts_with("\\") && !d.contains(' ') && !d.contains('[')) {
        base = d.drop_front().str();
      } else if (q.contains("$past$")) {
        // `$past$FILE:LINE$N...`: the place of the `$past`.
        StringRef place = q.split("$past$").second.split('$').first;
        base = "@" + llvm::sys::path::filename(place).str();
      } else {
        continue;
      }
      done[i] = 1;
      progress = true;
      pastOf[flop.q] = {base, depth};
      std::string name = "$past(" + base +
                         (depth > 1 ? "," + std::to_string(depth) : "") + ")";
      for (unsigned n = 2; !taken.insert(name).second; ++n)
        name = "$past(" + base +
               (depth > 1 ? "," + std::to_string(depth) : "") + ")#" +
               std::to_string(n);
      wires.emplace_back(std::move(name), flop.q);
    }
  }
  std::string out;
  for (const auto &[name, q] : wires) {
    // RTLIL names end at a blank.
    if (StringRef(name).contains(' ') || StringRef(name).contains('\t'))
      continue;
    unsigned width = 0;
    for (const FlipFlop &flop : flops)
      if (flop.q == q)
        width = flop.width;
    out += "  wire width " + std::to_string(width) + " \\" + name +
           "\n  connect \\" + name + " " + q + "\n";
  }
  return out;
}

/// Yosys' RTLIL with what `write_btor` would drop or write wrongly made
/// explicit: each cover becomes an assertion, named `names[i]`, of its
/// negation, so that its bad property is the cover's condition; a zero-width
/// operand of an arithmetic or comparison cell (Yosys 0.23 leaves some, and
/// writes invalid BTOR2 for them) becomes the one-bit zero it stands for.
std::string rewriteRTLIL(StringRef rtlil, const std::vector<Cover> &covers,
                         const std::vector<std::string> &names) {
  llvm::StringMap<unsigned> coverIndex;
  for (auto [i, cover] : llvm::enumerate(covers))
    coverIndex[StringRef(cover.cell).starts_with("$") ? cover.cell
                                                      : "\\" + cover.cell] = i;
  static const llvm::StringSet<> arithmetic = {
      "$add", "$sub", "$mul",  "$div",  "$mod", "$divfloor", "$modfloor",
      "$shl", "$shr", "$sshl", "$sshr", "$lt",  "$le",       "$eq",
      "$ne",  "$ge",  "$gt",   "$and",  "$or",  "$xor",      "$xnor"};
  std::string out;
  out.reserve(rtlil.size() + covers.size() * 256);
  SmallVector<StringRef> lines;
  rtlil.split(lines, '\n');
  std::string pastNames = pastRegisterNames(lines);
  // Attribute lines belong to the cell or wire after them.
  std::string pendingAttributes;
  // The cover whose cell is being read, or -1.
  int cover = -1;
  std::string coverBody;
  bool widenA = false, widenB = false, inArithmetic = false;
  for (StringRef line : lines) {
    StringRef trimmed = line.trim();
    if (cover >= 0) {
      if (trimmed.starts_with("connect \\A ")) {
        std::string signal = trimmed.drop_front(11).str();
        const std::string &name = names[cover];
        out += "  wire \\" + name + "_condition\n  cell $not \\" + name +
               "_negation\n    parameter \\A_SIGNED 0\n    parameter "
               "\\A_WIDTH 1\n    parameter \\Y_WIDTH 1\n    connect \\A " +
               signal + "\n    connect \\Y \\" + name + "_condition\n  end\n";
        coverBody += "    connect \\A \\" + name + "_condition\n";
        continue;
      }
      coverBody += line.str() + "\n";
      if (trimmed == "end") {
        out += pendingAttributes + "  cell $assert \\" + names[cover] + "\n" +
               coverBody;
        pendingAttributes.clear();
        coverBody.clear();
        cover = -1;
      }
      continue;
    }
    if (trimmed.starts_with("attribute ")) {
      pendingAttributes += line.str() + "\n";
      continue;
    }
    if (trimmed.starts_with("cell $cover ")) {
      auto it = coverIndex.find(trimmed.drop_front(12).trim());
      if (it != coverIndex.end()) {
        cover = int(it->second);
        continue;
      }
    }
    out += pendingAttributes;
    pendingAttributes.clear();
    if (trimmed.starts_with("cell ")) {
      inArithmetic =
          arithmetic.contains(trimmed.drop_front(5).split(' ').first);
      widenA = widenB = false;
    } else if (trimmed == "end") {
      inArithmetic = false;
    }
    if (inArithmetic) {
      if (trimmed == "parameter \\A_WIDTH 0" ||
          trimmed == "parameter \\B_WIDTH 0") {
        (trimmed[11] == 'A' ? widenA : widenB) = true;
        out += "    parameter \\" + std::string(1, trimmed[11]) + "_WIDTH 1\n";
        continue;
      }
      if ((widenA && trimmed == "connect \\A { }") ||
          (widenB && trimmed == "connect \\B { }")) {
        out += "    connect \\" + std::string(1, trimmed[9]) + " 1'0\n";
        continue;
      }
    }
    // The module's end: the names of the `$past` registers go before it.
    if (line == "end")
      out += pastNames;
    out += line.str() + "\n";
  }
  return out;
}

/// Yosys writes the initial value of a register whose `initial` leaves some
/// bits undefined as an expression over a fresh state (those bits free at
/// step 0). Such an `init` becomes a constraint at step 0 instead, on a
/// register without `init`: the register then starts at any value the
/// expression can take, which is what the undefined bits mean.
std::string freeUndefinedInits(StringRef btor2) {
  SmallVector<StringRef> lines;
  btor2.split(lines, '\n');
  llvm::StringMap<SmallVector<StringRef, 6>> nodes;
  uint64_t maxId = 0;
  for (StringRef line : lines) {
    SmallVector<StringRef, 6> words;
    line.split(';').first.split(words, ' ', -1, false);
    uint64_t id = 0;
    if (words.size() < 2 || words[0].getAsInteger(10, id))
      continue;
    maxId = std::max(maxId, id);
    nodes[words[0]] = words;
  }
  // Whether a node's value depends on a state or an input.
  llvm::StringMap<bool> variable;
  std::function<bool(StringRef)> readsVariable = [&](StringRef id) {
    id = id.drop_front(id.starts_with("-"));
    auto known = variable.find(id);
    if (known != variable.end())
      return known->second;
    variable[id] = false;
    auto it = nodes.find(id);
    bool result = false;
    if (it != nodes.end()) {
      const SmallVector<StringRef, 6> &words = it->second;
      if (words[1] == "state" || words[1] == "input")
        result = true;
      else if (words[1] != "sort" && !words[1].starts_with("const"))
        for (unsigned t = 3; t < words.size() && !result; ++t)
          if (nodes.count(words[t].drop_front(words[t].starts_with("-"))))
            result = readsVariable(words[t]);
    }
    return variable[id] = result;
  };
  std::string out;
  out.reserve(btor2.size());
  std::string bit;
  auto fresh = [&] { return std::to_string(++maxId); };
  for (StringRef line : lines) {
    SmallVector<StringRef, 6> words;
    line.split(';').first.split(words, ' ', -1, false);
    if (words.size() < 5 || words[1] != "init" || !readsVariable(words[4])) {
      out += line.str() + "\n";
      continue;
    }
    if (bit.empty()) {
      bit = fresh();
      out += bit + " sort bitvec 1\n";
    }
    std::string started = fresh(), zero = fresh(), one = fresh(),
                equal = fresh(), holds = fresh();
    out += started + " state " + bit + " $initialized\n" + zero + " zero " +
           bit + "\n" + one + " one " + bit + "\n" + fresh() + " init " + bit +
           " " + started + " " + zero + "\n" + fresh() + " next " + bit + " " +
           started + " " + one + "\n" + equal + " eq " + bit + " " +
           words[3].str() + " " + words[4].str() + "\n" + holds + " or " + bit +
           " " + started + " " + equal + "\n" + fresh() + " constraint " +
           holds + "\n";
  }
  return out;
}

} // namespace

std::string btor2::verilogLocation(StringRef btor2, unsigned line,
                                   StringRef path) {
  SmallVector<StringRef> lines;
  btor2.split(lines, '\n');
  if (line == 0 || line > lines.size())
    return "";
  // Per id its line, and per line its operands; Yosys writes a src comment
  // on some lines only, so the nearest node that has one is taken.
  llvm::StringMap<unsigned> lineOf;
  std::vector<SmallVector<StringRef>> tokens(lines.size());
  for (auto [i, text] : llvm::enumerate(lines)) {
    text.split(';').first.split(tokens[i], ' ', -1, false);
    if (!tokens[i].empty())
      lineOf.try_emplace(tokens[i][0], i);
  }
  std::vector<SmallVector<unsigned>> neighbours(lines.size());
  for (auto [i, words] : llvm::enumerate(tokens))
    for (unsigned t = 2; t < words.size() && words.size() > 1; ++t) {
      auto it = lineOf.find(words[t].drop_front(words[t].starts_with("-")));
      // Every operator names its sort; sorts join unrelated nodes.
      if (it != lineOf.end() && it->second != i && tokens[i][1] != "sort" &&
          tokens[it->second][1] != "sort") {
        neighbours[i].push_back(it->second);
        neighbours[it->second].push_back(i);
      }
    }
  std::vector<bool> seen(lines.size());
  std::vector<unsigned> queue = {line - 1};
  seen[line - 1] = true;
  for (size_t next = 0; next < queue.size() && next < 4096; ++next) {
    StringRef text = lines[queue[next]];
    size_t semi = text.find(';');
    if (semi != StringRef::npos && !text.trim().starts_with(";")) {
      std::string location =
          sourceLocation(text.drop_front(semi + 1).trim(), path);
      if (!location.empty())
        return location;
    }
    for (unsigned n : neighbours[queue[next]])
      if (!seen[n]) {
        seen[n] = true;
        queue.push_back(n);
      }
  }
  return "";
}

FailureOr<YosysDesign> btor2::verilogToBTOR2(StringRef path,
                                             const YosysOptions &options,
                                             std::string &error,
                                             std::string &where) {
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

  YosysDesign design;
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

  // Yosys reads the file with its concurrent assertions rewritten, under a
  // fixed name, `include`s found beside the user's file; a script reads the
  // files as it says.
  SmallString<256> source(scripted ? StringRef(options.directory) : path);
  if (std::error_code ec = llvm::sys::fs::make_absolute(source)) {
    error = "cannot find '" + source.str().str() + "': " + ec.message();
    return failure();
  }
  std::string sourceArg, includes;
  // The copies with concurrent assertions rewritten that a script reads,
  // each with the name the script gives the file.
  std::vector<std::pair<std::string, std::string>> copies;
  std::vector<std::string> readCommands;
  if (scripted && failed(frontend::sva::rewriteCommands(
                      options.readCommands, source, dir, readCommands, copies,
                      design.statements, error, where)))
    return failure();
  // What Yosys writes names the files it read: the copies are named as the
  // user's files.
  auto renameCopies = [&](std::string &text) {
    for (const auto &[copy, name] : copies)
      // Only a name that needs no quoting in JSON or RTLIL.
      if (llvm::none_of(name, [](char c) {
            return c == '"' || c == '\\' || llvm::isSpace(c) ||
                   llvm::isPrint(c) == 0;
          }))
        for (size_t at = text.find(copy); at != std::string::npos;
             at = text.find(copy, at + name.size()))
          text.replace(at, copy.size(), name);
  };
  if (!scripted) {
    sourceArg = inDir("design.sv");
    if (failed(frontend::sva::rewriteForYosys(path, sourceArg,
                                              design.statements, error, where)))
      return failure();
    StringRef sourceDir = llvm::sys::path::parent_path(source);
    if (isPlainPath(sourceDir)) {
      includes = "-I " + sourceDir.str() + " ";
      // The copy stands for the user's file: a `$readmemh` file is found
      // beside it as Yosys would find it, and Yosys' source locations name
      // it.
      auto copy = llvm::MemoryBuffer::getFile(sourceArg);
      if (!copy) {
        error =
            "cannot read the design for Yosys: " + copy.getError().message();
        return failure();
      }
      std::error_code ec;
      llvm::raw_fd_ostream os(sourceArg, ec);
      if (ec) {
        error = "cannot write the design for Yosys: " + ec.message();
        return failure();
      }
      os << "`line 1 \"" << source << "\" 0\n" << (**copy).getBuffer();
    }
  }
  std::string log = inDir("yosys.log");
  // Yosys has no command to change directory: `env` starts it in the
  // script's, with the arguments passed as they are.
  std::string env, chdir = "--chdir=" + std::string(source);
  if (scripted) {
    llvm::ErrorOr<std::string> found = llvm::sys::findProgramByName("env");
    if (!found) {
      error = "'env' is not on the PATH: cannot start Yosys in '" +
              options.directory + "'";
      return failure();
    }
    env = *found;
  }
  // Each run's log is kept, in the order of the runs.
  if (!options.logFile.empty())
    (void)llvm::sys::fs::remove(options.logFile);
  // Runs a script; its output files are read by the caller.
  auto runYosys = [&](StringRef name, const std::string &text) {
    std::string script = inDir(name);
    {
      std::error_code ec;
      llvm::raw_fd_ostream os(script, ec);
      if (ec) {
        error = "cannot write the Yosys script: " + ec.message();
        return failure();
      }
      os << text;
    }
    std::optional<StringRef> redirects[] = {StringRef(""), StringRef(log),
                                            StringRef(log)};
    std::string runError;
    bool failedToRun = false;
    SmallVector<StringRef, 6> args = {program, "-q", "-s", script};
    if (scripted)
      args.insert(args.begin(), {env, chdir});
    int status = llvm::sys::ExecuteAndWait(args.front(), args, std::nullopt,
                                           redirects, options.timeoutSeconds, 0,
                                           &runError, &failedToRun);
    auto logText = llvm::MemoryBuffer::getFile(log);
    if (logText && !options.logFile.empty()) {
      std::error_code ec;
      llvm::raw_fd_ostream kept(options.logFile, ec, llvm::sys::fs::OF_Append);
      if (!ec) {
        std::string text = (*logText)->getBuffer().str();
        renameCopies(text);
        kept << text;
      }
    }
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
      // Yosys names the file it read: a copy's name is none of the user's.
      for (size_t at = scripted ? std::string::npos : logLine.find(sourceArg);
           at != std::string::npos;
           at = logLine.find(sourceArg, at + path.size()))
        logLine.replace(at, sourceArg.size(), path.str());
      renameCopies(logLine);
      error = "Yosys failed: " + logLine;
      return failure();
    }
    return success();
  };
  auto readFile = [&](const std::string &file)
      -> std::optional<std::unique_ptr<llvm::MemoryBuffer>> {
    auto text = llvm::MemoryBuffer::getFile(file);
    if (!text) {
      auto logText = llvm::MemoryBuffer::getFile(log);
      error = "Yosys wrote no output: " +
              (logText ? yosysError((*logText)->getBuffer()) : "no log");
      return std::nullopt;
    }
    return std::move(*text);
  };
  std::string read;
  if (scripted)
    for (const std::string &command : readCommands)
      read += command + "\n";
  else
    read = "read_verilog -sv -formal " + includes + sourceArg + "\n";

  design.top = options.top;
  if (design.top.empty()) {
    // Yosys would pick one top by itself and leave the others unchecked.
    std::string modules = inDir("modules.il");
    if (failed(runYosys("modules.ys", read + "write_rtlil " + modules + "\n")))
      return failure();
    auto text = readFile(modules);
    if (!text)
      return failure();
    std::vector<std::string> tops = topCandidates((**text).getBuffer());
    if (tops.empty()) {
      error = "no module to check";
      return failure();
    }
    if (tops.size() > 1) {
      error = "several modules could be the top (" + llvm::join(tops, ", ") +
              "): name one with --top";
      return failure();
    }
    design.top = tops.front();
  }

  std::string json = inDir("design.json"), rtlil = inDir("design.il"),
              btor = inDir("design.btor2"), rewritten = inDir("covers.il");
  if (failed(runYosys("prepare.ys",
                      read + recipe(design.top, !design.statements.empty()) +
                          "write_json " + json + "\n" + "write_rtlil " + rtlil +
                          "\n")))
    return failure();
  if (!design.statements.empty()) {
    std::vector<std::pair<std::string, std::string>> files = copies;
    if (!scripted)
      files.push_back({sourceArg, path.str()});
    auto logText = llvm::MemoryBuffer::getFile(log);
    if (logText &&
        failed(frontend::sva::refuseUndeclared(
            (*logText)->getBuffer(), design.statements, files, error, where)))
      return failure();
  }
  auto jsonFile = readFile(json);
  if (!jsonFile)
    return failure();
  std::string jsonText = (**jsonFile).getBuffer().str();
  renameCopies(jsonText);
  std::vector<Cover> covers;
  if (failed(checkDesign(jsonText, path, covers, design, error, where))) {
    // Cell names hold the name of the file Yosys read.
    for (size_t at = scripted ? std::string::npos : error.find(sourceArg);
         at != std::string::npos; at = error.find(sourceArg, at + path.size()))
      error.replace(at, sourceArg.size(), path.str());
    error = frontend::sva::explainNames(error, design.statements, path);
    return failure();
  }
  // Reported in source order, not in the order of Yosys' dump.
  llvm::sort(covers, [](const Cover &a, const Cover &b) {
    return std::tie(a.position, a.cell) < std::tie(b.position, b.cell);
  });
  design.json = jsonText;
  auto rtlilFile = readFile(rtlil);
  if (!rtlilFile)
    return failure();
  std::string rtlilText = (**rtlilFile).getBuffer().str();
  renameCopies(rtlilText);
  // Names of ours for the covers' assertions, unlike any of the design.
  StringRef rtlilBuffer = rtlilText;
  std::string prefix = "orvane_cover_";
  while (rtlilBuffer.contains(prefix))
    prefix += "_";
  std::vector<std::string> names;
  for (auto [i, cover] : llvm::enumerate(covers)) {
    names.push_back(prefix + std::to_string(i));
    design.covers[names.back()] = cover.label;
  }
  {
    std::error_code ec;
    llvm::raw_fd_ostream os(rewritten, ec);
    if (ec) {
      error = "cannot write the design for Yosys: " + ec.message();
      return failure();
    }
    os << rewriteRTLIL(rtlilBuffer, covers, names);
  }
  if (failed(runYosys("write.ys", "read_rtlil " + rewritten + "\nwrite_btor " +
                                      btor + "\n")))
    return failure();
  auto btorText = readFile(btor);
  if (!btorText)
    return failure();
  std::string text = freeUndefinedInits((**btorText).getBuffer());
  // An assertion without a label has its source location as its symbol,
  // with the path Yosys read: it is shown as the user named the file. The
  // covers' bad properties, which nothing refers to, go last in source
  // order, the order of the report.
  SmallVector<StringRef> lines;
  StringRef(text).split(lines, '\n');
  std::vector<std::string> coverLines(covers.size());
  for (StringRef line : lines) {
    SmallVector<StringRef, 4> words;
    line.split(';').first.split(words, ' ', -1, false);
    if (words.size() == 4 && words[1] == "bad") {
      unsigned index = 0;
      if (design.covers.contains(words[3]) &&
          !words[3].drop_front(prefix.size()).getAsInteger(10, index) &&
          index < covers.size()) {
        coverLines[index] = line.str() + "\n";
        continue;
      }
      if (std::string location = sourceLocation(words[3], path);
          !location.empty())
        design.labels[words[3]] = location;
    }
    design.btor2 += line.str() + "\n";
  }
  for (const std::string &line : coverLines)
    design.btor2 += line;
  return design;
}

bool orvane::btor2::yosysParameterIsOne(const llvm::json::Object &cell,
                                        StringRef name) {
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
