//===- Witness.cpp - The competition's witnesses of a failure -------------===//
//
// A witness names the violated bad properties and gives, step by step, the
// values of the inputs (and of the states that the model leaves free) that
// lead to them. Written from the checker's trace, read back, and replayed on
// the model by the operators' own evaluation, without any solver.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"

#include "llvm/ADT/DenseSet.h"
#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/raw_ostream.h"

#include <limits>

using namespace mlir;
using namespace orvane;
using namespace orvane::btor2;

// Pads to the full bit width, because `toStringUnsigned` drops leading zeros while `readWitness`
// accepts exactly as many digits as the node is wide. The 8-bit value 5 gives `101`, which becomes
// `00000101`.
static std::string binary(const APInt &value) {
  SmallString<64> digits;
  value.toStringUnsigned(digits, 2);
  std::string padded(value.getBitWidth() - digits.size(), '0');
  return padded + digits.str().str();
}

// Turns the checker's counterexample into frames by looking up each port's name among the trace's
// signals. Scalars must be found, otherwise the conversion fails with `error` set; an array with
// no words in the trace just gets no elements.
FailureOr<Witness> btor2::witnessFromTrace(const Model &model,
                                           const PortNames &names,
                                           const check::Result &result,
                                           std::string &error) {
  Witness witness;
  auto bad = llvm::find(names.bads, result.violated);
  if (bad == names.bads.end()) {
    error = "the violated statement '" + result.violated +
            "' is not a bad property of the model";
    return failure();
  }
  // The position in `names.bads` is later used by `replayWitness` to index `model.bads`, so the
  // two lists must run in parallel.
  witness.bads.push_back(bad - names.bads.begin());
  const check::Trace &trace = result.counterexample;
  // Only inputs and registers can supply a port's value. Where a name occurs twice, `try_emplace`
  // keeps the first signal.
  llvm::StringMap<unsigned> signal;
  for (auto [i, s] : llvm::enumerate(trace.signals))
    if (s.kind == check::SignalKind::Input ||
        s.kind == check::SignalKind::Register)
      signal.try_emplace(s.name, i);
  // An array port's words, by the port's name: (index, signal); and the
  // signal of the words that the trace does not show one by one
  // (`NAME[*]`), which only matters where arrays are compared whole.
  llvm::StringMap<SmallVector<std::pair<uint64_t, unsigned>>> elements;
  llvm::StringMap<unsigned> otherWords;
  auto isArrayPort = [&](unsigned node) { return model.nodes[node].isArray(); };
  for (auto [i, s] : llvm::enumerate(trace.signals)) {
    if (s.kind != check::SignalKind::Input &&
        s.kind != check::SignalKind::Register)
      continue;
    if (!s.arrayIndex)
      continue;
    // Cuts at the last bracket, so `mem[12]` and `mem[*]` both give `mem`, the name under which
    // the port is looked up.
    StringRef name = StringRef(s.name).rsplit('[').first;
    if (*s.arrayIndex == check::Trace::kEveryOtherWord)
      otherWords[name] = i;
    else
      elements[name].push_back({*s.arrayIndex, unsigned(i)});
  }
  // The competition's format gives words by index only. The other words of
  // an array, which matter where arrays are compared whole, are written one
  // by one up to `kMaxOtherWords` of them; beyond, as one index that no
  // port of the index width names, so that two arrays that differ there
  // still differ when the witness is read back (every word it does not
  // give being 0), which the replay then confirms or not.
  constexpr uint64_t kMaxOtherWords = 4096;
  DenseMap<unsigned, uint64_t> spareIndex;
  // The indices shown one by one in the trace, pooled by index width rather than by array. Arrays
  // of the same width can be compared with each other, so the spare index must be unused by all of
  // them.
  DenseMap<unsigned, llvm::DenseSet<uint64_t>> named;
  if (!otherWords.empty()) {
    auto collect = [&](StringRef name, unsigned node) {
      auto it = elements.find(name);
      if (it != elements.end())
        for (const auto &entry : it->second)
          named[model.nodes[node].indexWidth].insert(entry.first);
    };
    for (auto [i, node] : llvm::enumerate(model.inputs))
      if (isArrayPort(node))
        collect(names.inputs[i], node);
    for (auto [i, node] : llvm::enumerate(model.states))
      if (isArrayPort(node))
        collect(names.states[i], node);
    // Takes the smallest index that no array of this width names: with 0, 1 and 3 named, the spare
    // is 2.
    for (auto &[width, indices] : named) {
      uint64_t spare = 0;
      while (indices.contains(spare))
        ++spare;
      if (spare < (uint64_t(1) << width))
        spareIndex[width] = spare;
    }
    // Array ports whose index width has no named word still need an entry; index 0 serves, and
    // `try_emplace` leaves the spares found above untouched.
    for (unsigned node :
         llvm::concat<const unsigned>(model.inputs, model.states))
      if (isArrayPort(node))
        spareIndex.try_emplace(model.nodes[node].indexWidth, 0);
  }
  // Frames run from step 0 to the failing step inclusive, so a failure at step 3 needs four
  // frames, unless the trace holds fewer steps.
  unsigned steps = std::min<size_t>(result.step + 1, trace.values.size());
  // Appends one array port's words at `step` to `out`, in ascending index order. `position` is the
  // port's place in the model's inputs or states, not its node index.
  auto arrayElements = [&](StringRef name, unsigned node, unsigned position,
                           unsigned step,
                           std::vector<Witness::Frame::Element> &out) {
    unsigned indexWidth = model.nodes[node].indexWidth;
    SmallVector<std::pair<uint64_t, unsigned>> words;
    if (auto it = elements.find(name); it != elements.end())
      words = it->second;
    if (auto it = otherWords.find(name); it != otherWords.end()) {
      uint64_t size = uint64_t(1) << indexWidth;
      // An index width of 12 gives 4096 words, which are still written out one by one; a width of
      // 13 gives 8192 and falls back to the spare index.
      if (size <= kMaxOtherWords) {
        llvm::DenseSet<uint64_t> own;
        for (const auto &entry : words)
          own.insert(entry.first);
        // Gives every index the trace does not show the value of the `[*]` signal. With a 2-bit
        // index and words 0 and 3 shown, words 1 and 2 are filled in here.
        for (uint64_t index = 0; index < size; ++index)
          if (!own.contains(index))
            words.push_back({index, it->second});
      } else if (auto spare = spareIndex.find(indexWidth);
                 spare != spareIndex.end()) {
        words.push_back({spare->second, it->second});
      }
    }
    // The filled-in words were appended after the trace's own, so sorting brings them back into
    // index order.
    llvm::sort(words);
    // Drops an index that the port's index width cannot express, such as 5 for a 2-bit index,
    // before it would be cut down to another word's index in the `APInt`.
    for (const auto &[index, signal] : words)
      if (index < (uint64_t(1) << indexWidth))
        out.push_back(
            {position, APInt(indexWidth, index), trace.values[step][signal]});
  };
  auto value = [&](StringRef name, unsigned step) -> FailureOr<APInt> {
    auto it = signal.find(name);
    if (it == signal.end()) {
      error = "the trace has no signal '" + name.str() + "'";
      return failure();
    }
    return trace.values[step][it->second];
  };
  for (unsigned k = 0; k < steps; ++k) {
    Witness::Frame frame;
    // The last `stepZeroStates` states of the model are left out of the witness. They are expected
    // at the end of `model.states`, so that the positions of the others stay valid.
    for (unsigned i = 0; i < model.states.size() - model.stepZeroStates; ++i) {
      // A state with a next function is given at step 0 only, since replay computes its later
      // values. A state without one may change freely and is given in every frame.
      if (k > 0 && model.nexts[i])
        continue;
      if (isArrayPort(model.states[i])) {
        arrayElements(names.states[i], model.states[i], i, k,
                      frame.stateElements);
        continue;
      }
      // A free state's value at step k+1 is what its register took from
      // the fresh input at k: the register's value, as at step 0.
      FailureOr<APInt> v = value(names.states[i], k);
      if (failed(v))
        return failure();
      frame.states.push_back({i, *v});
    }
    for (unsigned i = 0; i < model.inputs.size(); ++i) {
      if (isArrayPort(model.inputs[i])) {
        arrayElements(names.inputs[i], model.inputs[i], i, k,
                      frame.inputElements);
        continue;
      }
      FailureOr<APInt> v = value(names.inputs[i], k);
      if (failed(v))
        return failure();
      frame.inputs.push_back({i, *v});
    }
    witness.frames.push_back(std::move(frame));
  }
  return witness;
}

