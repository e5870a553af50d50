//===- ReadableTrace.cpp - Counterexamples of a model for people ----------===//
//
// The checker's trace holds the model's inputs and states, under the names
// of the design's ports. Yosys writes the design's other named wires as
// zero-extensions carrying the name (`uext W X 0 NAME`), and names no
// register it adds itself; the wires are computed here, step by step, from
// the trace's values.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"
#include "llvm/ADT/StringSet.h"

using namespace llvm;
using namespace orvane;
using namespace orvane::btor2;
using check::Signal;
using check::SignalKind;
using check::Trace;

namespace {

/// A name Yosys writes for a wire of its own, or one of the route's (the
/// covers' conditions, the rewritten assertions' helpers).
bool isInternalName(StringRef name) {
  return name.empty() || name.starts_with("$") ||
         name.starts_with("orvane_cover_") || name.starts_with("__sva_") ||
         name.contains(".__sva_") || name.contains(".$");
}

/// `\$past(x)` is how Yosys writes a public name that starts with `$`.
StringRef shownName(StringRef symbol) {
  if (symbol.size() > 1 && symbol[0] == '\\' && symbol[1] == '$')
    return symbol.drop_front();
  return symbol;
}

/// `mem[12]`: the memory's name and the word's index.
std::optional<std::pair<StringRef, uint64_t>> memoryWord(StringRef name) {
  if (!name.ends_with("]"))
    return std::nullopt;
  size_t open = name.rfind('[');
  uint64_t index;
  if (open == StringRef::npos || open == 0 ||
      name.slice(open + 1, name.size() - 1).getAsInteger(10, index))
    return std::nullopt;
  return std::make_pair(name.take_front(open), index);
}

} // namespace

