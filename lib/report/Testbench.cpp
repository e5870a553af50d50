//===- Testbench.cpp - A counterexample replayed in a simulator -----------===//
//
// The testbench names what it drives the way the source does: the top's
// ports, and for the values the design leaves free the nets and registers
// that Yosys' model names after the source (a register's own name, a port
// it drives, a net it is a copy of). A free value without such a name is
// one of Yosys' own making ($past, clocked statements, don't-care bits): the
// simulator keeps its own value there, and the testbench says so.
//
// Timing: step k starts at the active clock edge at time 10k (step 0 at
// time 0), the inputs of step k change with that edge through non-blocking
// assignments (so that the flip-flops sample step k-1), and the other edge
// is at 10k+5. An immediate assertion that the checker finds failing at
// step k fails within that step in the simulator; a concurrent one samples
// step k at the next edge, 10(k+1).
//
//===----------------------------------------------------------------------===//
#include "report/Testbench.h"

#include "btor2/BTOR2.h"
#include "check/Check.h"
#include "frontend/SVA.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/SmallString.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/FileSystem.h"
#include "llvm/Support/JSON.h"

#include <map>

using namespace orvane;
using namespace orvane::report;
using llvm::APInt;
using llvm::StringRef;

namespace {

/// A signal of the prepared design: the bits Yosys numbers it with (a
/// constant bit is -1).
using Bits = std::vector<int64_t>;

Bits bitsOf(const llvm::json::Object &object) {
  Bits bits;
  if (const llvm::json::Array *array = object.getArray("bits"))
    for (const llvm::json::Value &bit : *array)
      bits.push_back(bit.getAsInteger().value_or(-1));
  return bits;
}

struct Port {
  std::string name;
  bool input = false, output = false;
  Bits bits;
};

/// A memory Yosys keeps whole: its words are at `offset` up, and
/// `initialised[i]` says whether the design gives word i (every bit of it)
/// an initial value.
struct Memory {
  uint64_t offset = 0, size = 0;
  unsigned width = 0;
  std::vector<bool> initialised;
};

/// What the testbench needs of Yosys' description of the top.
struct Description {
  std::vector<Port> ports;
  /// Public nets by name.
  llvm::StringMap<Bits> nets;
  /// Bits driven by `$anyconst`, by `$anyseq`.
  llvm::DenseSet<int64_t> anyconst, anyseq;
  /// The memories kept whole, by name (that of the model's array state).
  llvm::StringMap<Memory> memories;
  /// The flip-flops' clock bit and whether they take its rising edge; none
  /// for a design without flip-flops.
  std::optional<std::pair<int64_t, bool>> clock;
};

/// A number parameter of a cell (JSON writes them as numbers or strings of
/// binary digits); none when it is not one or exceeds 64 bits.
std::optional<uint64_t> parameterNumber(const llvm::json::Object &cell,
                                        StringRef name) {
  const llvm::json::Object *params = cell.getObject("parameters");
  const llvm::json::Value *value = params ? params->get(name) : nullptr;
  if (!value)
    return std::nullopt;
  if (std::optional<int64_t> n = value->getAsInteger())
    return *n >= 0 ? std::optional<uint64_t>(*n) : std::nullopt;
  std::optional<StringRef> text = value->getAsString();
  uint64_t n = 0;
  if (!text || text->getAsInteger(2, n))
    return std::nullopt;
  return n;
}

/// A memory's size, width and which words its `INIT` defines (a string
/// with `x` for the bits left undefined, the last word first; a number when
/// every bit is defined).
std::optional<Memory> memoryOf(const llvm::json::Object &cell) {
  std::optional<uint64_t> offset = parameterNumber(cell, "OFFSET"),
                          size = parameterNumber(cell, "SIZE"),
                          width = parameterNumber(cell, "WIDTH");
  if (!offset || !size || !width || !*width || *width > (1u << 24) ||
      *size > (uint64_t(1) << btor2::kMaxIndexWidth))
    return std::nullopt;
  Memory memory{*offset, *size, unsigned(*width),
                std::vector<bool>(*size, false)};
  const llvm::json::Object *params = cell.getObject("parameters");
  const llvm::json::Value *init = params ? params->get("INIT") : nullptr;
  if (!init)
    return memory;
  if (init->getAsInteger()) {
    memory.initialised.assign(*size, true);
    return memory;
  }
  StringRef bits = init->getAsString().value_or("");
  for (uint64_t word = 0; word < *size; ++word) {
    uint64_t end =
                 bits.size() >= word * *width ? bits.size() - word * *width : 0,
             begin = end >= *width ? end - *width : 0;
    StringRef of = bits.slice(begin, end);
    memory.initialised[word] =
        of.size() == *width &&
        llvm::all_of(of, [](char c) { return c == '0' || c == '1'; });
  }
  return memory;
}

bool describe(StringRef jsonText, StringRef topName, Description &out,
              std::string &error) {
  llvm::Expected<llvm::json::Value> parsed = llvm::json::parse(jsonText);
  if (!parsed) {
    error = "cannot read Yosys' description of the design: " +
            llvm::toString(parsed.takeError());
    return false;
  }
  const llvm::json::Object *root = parsed->getAsObject();
  const llvm::json::Object *modules =
      root ? root->getObject("modules") : nullptr;
  const llvm::json::Object *top =
      modules ? modules->getObject(topName) : nullptr;
  if (!top) {
    error = "Yosys' description of the design has no module '" + topName.str() +
            "'";
    return false;
  }
  if (const llvm::json::Object *ports = top->getObject("ports"))
    for (const auto &[name, value] : *ports)
      // The wires of concurrent assertions are made ports for the checker
      // (`expose w:*__sva_*`): the source's top has none of them.
      if (const llvm::json::Object *port = value.getAsObject();
          port && !StringRef(name).contains("__sva_")) {
        StringRef direction = port->getString("direction").value_or("");
        out.ports.push_back({name.str(), direction != "output",
                             direction != "input", bitsOf(*port)});
      }
  llvm::sort(out.ports,
             [](const Port &a, const Port &b) { return a.name < b.name; });
  if (const llvm::json::Object *nets = top->getObject("netnames"))
    for (const auto &[name, value] : *nets)
      if (const llvm::json::Object *net = value.getAsObject())
        if (!net->getInteger("hide_name").value_or(0))
          out.nets[name] = bitsOf(*net);
  if (const llvm::json::Object *cells = top->getObject("cells"))
    for (const auto &entry : *cells) {
      const llvm::json::Object *cell = entry.second.getAsObject();
      const llvm::json::Object *connections =
          cell ? cell->getObject("connections") : nullptr;
      if (!connections)
        continue;
      StringRef type = cell->getString("type").value_or("");
      auto connection = [&](StringRef name) {
        Bits bits;
        if (const llvm::json::Array *array = connections->getArray(name))
          for (const llvm::json::Value &bit : *array)
            bits.push_back(bit.getAsInteger().value_or(-1));
        return bits;
      };
      if (type == "$anyconst" || type == "$anyseq") {
        for (int64_t bit : connection("Y"))
          (type == "$anyconst" ? out.anyconst : out.anyseq).insert(bit);
        continue;
      }
      // `write_btor` names a memory's array after its `MEMID`.
      if (type == "$mem_v2" || type == "$mem") {
        const llvm::json::Object *params = cell->getObject("parameters");
        StringRef id = params ? params->getString("MEMID").value_or("") : "";
        if (id.consume_front("\\"))
          if (std::optional<Memory> memory = memoryOf(*cell))
            out.memories[id] = std::move(*memory);
      }
      if (out.clock)
        continue;
      // A memory kept whole is written on the clock as the flip-flops are
      // (the route holds every write port to the one clock).
      if (type == "$mem_v2" || type == "$mem") {
        for (int64_t bit : connection("WR_CLK"))
          if (bit >= 0) {
            out.clock = {bit,
                         btor2::yosysParameterIsOne(*cell, "WR_CLK_POLARITY")};
            break;
          }
        continue;
      }
      bool flipFlop = type.starts_with("$_DFF") || type.starts_with("$_SDFF") ||
                      type.ends_with("dff") || type.ends_with("dffe") ||
                      type.ends_with("dffsr") || type.ends_with("dffsre");
      Bits clk = connection("CLK");
      if (clk.empty())
        clk = connection("C");
      if (!flipFlop || clk.size() != 1)
        continue;
      bool rising = type.starts_with("$_")
                        ? type.size() > 6 && type[type.find('_', 2) + 1] != 'N'
                        : btor2::yosysParameterIsOne(*cell, "CLK_POLARITY");
      out.clock = {clk.front(), rising};
    }
  return true;
}

bool isIdentifier(StringRef name) {
  return !name.empty() && (llvm::isAlpha(name[0]) || name[0] == '_') &&
         llvm::all_of(name, [](char c) {
           return llvm::isAlnum(c) || c == '_' || c == '$';
         });
}

/// A name the testbench can write after `dut.`: identifiers, each with at
/// most one index, joined by dots (`u1.mem[3]`, `gen[0].r`).
bool isHierarchicalName(StringRef name) {
  llvm::SmallVector<StringRef> parts;
  name.split(parts, '.');
  return llvm::all_of(parts, [](StringRef part) {
    auto [identifier, index] = part.split('[');
    if (!isIdentifier(identifier))
      return false;
    return index.empty() || (index.consume_back("]") && !index.empty() &&
                             llvm::all_of(index, llvm::isDigit));
  });
}

/// `name` as a SystemVerilog identifier: escaped when it is not a plain
/// one.
std::string identifier(StringRef name) {
  if (isIdentifier(name))
    return name.str();
  std::string escaped = "\\";
  for (char c : name)
    escaped += llvm::isPrint(c) && c != ' ' ? c : '_';
  return escaped + " ";
}

/// `text` inside a string literal that `$display` prints as it is.
std::string quoted(StringRef text) {
  std::string out;
  for (unsigned char c : text) {
    if (c == '"' || c == '\\')
      out += "\\" + std::string(1, char(c));
    else if (c == '%')
      out += "%%";
    else if (c < 0x20 || c >= 0x7f)
      out += "\\" + llvm::utostr(c >> 6) + llvm::utostr((c >> 3) & 7) +
             llvm::utostr(c & 7);
    else
      out += char(c);
  }
  return out;
}

/// `text` on a comment line.
std::string commented(StringRef text) {
  std::string out;
  for (unsigned char c : text)
    out += c < 0x20 || c == 0x7f ? '?' : char(c);
  return out;
}

std::string literal(const APInt &value) {
  llvm::SmallString<32> digits;
  value.toStringUnsigned(digits, 16);
  return std::to_string(value.getBitWidth()) + "'h" + digits.str().str();
}

/// How the testbench gives a value the design leaves free.
enum class Given {
  /// Set once at time 0: a register without an initial value.
  Initial,
  /// Forced for the whole run: a net of `$anyconst`.
  Constant,
  /// Forced, with the value of each step: a net of `$anyseq` or undriven.
  EveryStep,
};

struct FreeValue {
  /// Position among the model's states.
  unsigned state;
  std::string name;
  Given given;
};

/// Whether `violated` names one of the concurrent assertions: by its label
/// (an instance's after its path), or by its location.
bool isConcurrent(StringRef violated,
                  llvm::ArrayRef<frontend::sva::Statement> statements) {
  return llvm::any_of(statements, [&](const frontend::sva::Statement &s) {
    std::string where =
        ":" + std::to_string(s.line) + ":" + std::to_string(s.column);
    if (!s.label.empty())
      return violated == s.label || violated.ends_with("." + s.label);
    return violated == s.file + where ||
           violated.ends_with(".line " + std::to_string(s.line));
  });
}

/// Per step, the values of the model's inputs and states, by position;
/// none for those the trace does not show (the wires and registers of
/// concurrent assertions, which are not the source's).
struct Frame {
  std::vector<std::optional<APInt>> inputs, states;
};

/// The trace's values of the model's inputs and states: a concurrent
/// assertion is no bad property of the model, so that a witness of the
/// model's own cannot say its failure.
std::vector<Frame> framesOf(const btor2::PortNames &names,
                            const check::Result &result) {
  const check::Trace &trace = result.counterexample;
  llvm::StringMap<unsigned> signal;
  for (auto [i, s] : llvm::enumerate(trace.signals))
    if (s.kind == check::SignalKind::Input ||
        s.kind == check::SignalKind::Register)
      signal.try_emplace(s.name, i);
  unsigned steps = std::min<size_t>(result.step + 1, trace.values.size());
  auto columns = [&](const std::vector<std::string> &of) {
    std::vector<std::optional<unsigned>> out;
    for (const std::string &name : of) {
      auto it = signal.find(name);
      out.push_back(it == signal.end() ? std::nullopt
                                       : std::optional(it->second));
    }
    return out;
  };
  std::vector<std::optional<unsigned>> inputs = columns(names.inputs),
                                       states = columns(names.states);
  std::vector<Frame> frames(steps);
  for (unsigned k = 0; k < steps; ++k) {
    for (std::optional<unsigned> c : inputs)
      frames[k].inputs.push_back(c ? std::optional(trace.values[k][*c])
                                   : std::nullopt);
    for (std::optional<unsigned> c : states)
      frames[k].states.push_back(c ? std::optional(trace.values[k][*c])
                                   : std::nullopt);
  }
  return frames;
}

/// The words of an array state that a trace shows at step 0: those at their
/// indices, and `fill` for every other word when the trace shows it.
struct Words {
  std::vector<std::pair<uint64_t, APInt>> at;
  std::optional<APInt> fill;
};

/// Per state, by position, the words the trace shows of it at step 0 (a
/// reported trace shows an array as a signal `NAME[index]` per word).
std::vector<Words> wordsAtStepZero(const btor2::Model &model,
                                   const btor2::PortNames &names,
                                   const check::Trace &trace) {
  std::vector<Words> words(model.states.size());
  if (trace.values.empty())
    return words;
  llvm::StringMap<unsigned> position;
  for (auto [i, node] : llvm::enumerate(model.states))
    if (model.nodes[node].isArray() && i < names.states.size())
      position.try_emplace(names.states[i], i);
  for (auto [c, signal] : llvm::enumerate(trace.signals)) {
    if (!signal.arrayIndex || c >= trace.values[0].size())
      continue;
    auto it = position.find(StringRef(signal.name).rsplit('[').first);
    if (it == position.end())
      continue;
    const APInt &value = trace.values[0][c];
    if (*signal.arrayIndex == check::Trace::kEveryOtherWord)
      words[it->second].fill = value;
    else
      words[it->second].at.emplace_back(*signal.arrayIndex, value);
  }
  return words;
}

} // namespace