// Writes the header, the line of bad properties, the frames and the closing `.` in the order in
// which `readWitness` expects them. The symbol after a value is informative: the reader accepts it
// but does not use it.
void btor2::writeWitness(llvm::raw_ostream &os, const Model &model,
                         const Witness &witness) {
  os << "sat\n";
  for (auto [i, bad] : llvm::enumerate(witness.bads))
    os << (i ? " b" : "b") << bad;
  os << "\n";
  auto assignment = [&](unsigned position, const APInt *index,
                        const APInt &value, const Node &node, unsigned step) {
    os << position << " ";
    if (index)
      os << "[" << binary(*index) << "] ";
    os << binary(value);
    if (!node.symbol.empty())
      os << " " << node.symbol << "@" << step;
    os << "\n";
  };
  // Bit-vector values and array elements in the order of their positions.
  using Element = Witness::Frame::Element;
  // Merges the two lists by position, so both must already be sorted by it, as `witnessFromTrace`
  // builds them. Values at positions 0 and 2 with elements at 1 come out as 0, 1, 2.
  auto part = [&](const std::vector<std::pair<unsigned, APInt>> &values,
                  const std::vector<Element> &elements,
                  const std::vector<unsigned> &nodes, unsigned step) {
    size_t e = 0;
    auto flushBelow = [&](unsigned position) {
      for (; e < elements.size() && elements[e].position < position; ++e)
        assignment(elements[e].position, &elements[e].index, elements[e].value,
                   model.nodes[nodes[elements[e].position]], step);
    };
    for (const auto &[position, value] : values) {
      flushBelow(position);
      assignment(position, nullptr, value, model.nodes[nodes[position]], step);
    }
    // Writes the elements that remain after the last bit-vector value, or all of them when the
    // part has no bit-vectors.
    flushBelow(std::numeric_limits<unsigned>::max());
  };
  for (auto [k, frame] : llvm::enumerate(witness.frames)) {
    // Frame 0 gets a state part even when it is empty; a later one gets it only if some state has
    // a value there. The input part is written for each frame, so the step count survives even
    // without inputs.
    if (k == 0 || !frame.states.empty() || !frame.stateElements.empty()) {
      os << "#" << k << "\n";
      part(frame.states, frame.stateElements, model.states, k);
    }
    os << "@" << k << "\n";
    part(frame.inputs, frame.inputElements, model.inputs, k);
  }
  os << ".\n";
}

