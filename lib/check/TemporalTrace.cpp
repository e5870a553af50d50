//===- TemporalTrace.cpp - Temporal properties on finite traces -----------===//
//
// Straight from the definitions. A sequence's matches from a start cycle are
// the set of their end cycles. Cycles past the last known one may take any
// value; sequences only ever ask for booleans to be 1, so "a match is still
// possible" is "a match exists when every unknown boolean is 1". A sequence
// as a property has therefore failed by cycle j when it has no match at all
// with the values known up to j and 1 afterwards.
//
//===----------------------------------------------------------------------===//
#include "check/TemporalTrace.h"

#include "ltl/LTLOps.h"

#include "llvm/ADT/DenseMap.h"
#include "llvm/ADT/STLExtras.h"

#include <algorithm>
#include <map>
#include <set>

using namespace mlir;
using namespace orvane;
using namespace orvane::check;

namespace {
using Ends = std::set<unsigned>;

// The matches of sequences with the trace known up to `known`, every boolean
// 1 after it.
class Matcher {
public:
  Matcher(BooleanTrace trace, unsigned known) : trace(trace), known(known) {}

  const Ends &ends(Value sequence, unsigned start) {
    auto key = std::make_pair(sequence.getAsOpaquePointer(), start);
    if (auto it = memo.find(key); it != memo.end())
      return it->second;
    Ends result = compute(sequence, start);
    return memo[key] = std::move(result);
  }

private:
  Ends compute(Value sequence, unsigned start) {
    Operation *def = sequence.getDefiningOp();
    if (auto clock = dyn_cast_or_null<ltl::ClockOp>(def))
      return ends(clock.getInput(), start);
    if (auto delay = dyn_cast_or_null<ltl::DelayOp>(def)) {
      Ends result;
      uint64_t last = delay.getDelay() + delay.getLength().value_or(0);
      for (uint64_t e = delay.getDelay(); e <= last; ++e) {
        const Ends &inner = ends(delay.getInput(), start + e);
        result.insert(inner.begin(), inner.end());
      }
      return result;
    }
    if (auto concat = dyn_cast_or_null<ltl::ConcatOp>(def)) {
      Ends current = ends(concat.getInputs().front(), start);
      for (Value next : concat.getInputs().drop_front())
        current = follow(current, next);
      return current;
    }
    if (auto repeat = dyn_cast_or_null<ltl::RepeatOp>(def)) {
      uint64_t least = repeat.getCount();
      uint64_t most = least + repeat.getMore().value_or(0);
      Ends current = ends(repeat.getInput(), start), result;
      for (uint64_t n = 1; n <= most && !current.empty(); ++n) {
        if (n >= least)
          result.insert(current.begin(), current.end());
        if (n < most)
          current = follow(current, repeat.getInput());
      }
      return result;
    }
    if (auto orOp = dyn_cast_or_null<ltl::OrOp>(def)) {
      Ends result;
      for (Value input : orOp.getInputs()) {
        const Ends &inner = ends(input, start);
        result.insert(inner.begin(), inner.end());
      }
      return result;
    }
    if (auto andOp = dyn_cast_or_null<ltl::AndOp>(def)) {
      // An end of one input counts once every other input has matched by
      // then.
      SmallVector<const Ends *> inputs;
      for (Value input : andOp.getInputs())
        inputs.push_back(&ends(input, start));
      unsigned latestFirst = start;
      for (const Ends *inner : inputs) {
        if (inner->empty())
          return {};
        latestFirst = std::max(latestFirst, *inner->begin());
      }
      Ends result;
      for (const Ends *inner : inputs)
        result.insert(inner->lower_bound(latestFirst), inner->end());
      return result;
    }
    // A boolean: true for the one cycle.
    if (start > known || trace(sequence, start))
      return {start};
    return {};
  }

  // Ends of `next` started the cycle after each of `from`.
  Ends follow(const Ends &from, Value next) {
    Ends result;
    for (unsigned end : from) {
      const Ends &inner = ends(next, end + 1);
      result.insert(inner.begin(), inner.end());
    }
    return result;
  }

  BooleanTrace trace;
  unsigned known;
  // Node-based, so that the references `ends` gives stay valid while more
  // matches are computed (an `and` holds those of all its inputs).
  std::map<std::pair<void *, unsigned>, Ends> memo;
};

class Judge {
public:
  Judge(BooleanTrace trace, unsigned length)
      : trace(trace), length(length), actual(trace, length - 1) {}

