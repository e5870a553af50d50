//===- Witness.cpp - The competition's witnesses of a failure -------------===//
//
// A witness names the violated bad properties and gives, step by step, the
// values of the inputs (and of the states that the model leaves free) that
// lead to them. Written from the checker's trace, read back, and replayed on
// the model by the operators' own evaluation, without any solver.
//
//===----------------------------------------------------------------------===//
#include "btor2/BTOR2.h"

#include "llvm/ADT/StringExtras.h"
#include "llvm/ADT/StringMap.h"
#include "llvm/Support/raw_ostream.h"

using namespace mlir;
using namespace orvane;
using namespace orvane::btor2;

// Turns a checker trace into a Witness, writes and reads its text form, and simulates it on the
// model. Bads, states and inputs are stored as positions in the model's lists, which in turn index
// model.nodes, so a witness means something only beside its own model. A frame's place in
// witness.frames is its step number. The reader therefore insists on consecutive steps from 0, and
// the replay expects the bad properties to be true in the last frame. Failures leave their reason
// in the caller's error string.
static std::string binary(const APInt &value) {
  SmallString<64> digits;
  value.toStringUnsigned(digits, 2);
  // toStringUnsigned drops leading zeros, but readWitness wants exactly as many digits as the node
  // is wide. An 8-bit 5 comes out as 101 and gets five zeros in front: 00000101.
  std::string padded(value.getBitWidth() - digits.size(), '0');
  return padded + digits.str().str();
}

// The lists in names must run parallel to those of the model: entry i of names.states,
// names.inputs or names.bads belongs to position i there. The result carries a single bad
// property, the violated one.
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
  witness.bads.push_back(bad - names.bads.begin());
  const check::Trace &trace = result.counterexample;
  // Maps a signal name to its column in each row of trace.values. Only inputs and registers enter,
  // so a signal of another kind with the same name cannot take the place; among equal names the
  // first stays.
  llvm::StringMap<unsigned> signal;
  for (auto [i, s] : llvm::enumerate(trace.signals))
    if (s.kind == check::SignalKind::Input ||
        s.kind == check::SignalKind::Register)
      signal.try_emplace(s.name, i);
  // Steps count from 0, so a violation at step 3 needs four frames, 0 to 3. The cap keeps value()
  // from indexing past the recorded rows.
  unsigned steps = std::min<size_t>(result.step + 1, trace.values.size());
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
    // A state with a next function is recorded at step 0 only, since the replay computes its later
    // values. One without appears in every frame.
    for (unsigned i = 0; i < model.states.size(); ++i) {
      if (k > 0 && model.nexts[i])
        continue;
      // A free state's value at step k+1 is what its register took from
      // the fresh input at k: the register's value, as at step 0.
      FailureOr<APInt> v = value(names.states[i], k);
      if (failed(v))
        return failure();
      frame.states.push_back({i, *v});
    }
    for (unsigned i = 0; i < model.inputs.size(); ++i) {
      FailureOr<APInt> v = value(names.inputs[i], k);
      if (failed(v))
        return failure();
      frame.inputs.push_back({i, *v});
    }
    witness.frames.push_back(std::move(frame));
  }
  return witness;
}

void btor2::writeWitness(llvm::raw_ostream &os, const Model &model,
                         const Witness &witness) {
  os << "sat\n";
  for (auto [i, bad] : llvm::enumerate(witness.bads))
    os << (i ? " b" : "b") << bad;
  os << "\n";
  auto assignment = [&](unsigned position, const APInt &value, const Node &node,
                        unsigned step) {
    os << position << " " << binary(value);
    if (!node.symbol.empty())
      os << " " << node.symbol << "@" << step;
    os << "\n";
  };
  for (auto [k, frame] : llvm::enumerate(witness.frames)) {
    // Part #0 is written even when it has no states, later state parts only when they hold
    // something. The input part follows for every frame, even an empty one, so that no step number
    // is skipped.
    if (k == 0 || !frame.states.empty()) {
      os << "#" << k << "\n";
      for (const auto &[position, value] : frame.states)
        assignment(position, value, model.nodes[model.states[position]], k);
    }
    os << "@" << k << "\n";
    for (const auto &[position, value] : frame.inputs)
      assignment(position, value, model.nodes[model.inputs[position]], k);
  }
  os << ".\n";
}