// Parses line by line, checking every position, index and width against the model, so that
// `replayWitness` can index with them directly. On failure `error` names the offending line.
FailureOr<Witness> btor2::readWitness(StringRef text, const Model &model,
                                      std::string &error) {
  Witness witness;
  unsigned lineNo = 0;
  auto fail = [&](const Twine &message) {
    error = ("line " + Twine(lineNo) + ": " + message).str();
    return failure();
  };
  // The parser only moves forward through these stages: `sat`, one line of bad properties, the
  // frames, then the end. Blank lines and `;` comments are skipped in all of them, even after the
  // final `.`.
  enum { Header, Properties, Frames, Done } state = Header;
  Witness::Frame *frame = nullptr;
  bool inStates = false;
  unsigned frameStep = 0;
  while (!text.empty()) {
    auto [line, rest] = text.split('\n');
    text = rest;
    ++lineNo;
    line = line.trim();
    if (line.empty() || line.starts_with(";"))
      continue;
    if (state == Done)
      return fail("text after the final '.'");
    if (state == Header) {
      if (line != "sat")
        return fail("expected 'sat'");
      state = Properties;
      continue;
    }
    if (state == Properties) {
      SmallVector<StringRef> words;
      // Empty pieces are dropped, so several spaces between words count as one.
      line.split(words, ' ', -1, false);
      for (StringRef word : words) {
        // `getAsInteger` returns true on failure, here and below, which is why its result is
        // tested as the error case.
        unsigned index;
        if (!word.consume_front("b") || word.getAsInteger(10, index))
          return fail("expected bad properties 'bK', found '" + word + "'");
        if (index >= model.bads.size())
          return fail("there is no bad property " + Twine(index));
        witness.bads.push_back(index);
      }
      state = Frames;
      continue;
    }
    if (line == ".") {
      state = Done;
      continue;
    }
    if (line.starts_with("#") || line.starts_with("@")) {
      bool states = line.front() == '#';
      unsigned step;
      if (line.drop_front().getAsInteger(10, step))
        return fail("expected a step after '" + line.take_front(1) + "'");
      // The number of frames so far is also the number the next new frame must carry, so steps can
      // be neither skipped nor repeated. After `#2` has opened frame 2, `@2` joins it; a second
      // `@2` is refused because 3 is now expected.
      unsigned expected = witness.frames.size();
      // A state part opens frame k; an input part completes it.
      if (states) {
        if (step != expected)
          return fail("state part #" + Twine(step) + " out of order");
        witness.frames.emplace_back();
      } else if (frame && inStates && frameStep == step) {
        // The input part of the frame that the state part opened.
      } else {
        if (step != expected)
          return fail("input part @" + Twine(step) + " out of order");
        witness.frames.emplace_back();
      }
      // Taken again after each header, because `emplace_back` may move the frames and leave an
      // older pointer dangling.
      frame = &witness.frames.back();
      frameStep = step;
      inStates = states;
      continue;
    }
    if (!frame)
      return fail("an assignment outside a frame");
    SmallVector<StringRef> words;
    line.split(words, ' ', -1, false);
    unsigned position;
    // An index adds one word to both limits: a bit-vector line has two or three words, an array
    // element three or four, depending on whether the symbol is there.
    bool element = words.size() > 1 && words[1].starts_with("[");
    if (words.size() < 2u + element || words.size() > 3u + element ||
        words[0].getAsInteger(10, position))
      return fail("expected 'POSITION [INDEX] VALUE [SYMBOL]'");
    const std::vector<unsigned> &nodes = inStates ? model.states : model.inputs;
    StringRef what = inStates ? "state " : "input ";
    if (position >= nodes.size())
      return fail("there is no " + what + Twine(position));
    const Node &node = model.nodes[nodes[position]];
    if (element != node.isArray())
      return fail(what + Twine(position) +
                  (element ? " is not an array: it takes no index"
                           : " is an array: expected '[INDEX] VALUE'"));
    // Checks the digits before building the `APInt`, whose constructor requires valid ones. The
    // count must match the width exactly, so `101` is refused for a 4-bit node, and so is an `x`.
    auto bits = [&](StringRef digits, unsigned width,
                    StringRef of) -> FailureOr<APInt> {
      if (digits.size() != width ||
          !llvm::all_of(digits, [](char c) { return c == '0' || c == '1'; })) {
        (void)fail("expected " + Twine(width) + " binary digits" + of +
                   ", found '" + digits + "'");
        return failure();
      }
      return APInt(width, digits, 2);
    };
    if (element) {
      StringRef index = words[1];
      if (!index.consume_front("[") || !index.consume_back("]"))
        return fail("expected '[INDEX]', found '" + words[1] + "'");
      FailureOr<APInt> at = bits(index, node.indexWidth, " of index");
      if (failed(at))
        return failure();
      FailureOr<APInt> value = bits(words[2], node.width, "");
      if (failed(value))
        return failure();
      auto &part = inStates ? frame->stateElements : frame->inputElements;
      part.push_back({position, *at, *value});
      continue;
    }
    FailureOr<APInt> value = bits(words[1], node.width, "");
    if (failed(value))
      return failure();
    auto &part = inStates ? frame->states : frame->inputs;
    part.push_back({position, *value});
  }
  if (state != Done)
    return fail("the witness does not end in '.'");
  return witness;
}

