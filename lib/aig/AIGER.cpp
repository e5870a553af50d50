//===- AIGER.cpp - Reading and writing AIGER files ------------------------===//

#include "aig/AIGER.h"

#include <limits>
#include <unordered_map>

using namespace orvane::aig;

namespace {
/// A cursor over the file with the checks that untrusted data needs.
class Reader {
public:
  explicit Reader(std::string_view data) : data(data) {}

  bool atEnd() const { return pos >= data.size(); }
  size_t left() const { return data.size() - pos; }

  /// An unsigned decimal number, after one space unless `first`.
  bool number(uint64_t &value, bool first = false) {
    if (!first) {
      if (atEnd() || data[pos] != ' ')
        return false;
      ++pos;
    }
    if (atEnd() || data[pos] < '0' || data[pos] > '9')
      return false;
    value = 0;
    while (!atEnd() && data[pos] >= '0' && data[pos] <= '9') {
      // The limit is tested after each digit, so value is at most 32 bits wide before it is
      // multiplied by ten and the 64-bit arithmetic cannot overflow.
      value = value * 10 + unsigned(data[pos++] - '0');
      if (value > std::numeric_limits<uint32_t>::max())
        return false;
    }
    return true;
  }
  bool peekSpace() const { return !atEnd() && data[pos] == ' '; }
  bool newline() {
    if (atEnd() || data[pos] != '\n')
      return false;
    ++pos;
    return true;
  }
  // Moves the cursor only on a match, so the caller can try another word at the same place.
  bool word(std::string_view w) {
    if (data.substr(pos, w.size()) != w)
      return false;
    pos += w.size();
    return true;
  }
  /// A number of the binary AND section: 7 bits a byte, low first.
  bool varint(uint64_t &value) {
    value = 0;
    // Five bytes carry 35 bits, enough for any 32-bit number. The bytes 0x85 0x01 give 5 + (1 <<
    // 7) = 133. A fifth byte that still has its top bit set is refused, as is a result above 32
    // bits.
    for (unsigned shift = 0; shift < 35; shift += 7) {
      if (atEnd())
        return false;
      uint8_t byte = data[pos++];
      value |= uint64_t(byte & 0x7f) << shift;
      if (!(byte & 0x80))
        return value <= std::numeric_limits<uint32_t>::max();
    }
    return false;
  }

private:
  std::string_view data;
  size_t pos = 0;
};

// What the file says about one variable, kept until the graph is built. The default kind, None, is
// also the answer of lookup for a variable that no line defines.
struct Definition {
  enum Kind : uint8_t { None, Input, Latch, And } kind = None;
  /// Latch: its index; And: its fanins.
  uint32_t a = 0, b = 0;
};
} // namespace