bool report::writeTestbench(llvm::raw_ostream &os, const btor2::Model &model,
                            const btor2::PortNames &names,
                            const TestbenchDesign &design,
                            const check::Result &failure, std::string &error) {
  Description description;
  if (!describe(design.yosysJSON, design.top, description, error))
    return false;
  std::vector<Frame> frames = framesOf(names, failure);
  if (frames.empty()) {
    error = "the counterexample has no step";
    return false;
  }

  // The clock port, which the testbench toggles itself.
  const Port *clock = nullptr;
  bool rising = true;
  if (description.clock) {
    for (const Port &port : description.ports)
      if (port.input && !port.output &&
          port.bits == Bits{description.clock->first})
        clock = &port;
    if (!clock) {
      error = "the flip-flops' clock is not an input of the top module, so "
              "a testbench cannot drive it";
      return false;
    }
    rising = description.clock->second;
  }

  // The source's name of each state: its own symbol, else a net that is a
  // copy of it, else an output of the top (a net, which the testbench can
  // force but not set, unless the register is the output itself).
  llvm::DenseMap<unsigned, unsigned> statePosition;
  for (auto [i, node] : llvm::enumerate(model.states))
    statePosition[node] = i;
  std::vector<std::string> stateNames(model.states.size());
  for (auto [i, node] : llvm::enumerate(model.states))
    stateNames[i] = model.nodes[node].symbol;
  for (btor2::Kind kind : {btor2::Kind::Uext, btor2::Kind::Output})
    for (const btor2::Node &node : model.nodes) {
      if (node.kind != kind || node.symbol.empty() || node.args.empty() ||
          node.args[0].negated)
        continue;
      if (kind == btor2::Kind::Uext &&
          (node.upper || node.lower ||
           node.width != model.nodes[node.args[0].node].width))
        continue;
      auto it = statePosition.find(node.args[0].node);
      if (it != statePosition.end() && stateNames[it->second].empty())
        stateNames[it->second] = node.symbol;
    }

  // What the design leaves free, and how each is given.
  std::vector<FreeValue> free;
  // The memories whose initial contents the design leaves free, in part or
  // whole, by state position and source name.
  std::vector<std::pair<unsigned, std::string>> memories;
  // Free values without a name of the source; those the trace does not
  // show belong to the checker's reading of concurrent assertions, which
  // the simulator evaluates itself.
  unsigned anonymous = 0, ofAssertions = 0;
  std::vector<std::string> unreachable;
  for (auto [i, node] : llvm::enumerate(model.states)) {
    bool initial = model.initialValues[i].has_value();
    bool next = model.nexts[i].has_value();
    if (initial && next)
      continue;
    StringRef name = stateNames[i];
    if (model.nodes[node].isArray()) {
      // An unnamed array without next holds the words a memory's initial
      // contents leave undefined: they are given through the memory.
      if (name.empty() && !next)
        continue;
      auto memory = description.memories.find(name);
      if (name.empty() || !next)
        ++anonymous;
      else if (memory == description.memories.end() ||
               !isHierarchicalName(name) ||
               memory->second.width != model.nodes[node].width)
        unreachable.push_back(name.str());
      else
        memories.emplace_back(i, name.str());
      continue;
    }
    auto net = description.nets.find(name);
    if (!frames[0].states[i]) {
      ++ofAssertions;
      continue;
    }
    if (name.empty() || net == description.nets.end()) {
      ++anonymous;
      continue;
    }
    const Bits &bits = net->second;
    if (!isHierarchicalName(name) || bits.size() != model.nodes[node].width) {
      unreachable.push_back(name.str());
      continue;
    }
    auto all = [&](const llvm::DenseSet<int64_t> &set) {
      return llvm::all_of(bits, [&](int64_t bit) { return set.contains(bit); });
    };
    if (all(description.anyconst))
      free.push_back({unsigned(i), name.str(), Given::Constant});
    else if (all(description.anyseq) || !next)
      free.push_back({unsigned(i), name.str(), Given::EveryStep});
    else if (!initial)
      free.push_back({unsigned(i), name.str(), Given::Initial});
  }

  // The inputs by port name, at each step.
  llvm::StringMap<unsigned> inputPosition;
  for (auto [i, node] : llvm::enumerate(model.inputs))
    inputPosition[model.nodes[node].symbol] = i;
  std::vector<const Port *> driven;
  for (const Port &port : description.ports)
    if (port.input && !port.output && &port != clock)
      driven.push_back(&port);

  unsigned last = frames.size() - 1;
  std::string bench = "tb_" + design.top;
  std::string active = rising ? "1'b1" : "1'b0",
              inactive = rising ? "1'b0" : "1'b1";
  auto valueAt = [&](unsigned step, bool state,
                     unsigned position) -> const APInt * {
    const std::optional<APInt> &value =
        (state ? frames[step].states : frames[step].inputs)[position];
    return value ? &*value : nullptr;
  };

  os << "// Replays a counterexample of orvane-check on "
     << commented(design.top) << ": assertion " << commented(failure.violated)
     << " fails at step " << failure.step
     << ".\n//\n// Build and run it with Verilator:\n//   "
     << "$ verilator --binary --assert --timing --bbox-sys -Wno-fatal "
        "-Wno-lint -Wno-style --top-module "
     << bench;
  for (const std::string &define : design.defines)
    os << " +define+" << commented(define);
  for (const std::string &dir : design.includeDirs)
    os << " +incdir+" << commented(dir);
  for (const std::string &file : design.files)
    os << " " << commented(file);
  os << " " << commented(design.testbench) << "\n//   $ obj_dir/V" << bench
     << "\n"
     << "// (--bbox-sys lets Verilator read $anyconst, $anyseq and $initstate; "
        "the\n// testbench gives their values.) The design's failing "
        "assertion stops the\n// simulation with an error; when the "
        "simulation gets through the failing step\n// instead, the testbench "
        "says so and finishes.\n//\n"
     << "// Step k starts at time 10k, with the "
     << (rising ? "rising" : "falling") << " edge of "
     << (clock ? commented(clock->name) : std::string("the clock"))
     << (clock ? "" : " (none: the design has no flip-flops)")
     << " for k >= 1; the inputs of\n// step k change with that edge. A "
        "concurrent assertion samples step k at the\n// edge after it, at "
        "time 10(k+1).\n//\n"
        "// At time 0, Verilator evaluates the design's combinational "
        "statements once\n// before this testbench gives the values below: a "
        "statement that reads one\n// of them may fail there, at time 0.\n";
  if (llvm::any_of(description.memories, [](const auto &entry) {
        return llvm::is_contained(entry.second.initialised, true);
      }))
    os << "//\n// The simulation finds the files of $readmemh and $readmemb "
          "relative to the\n// directory it runs in.\n";
  if (anonymous || ofAssertions || !unreachable.empty()) {
    os << "//\n// Not driven, the simulator keeping its own values there:\n";
    if (anonymous)
      os << "//   " << anonymous
         << " value(s) that Yosys' model leaves free and the source has no "
            "name for\n//   ($past before the first edge, the registers of "
            "clocked statements,\n//   don't-care bits)\n";
    if (ofAssertions)
      os << "//   " << ofAssertions
         << " register(s) of the checker's reading of concurrent assertions "
            "($past and\n//   the like), which the simulator evaluates "
            "itself\n";
    for (const std::string &name : unreachable)
      os << "//   " << commented(name)
         << " (not a name the testbench can reach)\n";
  }
  os << "module " << bench << ";\n";
  if (clock)
    os << "  logic " << identifier(clock->name) << " = " << inactive << ";\n";
  for (const Port *port : driven) {
    os << "  logic ";
    if (port->bits.size() != 1)
      os << "[" << port->bits.size() - 1 << ":0] ";
    os << identifier(port->name);
    auto it = inputPosition.find(port->name);
    const APInt *value =
        it == inputPosition.end() ? nullptr : valueAt(0, false, it->second);
    if (value && value->getBitWidth() == port->bits.size())
      os << " = " << literal(*value);
    os << ";\n";
  }
  for (const Port &port : description.ports)
    if (port.output) {
      os << "  wire ";
      if (port.bits.size() != 1)
        os << "[" << port.bits.size() - 1 << ":0] ";
      os << identifier(port.name) << ";\n";
    }
  // A net of `$anyseq` follows a variable of the testbench, which changes
  // with the clock edge like the inputs.
  for (auto [i, value] : llvm::enumerate(free))
    if (value.given == Given::EveryStep) {
      unsigned width = model.nodes[model.states[value.state]].width;
      os << "  logic ";
      if (width != 1)
        os << "[" << width - 1 << ":0] ";
      os << "orvane_free" << i;
      if (const APInt *v = valueAt(0, true, value.state))
        os << " = " << literal(*v);
      os << "; // " << value.name << "\n";
    }
  // Said before the edge, at which a clocked statement may fail.
  std::string label = quoted(failure.violated);
  os << "\n  task automatic orvane_say(int orvane_n);\n    if (orvane_n == "
     << last
     << ")\n      $display(\"orvane-tb: step %0d: the counterexample fails "
        "assertion "
     << label
     << " here\", orvane_n);\n    else\n      $display(\"orvane-tb: step "
        "%0d\", "
        "orvane_n);\n  endtask\n";
  // Ends the step before `orvane_n` and starts it with the active edge.
  os << "\n  task automatic orvane_step(int orvane_n);\n";
  if (clock)
    os << "    #5 " << identifier(clock->name) << " = " << inactive
       << ";\n    #5;\n";
  else
    os << "    #10;\n";
  os << "    orvane_say(orvane_n);\n";
  if (clock)
    os << "    " << identifier(clock->name) << " = " << active << ";\n";
  os << "  endtask\n";
  os << "\n  " << identifier(design.top);
  if (!design.parameters.empty()) {
    os << " #(";
    for (auto [i, parameter] : llvm::enumerate(design.parameters)) {
      auto [name, value] = StringRef(parameter).split('=');
      os << (i ? ", ." : ".") << identifier(name) << "(" << value << ")";
    }
    os << ")";
  }
  os << " dut (";
  for (auto [i, port] : llvm::enumerate(description.ports))
    os << (i ? ",\n      ." : "\n      .") << identifier(port.name) << "("
       << identifier(port.name) << ")";
  os << ");\n\n  initial begin\n";
  for (auto [i, value] : llvm::enumerate(free)) {
    const APInt *v = valueAt(0, true, value.state);
    if (!v)
      continue;
    switch (value.given) {
    case Given::Initial:
      os << "    dut." << value.name << " = " << literal(*v)
         << "; // no initial value in the design\n";
      break;
    case Given::Constant:
      os << "    force dut." << value.name << " = " << literal(*v)
         << "; // $anyconst\n";
      break;
    case Given::EveryStep:
      os << "    force dut." << value.name << " = orvane_free" << i
         << "; // free at every step\n";
      break;
    }
  }
  // The words of a memory that the design leaves without an initial value,
  // as the counterexample shows them; the others the design sets itself.
  std::vector<Words> words =
      wordsAtStepZero(model, names, failure.counterexample);
  for (const auto &[state, name] : memories) {
    const Memory &memory = description.memories.find(name)->second;
    const Words &shown = words[state];
    std::vector<bool> given = memory.initialised;
    for (const auto &[index, value] : shown.at)
      if (index < memory.size && !given[index]) {
        given[index] = true;
        os << "    dut." << name << "[" << memory.offset + index
           << "] = " << literal(value)
           << "; // no initial value in the design\n";
      }
    if (!shown.fill)
      continue;
    // Every other word: in runs of consecutive words.
    for (uint64_t first = 0; first < memory.size;) {
      if (given[first]) {
        ++first;
        continue;
      }
      uint64_t end = first;
      while (end < memory.size && !given[end])
        ++end;
      uint64_t low = memory.offset + first, high = memory.offset + end - 1;
      if (low == high)
        os << "    dut." << name << "[" << low << "] = ";
      else
        os << "    for (longint orvane_w = " << low << "; orvane_w <= " << high
           << "; ++orvane_w)\n      dut." << name << "[orvane_w] = ";
      os << literal(*shown.fill) << "; // no initial value in the design\n";
      first = end;
    }
  }
  // What changes at each step after the first: with a clock, in a block
  // of its own at the active edge, whose non-blocking assignments the
  // flip-flops do not see until the next edge.
  std::string indent = clock ? "        " : "    ";
  auto changes = [&](unsigned k) {
    std::string text;
    llvm::raw_string_ostream out(text);
    const char *assign = clock ? " <= " : " = ";
    for (const Port *port : driven) {
      auto it = inputPosition.find(port->name);
      const APInt *value =
          it == inputPosition.end() ? nullptr : valueAt(k, false, it->second);
      const APInt *before = it == inputPosition.end()
                                ? nullptr
                                : valueAt(k - 1, false, it->second);
      if (value && before && value->getBitWidth() == port->bits.size() &&
          *value != *before)
        out << indent << identifier(port->name) << assign << literal(*value)
            << ";\n";
    }
    for (auto [i, value] : llvm::enumerate(free)) {
      if (value.given != Given::EveryStep)
        continue;
      const APInt *v = valueAt(k, true, value.state);
      const APInt *before = valueAt(k - 1, true, value.state);
      if (v && (!before || *v != *before))
        out << indent << "orvane_free" << i << assign << literal(*v) << ";\n";
    }
    return text;
  };
  if (clock) {
    os << "    orvane_say(0);\n    for (int orvane_n = 1; orvane_n <= " << last
       << "; ++orvane_n)\n      orvane_step(orvane_n);\n";
  } else {
    os << "    orvane_say(0);\n";
    for (unsigned k = 1; k <= last; ++k)
      os << "    #10;\n    orvane_say(" << k << ");\n" << changes(k);
  }
  if (clock && isConcurrent(failure.violated, design.statements))
    os << "    #5 " << identifier(clock->name) << " = " << inactive
       << ";\n    $display(\"orvane-tb: the edge after step " << last
       << ", at which concurrent assertions sample it\");\n    #5 "
       << identifier(clock->name) << " = " << active << ";\n    #1;\n";
  else
    os << "    #4;\n";
  // A simulator that goes on after a failed assertion has shown the
  // failure above; Verilator stops at it.
  os << "    $display(\"orvane-tb: assertion " << label << " did not stop the "
     << "simulation at step " << last << ": the simulation does not follow "
     << "the counterexample (a simulator that goes on after a failed "
     << "assertion shows it above)\");\n    $finish;\n  end\n";
  if (clock) {
    os << "\n  // The inputs of each step change with the edge that starts "
          "it.\n"
       << "  int orvane_k = 0;\n  always @("
       << (rising ? "posedge " : "negedge ") << identifier(clock->name)
       << ") begin\n    orvane_k <= orvane_k + 1;\n"
       << "    case (orvane_k + 1)\n";
    for (unsigned k = 1; k <= last; ++k)
      if (std::string text = changes(k); !text.empty())
        os << "      " << k << ": begin\n" << text << "      end\n";
    os << "      default: ;\n    endcase\n  end\n";
  }
  os << "endmodule\n";
  return true;
}

bool report::writeTestbenchFile(StringRef path, const btor2::Model &model,
                                const btor2::PortNames &names,
                                const TestbenchDesign &design,
                                const check::Result &failure,
                                std::string &error) {
  std::string text;
  llvm::raw_string_ostream os(text);
  TestbenchDesign named = design;
  named.testbench = path.str();
  if (!writeTestbench(os, model, names, named, failure, error))
    return false;
  std::error_code ec;
  llvm::raw_fd_ostream file(path, ec, llvm::sys::fs::OF_Text);
  if (!ec) {
    file << text;
    file.close();
    ec = file.error();
  }
  if (ec) {
    error = path.str() + ": cannot write the testbench: " + ec.message();
    return false;
  }
  return true;
}