  static bool isSequence(Value value) {
    return !isa<ltl::PropertyType>(value.getType());
  }

  // The matches of `sequence` from `start` that end within the trace.
  std::vector<unsigned> actualEnds(Value sequence, unsigned start) {
    std::vector<unsigned> result;
    for (unsigned end : actual.ends(sequence, start))
      if (end < length)
        result.push_back(end);
    return result;
  }

  // The cycle at which `property` from `start` has failed, if it has within
  // the trace.
  std::optional<unsigned> failure(Value property, unsigned start) {
    if (start >= length)
      return std::nullopt;
    Operation *def = property.getDefiningOp();
    if (auto clock = dyn_cast_or_null<ltl::ClockOp>(def))
      return failure(clock.getInput(), start);
    if (isSequence(property))
      return sequenceFailure(property, start);
    if (auto constant = dyn_cast_or_null<ltl::BooleanConstantOp>(def))
      return constant.getValue() ? std::nullopt : std::optional(start);
    if (auto implication = dyn_cast_or_null<ltl::ImplicationOp>(def)) {
      std::optional<unsigned> earliest;
      for (unsigned end : actualEnds(implication.getAntecedent(), start))
        earliest = least(earliest, failure(implication.getConsequent(), end));
      return earliest;
    }
    if (auto notOp = dyn_cast_or_null<ltl::NotOp>(def)) {
      std::vector<unsigned> ends = actualEnds(notOp.getInput(), start);
      if (ends.empty())
        return std::nullopt;
      return ends.front();
    }
    if (auto andOp = dyn_cast_or_null<ltl::AndOp>(def)) {
      std::optional<unsigned> earliest;
      for (Value input : andOp.getInputs())
        earliest = least(earliest, failure(input, start));
      return earliest;
    }
    if (auto orOp = dyn_cast_or_null<ltl::OrOp>(def)) {
      unsigned latest = start;
      for (Value input : orOp.getInputs()) {
        std::optional<unsigned> failed = failure(input, start);
        if (!failed)
          return std::nullopt;
        latest = std::max(latest, *failed);
      }
      return latest;
    }
    // `ltl.eventually`: nothing a finite trace shows violates it.
    return std::nullopt;
  }

private:
  static std::optional<unsigned> least(std::optional<unsigned> a,
                                       std::optional<unsigned> b) {
    if (!a || !b)
      return a ? a : b;
    return std::min(*a, *b);
  }

  // A sequence as a property fails at the first cycle from which no match
  // remains possible; a match that has ended saves it for good.
  std::optional<unsigned> sequenceFailure(Value sequence, unsigned start) {
    for (unsigned j = start; j < length; ++j) {
      Matcher known(trace, j);
      const Ends &ends = known.ends(sequence, start);
      if (ends.empty())
        return j;
      if (*ends.begin() <= j)
        return std::nullopt;
    }
    return std::nullopt;
  }

  BooleanTrace trace;
  unsigned length;
  Matcher actual;
};
} // namespace

static bool enabled(Value enable, unsigned cycle, BooleanTrace trace) {
  return !enable || trace(enable, cycle);
}

std::optional<unsigned> check::firstFailure(Value property, Value enable,
                                            unsigned length,
                                            BooleanTrace trace) {
  if (length == 0)
    return std::nullopt;
  Judge judge(trace, length);
  std::optional<unsigned> earliest;
  for (unsigned start = 0; start < length; ++start) {
    if (!enabled(enable, start, trace))
      continue;
    std::optional<unsigned> failed = judge.failure(property, start);
    if (failed && (!earliest || *failed < *earliest))
      earliest = failed;
  }
  return earliest;
}

std::optional<unsigned> check::firstMatch(Value sequence, Value enable,
                                          unsigned length, BooleanTrace trace) {
  if (length == 0)
    return std::nullopt;
  Judge judge(trace, length);
  std::optional<unsigned> earliest;
  for (unsigned start = 0; start < length; ++start) {
    if (!enabled(enable, start, trace))
      continue;
    std::vector<unsigned> ends = judge.actualEnds(sequence, start);
    if (!ends.empty() && (!earliest || ends.front() < *earliest))
      earliest = ends.front();
  }
  return earliest;
}