// Reads the sections in file order into plain tables and builds the graph after the last AND,
// because latches and properties may name variables that are defined further down. On failure the
// result is empty and error holds the reason. Reading stops after the AND section, so symbols and
// comments behind it are ignored.
std::optional<AIG> orvane::aig::readAiger(std::string_view data,
                                          std::string &error) {
  Reader in(data);
  auto fail = [&](const std::string &message) -> std::optional<AIG> {
    error = message;
    return std::nullopt;
  };
  bool binary;
  if (in.word("aag"))
    binary = false;
  else if (in.word("aig"))
    binary = true;
  else
    return fail("not an AIGER file: the header must start with 'aag' or "
                "'aig'");
  // The first five fields are required and the other four stay zero when absent. A tenth field
  // leaves a space where the newline is expected and fails as malformed.
  uint64_t header[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  unsigned fields = 0;
  for (; fields < 9 && in.peekSpace(); ++fields)
    if (!in.number(header[fields]))
      return fail("malformed header");
  if (fields < 5 || !in.newline())
    return fail("malformed header");
  uint64_t maxVar = header[0], numInputs = header[1], numLatches = header[2],
           numOutputs = header[3], numAnds = header[4], numBad = header[5],
           numConstraints = header[6], numJustice = header[7],
           numFairness = header[8];
  if (numJustice || numFairness)
    return fail("justice and fairness properties are not supported");
  // Each count fits in 32 bits, so the 64-bit sum cannot overflow. The bound on M below keeps the
  // largest literal, 2M + 1, within uint32_t.
  uint64_t defined = numInputs + numLatches + numAnds;
  if (defined > maxVar || maxVar >= (uint64_t(1) << 31))
    return fail("the header counts more variables than M");
  // Every definition and property takes at least a byte of the file.
  if (defined + numOutputs + numBad + numConstraints > in.left())
    return fail("the header counts more lines than the file has");
  // Binary files number variables by position: inputs from 1 to I, then latches, then AND nodes.
  // That leaves no room for a gap.
  if (binary && defined != maxVar)
    return fail("in a binary file M must be I + L + A");

  // ASCII files may leave variables unused, so definitions are found
  // through a map there, and by position in binary files.
  std::vector<Definition> defs(binary ? maxVar + 1 : 0);
  std::unordered_map<uint32_t, Definition> sparse;
  // Refuses the constant, variables above M and, in ASCII files, a second definition, which
  // emplace reports by not inserting. Binary callers pass counted positions, which do not repeat.
  auto define = [&](uint64_t var, Definition def) {
    if (var == 0 || var > maxVar)
      return false;
    if (binary) {
      defs[var] = def;
      return true;
    }
    return sparse.emplace(uint32_t(var), def).second;
  };
  auto lookup = [&](uint32_t var) -> Definition {
    if (binary)
      return defs[var];
    auto it = sparse.find(var);
    return it == sparse.end() ? Definition() : it->second;
  };
  auto literal = [&](uint64_t &lit, bool first) {
    return in.number(lit, first) && lit / 2 <= maxVar;
  };

  std::vector<uint32_t> inputVars;
  for (uint64_t i = 0; i < numInputs; ++i) {
    // A binary file has no input lines, so this computed literal stands. In an ASCII file the
    // number read from the line replaces it.
    uint64_t lit = 2 * (i + 1);
    if (!binary && (!literal(lit, true) || !in.newline()))
      return fail("malformed input line " + std::to_string(i));
    if (lit & 1 || !define(lit / 2, {Definition::Input, 0, 0}))
      return fail("input " + std::to_string(i) + " is not a fresh variable");
    inputVars.push_back(lit / 2);
  }
  struct LatchLine {
    uint32_t var, next;
    Init init;
  };
  std::vector<LatchLine> latchLines;
  for (uint64_t i = 0; i < numLatches; ++i) {
    uint64_t lit = 2 * (numInputs + i + 1), next, init = 0;
    if (!binary && !literal(lit, true))
      return fail("malformed latch line " + std::to_string(i));
    // In a binary file the next literal opens the line, so no space is expected before it. In an
    // ASCII file it follows the latch's own literal.
    if (!literal(next, binary))
      return fail("malformed latch line " + std::to_string(i));
    if (in.peekSpace() && !in.number(init))
      return fail("malformed latch line " + std::to_string(i));
    if (!in.newline())
      return fail("malformed latch line " + std::to_string(i));
    if (lit & 1 || !define(lit / 2, {Definition::Latch, uint32_t(i), 0}))
      return fail("latch " + std::to_string(i) + " is not a fresh variable");
    Init value;
    // A missing field counts as 0. The latch's own literal is at least 2 here, since define
    // refused variable 0, so it cannot be mistaken for the values 0 and 1.
    if (init == 0)
      value = Init::Zero;
    else if (init == 1)
      value = Init::One;
    else if (init == lit)
      value = Init::Free;
    else
      return fail("latch " + std::to_string(i) +
                  " has an initial value other than 0, 1 or itself");
    latchLines.push_back({uint32_t(lit / 2), uint32_t(next), value});
  }
  std::vector<uint32_t> outputs, bads, constraints;
  // Sets error itself, so the callers only have to return an empty result.
  auto literalLines = [&](uint64_t count, std::vector<uint32_t> &into,
                          const char *what) {
    for (uint64_t i = 0; i < count; ++i) {
      uint64_t lit;
      if (!literal(lit, true) || !in.newline()) {
        error = std::string("malformed ") + what + " line " + std::to_string(i);
        return false;
      }
      into.push_back(lit);
    }
    return true;
  };
  if (!literalLines(numOutputs, outputs, "output") ||
      !literalLines(numBad, bads, "bad") ||
      !literalLines(numConstraints, constraints, "constraint"))
    return std::nullopt;
  for (uint64_t i = 0; i < numAnds; ++i) {
    uint64_t lhs, rhs0, rhs1;
    if (binary) {
      lhs = 2 * (numInputs + numLatches + i + 1);
      uint64_t d0, d1;
      // The deltas are checked before the subtractions so that these cannot wrap around. With lhs
      // 8 and deltas 2 and 2 the fanins are 6 and 4. A first delta of 0 would make the node read
      // itself and is refused below.
      if (!in.varint(d0) || !in.varint(d1) || d0 > lhs || d1 > lhs - d0)
        return fail("malformed binary AND " + std::to_string(i));
      rhs0 = lhs - d0;
      rhs1 = rhs0 - d1;
      if (rhs0 >= lhs)
        return fail("AND " + std::to_string(i) + " reads itself");
    } else if (!literal(lhs, true) || !literal(rhs0, false) ||
               !literal(rhs1, false) || !in.newline()) {
      return fail("malformed AND line " + std::to_string(i));
    }
    if (lhs & 1 ||
        !define(lhs / 2, {Definition::And, uint32_t(rhs0), uint32_t(rhs1)}))
      return fail("AND " + std::to_string(i) + " is not a fresh variable");
  }

  // Inputs and latches first, in file order, then the AND nodes on demand
  // (ASCII files need not list them in order).
  AIG aig;
  // Maps a variable of the file to the literal it became. Folding can turn an AND node into a
  // constant or a negated literal, so a reader has to apply its own sign on top.
  std::unordered_map<uint32_t, Lit> built;
  built[0] = Lit::falseLit();
  for (uint32_t var : inputVars)
    built[var] = aig.addInput();
  for (const LatchLine &line : latchLines)
    built[line.var] = aig.addLatch(line.init);
  std::vector<uint32_t> stack;
  std::unordered_map<uint32_t, bool> onStack;
  // Builds the AND nodes below a literal with an explicit stack, so that a deep graph does not
  // exhaust the call stack. A node stays on the stack until both fanins are built. Nodes that no
  // latch or property reaches are not built, and a cycle or undefined variable among them goes
  // unreported.
  auto resolve = [&](uint32_t lit, Lit &out) -> bool {
    auto ready = built.find(lit / 2);
    if (ready != built.end()) {
      out = ready->second ^ (lit & 1);
      return true;
    }
    stack.assign(1, lit / 2);
    while (!stack.empty()) {
      uint32_t var = stack.back();
      if (built.count(var)) {
        stack.pop_back();
        continue;
      }
      Definition def = lookup(var);
      if (def.kind != Definition::And) {
        error = "variable " + std::to_string(var) + " is used but not defined";
        return false;
      }
      auto a = built.find(def.a / 2), b = built.find(def.b / 2);
      if (a != built.end() && b != built.end()) {
        // The right side is evaluated before built[var], as C++17 orders assignments. The
        // iterators a and b are thus read before an insertion can rehash the map.
        built[var] =
            aig.mkAnd(a->second ^ (def.a & 1), b->second ^ (def.b & 1));
        onStack.erase(var);
        stack.pop_back();
        continue;
      }
      // The node was expanded before, and everything pushed above it is done. A fanin that is
      // still missing must therefore depend on this node.
      if (onStack[var]) {
        error = "the AND nodes form a cycle through variable " +
                std::to_string(var);
        return false;
      }
      onStack[var] = true;
      if (a == built.end())
        stack.push_back(def.a / 2);
      if (b == built.end())
        stack.push_back(def.b / 2);
    }
    out = built[lit / 2] ^ (lit & 1);
    return true;
  };
  for (unsigned i = 0; i < latchLines.size(); ++i) {
    Lit next;
    if (!resolve(latchLines[i].next, next))
      return std::nullopt;
    aig.setNext(i, next);
  }
  // Without bad lines the outputs are taken as the bad literals. If there are any bad lines, the
  // outputs are left out of the result.
  for (uint32_t lit : bads.empty() ? outputs : bads) {
    Lit bad;
    if (!resolve(lit, bad))
      return std::nullopt;
    aig.addBad(bad);
  }
  for (uint32_t lit : constraints) {
    Lit c;
    if (!resolve(lit, c))
      return std::nullopt;
    aig.addConstraint(c);
  }
  return aig;
}

// Writes the properties as bad and constraint lines with an output count of 0. The text form
// spells out the literals that the binary form leaves to position.
std::string orvane::aig::writeAiger(const AIG &aig, bool binary) {
  // Our variables are numbered as AIGER wants them in a binary file only
  // after renumbering: inputs, then latches, then AND nodes in order.
  std::vector<uint32_t> number(aig.numVars(), 0);
  // Variable 0 keeps number 0, so constant false is written as 0 and true as 1.
  uint32_t next = 1;
  for (uint32_t var : aig.inputVars)
    number[var] = next++;
  for (const Latch &latch : aig.latches)
    number[latch.var] = next++;
  for (uint32_t v = 1; v < aig.numVars(); ++v)
    if (aig.kind(v) == VarKind::And)
      number[v] = next++;
  auto lit = [&](Lit l) { return number[l.var()] * 2 + l.negated(); };

  std::string out = binary ? "aig " : "aag ";
  out += std::to_string(next - 1) + " " + std::to_string(aig.numInputs()) +
         " " + std::to_string(aig.numLatches()) + " 0 " +
         std::to_string(aig.numAnds()) + " " + std::to_string(aig.bads.size()) +
         " " + std::to_string(aig.constraints.size()) + "\n";
  if (!binary)
    for (uint32_t var : aig.inputVars)
      out += std::to_string(number[var] * 2) + "\n";
  for (const Latch &latch : aig.latches) {
    if (!binary)
      out += std::to_string(number[latch.var] * 2) + " ";
    out += std::to_string(lit(latch.next));
    // A zero initial value is left out, which readAiger takes as 0. A free latch names its own
    // literal.
    if (latch.init == Init::One)
      out += " 1";
    else if (latch.init == Init::Free)
      out += " " + std::to_string(number[latch.var] * 2);
    out += "\n";
  }
  for (Lit b : aig.bads)
    out += std::to_string(lit(b)) + "\n";
  for (Lit c : aig.constraints)
    out += std::to_string(lit(c)) + "\n";
  auto varint = [&](uint32_t value) {
    // Low bits go first, and the top bit marks that more follow: 133 becomes 0x85 0x01.
    while (value >= 0x80) {
      out += char(0x80 | (value & 0x7f));
      value >>= 7;
    }
    out += char(value);
  };
  for (uint32_t v = 1; v < aig.numVars(); ++v) {
    if (aig.kind(v) != VarKind::And)
      continue;
    uint32_t lhs = number[v] * 2, a = lit(aig.fanin0(v)),
             b = lit(aig.fanin1(v));
    // The larger fanin goes first so that a - b is not negative. lhs - a is positive because the
    // renumbering keeps inputs, latches and older nodes below the node.
    if (a < b)
      std::swap(a, b);
    if (binary) {
      varint(lhs - a);
      varint(a - b);
    } else {
      out += std::to_string(lhs) + " " + std::to_string(a) + " " +
             std::to_string(b) + "\n";
    }
  }
  return out;
}