FailureOr<Witness> btor2::readWitness(StringRef text, const Model &model,
                                      std::string &error) {
  Witness witness;
  unsigned lineNo = 0;
  auto fail = [&](const Twine &message) {
    error = ("line " + Twine(lineNo) + ": " + message).str();
    return failure();
  };
  // Lines move the reader strictly forward: 'sat', one line of bad properties, the frames, then
  // '.'. Blank and ';' lines are dropped before the state is looked at, so they may stand
  // anywhere, even after the '.'.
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
      line.split(words, ' ', -1, false);
      for (StringRef word : words) {
        unsigned index;
        // getAsInteger returns true on failure, so index is read only after a successful parse.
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
      // The frame count is the next unused step. After #2 it is 3, so @2 is accepted only because
      // the open frame is still in its state part with step 2. A second @2 finds inStates false,
      // is compared with 3 and fails.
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
      // Taken anew after each header, because emplace_back may move the frames and leave an older
      // pointer dangling.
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
    // The optional symbol is for human readers; its text is neither compared nor stored.
    if (words.size() < 2 || words.size() > 3 ||
        words[0].getAsInteger(10, position))
      return fail("expected 'POSITION VALUE [SYMBOL]'");
    const std::vector<unsigned> &nodes = inStates ? model.states : model.inputs;
    if (position >= nodes.size())
      return fail("there is no " + Twine(inStates ? "state " : "input ") +
                  Twine(position));
    unsigned width = model.nodes[nodes[position]].width;
    StringRef digits = words[1];
    // Length and digits are checked before the APInt is built, as its string constructor requires
    // text that fits the width.
    if (digits.size() != width ||
        !llvm::all_of(digits, [](char c) { return c == '0' || c == '1'; }))
      return fail("expected " + Twine(width) + " binary digits, found '" +
                  digits + "'");
    auto &part = inStates ? frame->states : frame->inputs;
    // A repeated position is kept as a further entry; the replay applies entries in order, so a
    // later one overrides.
    part.push_back({position, APInt(width, digits, 2)});
  }
  if (state != Done)
    return fail("the witness does not end in '.'");
  return witness;
}

// Each step sets inputs and states, evaluates all nodes, checks the constraints, and then either
// checks the bad properties or advances the states. Positions and bad indices are used without a
// range check here, so they must already fit the model.
LogicalResult btor2::replayWitness(const Model &model, const Witness &witness,
                                   std::string &error) {
  if (witness.frames.empty()) {
    error = "the witness has no frames";
    return failure();
  }
  // The value of every node at the current step, and of each state.
  std::vector<APInt> values(model.nodes.size());
  std::vector<APInt> states(model.states.size());
  // Node index back to position, the reverse of model.states and model.inputs, for the evaluation
  // loop.
  DenseMap<unsigned, unsigned> statePosition, inputPosition;
  for (auto [i, index] : llvm::enumerate(model.states))
    statePosition[index] = i;
  for (auto [i, index] : llvm::enumerate(model.inputs))
    inputPosition[index] = i;
  // A state without an initial value starts at zero unless frame 0 assigns it.
  for (auto [i, index] : llvm::enumerate(model.states))
    states[i] = model.initialValues[i]
                    ? *model.initialValues[i]
                    : APInt::getZero(model.nodes[index].width);
  auto ref = [&](Ref r) {
    return r.negated ? ~values[r.node] : values[r.node];
  };
  unsigned last = witness.frames.size() - 1;
  for (auto [k, frame] : llvm::enumerate(witness.frames)) {
    // Rebuilt for each step: an input the frame omits is zero, not its previous value.
    std::vector<APInt> inputs;
    for (unsigned index : model.inputs)
      inputs.push_back(APInt::getZero(model.nodes[index].width));
    for (const auto &[position, value] : frame.inputs)
      inputs[position] = value;
    for (const auto &[position, value] : frame.states) {
      // With an initial value but no next function, a state is fixed at step 0 and free from step
      // 1 on. With a next function it is never free after step 0, and a value given for it there
      // is ignored.
      bool free =
          !model.nexts[position] && (k > 0 || !model.initialValues[position]);
      if (k == 0 && model.initialValues[position] &&
          *model.initialValues[position] != value) {
        error = "state " + std::to_string(position) +
                " differs from its initial value at step 0";
        return failure();
      }
      if (k == 0 || free)
        states[position] = value;
    }
    // Nodes are evaluated in list order, so a node's arguments must come before it; otherwise ref
    // would read the value of the previous step.
    for (auto [index, node] : llvm::enumerate(model.nodes)) {
      switch (node.kind) {
      case Kind::Input:
        values[index] = inputs[inputPosition[index]];
        break;
      case Kind::State:
        values[index] = states[statePosition[index]];
        break;
      // These nodes get no entry in values. The checks and the state update below read their
      // arguments instead.
      case Kind::Init:
      case Kind::Next:
      case Kind::Output:
      case Kind::Bad:
      case Kind::Constraint:
        break;
      default: {
        SmallVector<APInt, 3> args;
        for (Ref r : node.args)
          args.push_back(ref(r));
        values[index] = evaluate(node, args);
        break;
      }
      }
    }
    // Constraints must hold at every step, the last included, and are checked before the bad
    // properties.
    for (unsigned index : model.constraints)
      if (!ref(model.nodes[index].args[0]).getBoolValue()) {
        error = "constraint " + std::to_string(model.nodes[index].id) +
                " does not hold at step " + std::to_string(k);
        return failure();
      }
    if (k == last) {
      for (unsigned bad : witness.bads)
        if (!ref(model.nodes[model.bads[bad]].args[0]).getBoolValue()) {
          error = "bad property " + std::to_string(bad) +
                  " is not true at step " + std::to_string(k);
          return failure();
        }
      break;
    }
    // All next values read from values, which still holds the current step, so the states change
    // together: two registers that swap contents do so correctly. The next node's second argument
    // is the new value.
    for (auto [i, next] : llvm::enumerate(model.nexts))
      if (next)
        states[i] = ref(model.nodes[*next].args[1]);
  }
  return success();
}