Trace btor2::readableTrace(const Model &model, const PortNames &names,
                           const Trace &trace,
                           const ReadableTraceOptions &options) {
  size_t steps = trace.values.size();
  StringMap<unsigned> signalOf;
  for (auto [i, signal] : llvm::enumerate(trace.signals))
    signalOf.try_emplace(signal.name, i);

  // Per node of an input or a state, its signal in the trace.
  DenseMap<unsigned, unsigned> fromTrace;
  for (auto [position, index] : llvm::enumerate(model.inputs))
    if (position < names.inputs.size())
      if (auto it = signalOf.find(names.inputs[position]); it != signalOf.end())
        fromTrace[index] = it->second;
  for (auto [position, index] : llvm::enumerate(model.states))
    if (position < names.states.size())
      if (auto it = signalOf.find(names.states[position]); it != signalOf.end())
        fromTrace[index] = it->second;

  // Names of unnamed states and inputs from the wires equal to them; the
  // other named wires and the outputs, shown as outputs.
  DenseMap<unsigned, std::string> alias;
  std::vector<std::pair<std::string, Ref>> wires;
  for (const Node &node : model.nodes) {
    if (node.symbol.empty())
      continue;
    bool isAlias = node.kind == Kind::Uext && node.args.size() == 1 &&
                   model.nodes[node.args[0].node].width == node.width;
    if (!isAlias && node.kind != Kind::Output)
      continue;
    Ref source = node.args[0];
    const Node &target = model.nodes[source.node];
    // An output that is a register (`output reg q`) names the register.
    if (!source.negated &&
        (target.kind == Kind::State || target.kind == Kind::Input) &&
        target.symbol.empty() && !alias.count(source.node)) {
      alias[source.node] = shownName(node.symbol).str();
      continue;
    }
    wires.emplace_back(shownName(node.symbol).str(), source);
  }

  Trace out;
  // Per shown signal, where its values come from: a signal of the trace, a
  // node of the model, or the clock's active level.
  struct Source {
    int signal = -1;
    std::optional<Ref> node;
  };
  std::vector<Source> sources;
  StringSet<> taken;
  DenseMap<unsigned, unsigned> nodeOf;
  for (const auto &[node, signal] : fromTrace)
    nodeOf[signal] = node;
  auto add = [&](Signal signal, Source source) {
    if (!taken.insert(signal.name).second)
      return;
    out.signals.push_back(std::move(signal));
    sources.push_back(source);
  };
  // The design's clock argument stands for the clock net when there is one.
  bool clockShown = !options.clock.empty() && signalOf.count(options.clock);
  for (auto [i, signal] : llvm::enumerate(trace.signals)) {
    if (clockShown && signal.kind == SignalKind::Clock &&
        signal.name == names.clock)
      continue;
    if (clockShown && signal.name == options.clock) {
      add({signal.name, 1, SignalKind::Clock}, {-2, std::nullopt});
      continue;
    }
    Signal shown = signal;
    if (auto node = nodeOf.find(i); node != nodeOf.end()) {
      const Node &n = model.nodes[node->second];
      if (n.symbol.empty()) {
        if (auto it = alias.find(node->second); it != alias.end())
          shown.name = it->second;
        else if (options.hideUnnamed)
          continue;
      }
    }
    add(std::move(shown), {int(i), std::nullopt});
  }
  // Values of the model's nodes, step by step, where the trace determines
  // them.
  std::vector<std::vector<APInt>> nodeValues;
  std::vector<uint8_t> known(model.nodes.size(), 0);
  if (!wires.empty()) {
    nodeValues.resize(steps);
    for (size_t k = 0; k < steps; ++k) {
      std::vector<APInt> &values = nodeValues[k];
      values.resize(model.nodes.size());
      auto ref = [&](Ref r) {
        return r.negated ? ~values[r.node] : values[r.node];
      };
      for (auto [index, node] : llvm::enumerate(model.nodes)) {
        switch (node.kind) {
        case Kind::Input:
        case Kind::State:
          if (auto it = fromTrace.find(index); it != fromTrace.end()) {
            values[index] = trace.values[k][it->second];
            known[index] = values[index].getBitWidth() == node.width;
          }
          break;
        case Kind::Init:
        case Kind::Next:
        case Kind::Output:
        case Kind::Bad:
        case Kind::Constraint:
          break;
        default: {
          bool all = true;
          SmallVector<APInt, 3> args;
          for (Ref r : node.args) {
            all &= known[r.node] != 0;
            if (!all)
              break;
            args.push_back(ref(r));
          }
          known[index] = all;
          if (all)
            values[index] = evaluate(node, args);
          break;
        }
        }
      }
    }
  }
  // The clock net's other names are the clock.
  std::optional<unsigned> clockNode;
  if (clockShown)
    for (const auto &[node, signal] : fromTrace)
      if (trace.signals[signal].name == options.clock)
        clockNode = node;
  for (const auto &[name, ref] : wires) {
    if (isInternalName(name) || !known[ref.node] || ref.node == clockNode)
      continue;
    add({name, model.nodes[ref.node].width, SignalKind::Output}, {-1, ref});
  }

  // The words of a memory in numeric order, where the first of them is.
  std::vector<std::tuple<unsigned, uint64_t, unsigned>> order;
  StringMap<unsigned> firstWord;
  for (auto [i, signal] : llvm::enumerate(out.signals)) {
    if (auto word = memoryWord(signal.name)) {
      unsigned first = firstWord.try_emplace(word->first, i).first->second;
      order.emplace_back(first, word->second, i);
    } else {
      order.emplace_back(i, 0, i);
    }
  }
  // The last member, the position, makes the order total.
  llvm::sort(order);
  std::vector<Signal> sorted;
  std::vector<Source> sortedSources;
  for (const auto &entry : order) {
    sorted.push_back(out.signals[std::get<2>(entry)]);
    sortedSources.push_back(sources[std::get<2>(entry)]);
  }
  out.signals = std::move(sorted);

  out.values.resize(steps);
  for (size_t k = 0; k < steps; ++k)
    for (auto [signal, source] : llvm::zip(out.signals, sortedSources)) {
      if (source.signal >= 0)
        out.values[k].push_back(trace.values[k][source.signal]);
      else if (source.node)
        out.values[k].push_back(source.node->negated
                                    ? ~nodeValues[k][source.node->node]
                                    : nodeValues[k][source.node->node]);
      else
        out.values[k].push_back(APInt(1, options.clockPositive ? 1 : 0));
    }
  return out;
}