// Simulates the model from step 0 with the witness's values: each step sets the ports, evaluates
// all nodes, checks the constraints and then moves the states on. Positions must be in range, as
// `readWitness` ensures for a witness it has read.
LogicalResult btor2::replayWitness(const Model &model, const Witness &witness,
                                   std::string &error) {
  if (witness.frames.empty()) {
    error = "the witness has no frames";
    return failure();
  }
  using Element = Witness::Frame::Element;
  // A port's value from the witness: a bit-vector 0 where it gives none; an
  // array whose elements not given hold 0.
  auto freshValue = [&](const Node &node) {
    if (!node.isArray())
      return NodeValue{APInt::getZero(node.width), nullptr};
    auto array = std::make_shared<ArrayValue>();
    array->indexWidth = node.indexWidth;
    array->fill = APInt::getZero(node.width);
    return NodeValue{APInt(), std::move(array)};
  };
  auto setElements = [&](std::vector<NodeValue> &ports,
                         const std::vector<Element> &elements) {
    // Each port's array is copied once, before its first element is set.
    DenseMap<unsigned, std::shared_ptr<ArrayValue>> written;
    for (const Element &e : elements) {
      std::shared_ptr<ArrayValue> &array = written[e.position];
      if (!array) {
        // Array values are shared by pointer, for instance between a state and the node it was
        // loaded from. Writing into a private copy keeps the other holders unchanged.
        array = std::make_shared<ArrayValue>(*ports[e.position].array);
        ports[e.position].array = array;
      }
      array->set(e.index.getZExtValue(), e.value);
    }
  };
  // The value of every node at the current step, and of each state.
  std::vector<NodeValue> values(model.nodes.size());
  std::vector<NodeValue> states(model.states.size());
  DenseMap<unsigned, unsigned> statePosition, inputPosition;
  for (auto [i, index] : llvm::enumerate(model.states))
    statePosition[index] = i;
  for (auto [i, index] : llvm::enumerate(model.inputs))
    inputPosition[index] = i;
  for (auto [i, index] : llvm::enumerate(model.states)) {
    const Node &node = model.nodes[index];
    states[i] = freshValue(node);
    if (const std::optional<APInt> &initial = model.initialValues[i]) {
      // The cast is sound because `freshValue` has just created this array and nothing else holds
      // it. An array's initial value is a single word that fills every element.
      if (node.isArray())
        std::const_pointer_cast<ArrayValue>(states[i].array)->fill = *initial;
      else
        states[i].bits = *initial;
    }
  }
  // Negation applies to bit-vectors only; a negated reference yields a value without an array.
  auto ref = [&](Ref r) {
    if (!r.negated)
      return values[r.node];
    return NodeValue{~values[r.node].bits, nullptr};
  };
  unsigned last = witness.frames.size() - 1;
  for (auto [k, frame] : llvm::enumerate(witness.frames)) {
    std::vector<NodeValue> inputs;
    for (unsigned index : model.inputs)
      inputs.push_back(freshValue(model.nodes[index]));
    for (const auto &[position, value] : frame.inputs)
      inputs[position].bits = value;
    setElements(inputs, frame.inputElements);
    bool later = k > 0;
    // At step 0 an initial value pins a state; from step 1 on, only a next function does. A state
    // with an initial value but no next function is therefore free from step 1.
    auto isFree = [&](unsigned position) {
      return !model.nexts[position] &&
             (later || !model.initialValues[position]);
    };
    for (const auto &[position, value] : frame.states) {
      if (k == 0 && model.initialValues[position] &&
          *model.initialValues[position] != value) {
        error = "state " + std::to_string(position) +
                " differs from its initial value at step 0";
        return failure();
      }
      // Values given after step 0 for a state with a next function are ignored, since the state
      // already holds what the model computed.
      if (k == 0 || isFree(position))
        states[position].bits = value;
    }
    // A state free at this step starts afresh from the witness's elements.
    for (auto [position, index] : llvm::enumerate(model.states))
      if (k > 0 && isFree(position) && model.nodes[index].isArray())
        states[position] = freshValue(model.nodes[index]);
    std::vector<Element> given;
    for (const Element &e : frame.stateElements) {
      // Every element of an initialized array starts with the same word, so each given element is
      // compared with that one value.
      if (k == 0 && model.initialValues[e.position] &&
          *model.initialValues[e.position] != e.value) {
        error = "element " + toString(e.index, 10, false) + " of state " +
                std::to_string(e.position) +
                " differs from its initial value at step 0";
        return failure();
      }
      if (k == 0 || isFree(e.position))
        given.push_back(e);
    }
    setElements(states, given);
    // Evaluates in node order, which relies on operands standing before their users; otherwise an
    // operand would still hold the previous step's value.
    for (auto [index, node] : llvm::enumerate(model.nodes)) {
      switch (node.kind) {
      case Kind::Input:
        values[index] = inputs[inputPosition[index]];
        break;
      case Kind::State:
        values[index] = states[statePosition[index]];
        break;
      // These kinds get no value of their own. The constraints, bad properties and next functions
      // are read below through their arguments.
      case Kind::Init:
      case Kind::Next:
      case Kind::Output:
      case Kind::Bad:
      case Kind::Constraint:
        break;
      default: {
        SmallVector<NodeValue, 3> args;
        for (Ref r : node.args)
          args.push_back(ref(r));
        values[index] = evaluateValue(node, args);
        break;
      }
      }
    }
    auto holds = [&](Ref r) { return ref(r).bits.getBoolValue(); };
    // Constraints are checked before the exit at the last step, so they must hold there too.
    for (unsigned index : model.constraints)
      if (!holds(model.nodes[index].args[0])) {
        error = "constraint " + std::to_string(model.nodes[index].id) +
                " does not hold at step " + std::to_string(k);
        return failure();
      }
    // Bad properties are tested at the last step only, and all those listed must be true together.
    // The loop ends here because no later step needs the next states.
    if (k == last) {
      for (unsigned bad : witness.bads)
        if (!holds(model.nodes[model.bads[bad]].args[0])) {
          error = "bad property " + std::to_string(bad) +
                  " is not true at step " + std::to_string(k);
          return failure();
        }
      break;
    }
    // Reads from `values`, which still describe the current step, so all states change at once:
    // two registers that swap 1 and 0 end up as 0 and 1 whatever their order. A state without a
    // next function is left as it is.
    for (auto [i, next] : llvm::enumerate(model.nexts))
      if (next)
        states[i] = ref(model.nodes[*next].args[1]);
  }
  return success();
}
