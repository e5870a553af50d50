#ifndef ORVANE_LTL_OPS_TD
#define ORVANE_LTL_OPS_TD

include "ltl/LTLTypes.td"
include "mlir/IR/EnumAttr.td"
include "mlir/Interfaces/InferTypeOpInterface.td"
include "mlir/Interfaces/SideEffectInterfaces.td"

def LTL_ClockEdge : I32EnumAttr<"ClockEdge", "clock edge", [
    I32EnumAttrCase<"Pos", 0, "posedge">,
    I32EnumAttrCase<"Neg", 1, "negedge">,
    I32EnumAttrCase<"Both", 2, "edge">]> {
  let cppNamespace = "::orvane::ltl";
}

class LTL_Op<string mnemonic, list<Trait> traits = []> :
    Orvane_Op<LTL_Dialect, mnemonic, traits>;

def LTL_ClockOp : LTL_Op<"clock",
    [Pure, DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let summary = "attaches a clock to a sequence or property";
  let description = [{
    Samples the input on the given edge (`posedge`, `negedge` or `edge`)
    of an `i1` clock. A clocked property is a property; a clocked boolean or
    sequence is a sequence. An assertion on the result canonicalizes into
    the clocked assertion of `verif`.

    ```mlir
    func.func @f(%b: i1, %clk: i1) {
      %c = ltl.clock %b, posedge %clk : i1
      verif.assert %c : !ltl.sequence
      return
    }
    ```
  }];
  let arguments = (ins LTL_Clockable:$input, LTL_ClockEdge:$edge, I1:$clock);
  let results = (outs AnyTypeOf<[LTL_SequenceType, LTL_PropertyType]>:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$input `,` $edge $clock attr-dict `:` type($input)";
}

def LTL_BooleanConstantOp : LTL_Op<"boolean_constant", [ConstantLike, Pure]> {
  let summary = "a constant property";
  let description = [{
    A property that always holds (`true`) or never does (`false`).

    ```mlir
    func.func @f() {
      %t = ltl.boolean_constant true
      verif.assert %t : !ltl.property
      return
    }
    ```
  }];
  let arguments = (ins BoolAttr:$value);
  let results = (outs LTL_PropertyType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$value attr-dict";
  let hasFolder = 1;
}

//===----------------------------------------------------------------------===//
// Sequence operations
//===----------------------------------------------------------------------===//

// A delay or a repetition count: how many cycles or matches, never negative.
def LTL_CountAttr : ConfinedAttr<I64Attr, [IntNonNegative]>;

//===----------------------------------------------------------------------===//
// DelayOp
//===----------------------------------------------------------------------===//

def LTL_DelayOp : LTL_Op<"delay", [Pure]> {
  let summary = "a sequence that starts some cycles later";
  let description = [{
    `ltl.delay %s, D` matches from cycle i to cycle j when `%s` matches from
    cycle i+D to j: the SystemVerilog `##D s`. With a length L,
    `ltl.delay %s, D, L` lets the wait be any of D to D+L cycles
    (`##[D:D+L] s`). Both numbers are non-negative; a delay of zero without
    a length is its input.

    ```mlir
    func.func @f(%req: i1, %gnt: i1) {
      // A grant within one to three cycles of a request.
      %window = ltl.delay %gnt, 1, 2 : i1
      %p = ltl.implication %req, %window : i1, !ltl.sequence
      verif.assert %p : !ltl.property
      return
    }
    ```
  }];
  let arguments = (ins LTL_Sequenceable:$input, LTL_CountAttr:$delay,
                       OptionalAttr<LTL_CountAttr>:$length);
  let results = (outs LTL_SequenceType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = [{
    $input `,` $delay (`,` $length^)? attr-dict `:` type($input)
  }];
  let hasFolder = 1;
}

//===----------------------------------------------------------------------===//
// ConcatOp
//===----------------------------------------------------------------------===//

def LTL_ConcatOp : LTL_Op<"concat", [Pure]> {
  let summary = "sequences one after the other";
  let description = [{
    `ltl.concat %a, %b, ...` matches from cycle i to cycle j when `%a`
    matches from i to some k and the rest match, in order, from k+1 to j:
    each input starts the cycle after the previous one ends
    (`a ##1 b`). A single input is the sequence itself.

    ```mlir
    func.func @f(%a: i1, %b: i1, %c: i1) {
      // a, then b one cycle later, then c one cycle after that.
      %s = ltl.concat %a, %b, %c : i1, i1, i1
      verif.cover %s : !ltl.sequence
      return
    }
    ```
  }];
  let arguments = (ins Variadic<LTL_Sequenceable>:$inputs);
  let results = (outs LTL_SequenceType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$inputs attr-dict `:` type($inputs)";
  let hasFolder = 1;
  let hasVerifier = 1;
}

//===----------------------------------------------------------------------===//
// RepeatOp
//===----------------------------------------------------------------------===//

def LTL_RepeatOp : LTL_Op<"repeat", [Pure]> {
  let summary = "back-to-back matches of a sequence";
  let description = [{
    `ltl.repeat %s, N` matches N matches of `%s` back to back, each starting
    the cycle after the previous one ends (`s[*N]`); with a count M,
    `ltl.repeat %s, N, M` matches N to N+M of them (`s[*N:N+M]`). N is at
    least 1 and M is non-negative; a single repetition is the input.

    ```mlir
    func.func @f(%busy: i1, %done: i1) {
      // Two to four busy cycles, then done.
      %b = ltl.repeat %busy, 2, 2 : i1
      %s = ltl.concat %b, %done : !ltl.sequence, i1
      verif.cover %s : !ltl.sequence
      return
    }
    ```
  }];
  let arguments = (ins LTL_Sequenceable:$input,
                       ConfinedAttr<I64Attr, [IntPositive]>:$count,
                       OptionalAttr<LTL_CountAttr>:$more);
  let results = (outs LTL_SequenceType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = [{
    $input `,` $count (`,` $more^)? attr-dict `:` type($input)
  }];
  let hasFolder = 1;
}

//===----------------------------------------------------------------------===//
// Operations on sequences or properties
//===----------------------------------------------------------------------===//

// `ltl.and` and `ltl.or`: a sequence when every input is one (an `i1` being
// a sequence of one cycle), otherwise a property.
class LTL_VariadicLogicOp<string mnemonic> : LTL_Op<mnemonic,
    [Pure, Commutative, DeclareOpInterfaceMethods<InferTypeOpInterface>]> {
  let arguments = (ins Variadic<LTL_Clockable>:$inputs);
  let results = (outs AnyTypeOf<[LTL_SequenceType, LTL_PropertyType]>:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$inputs attr-dict `:` type($inputs)";
  let hasFolder = 1;
  let hasVerifier = 1;
}

//===----------------------------------------------------------------------===//
// AndOp
//===----------------------------------------------------------------------===//

def LTL_AndOp : LTL_VariadicLogicOp<"and"> {
  let summary = "both sequences, or both properties";
  let description = [{
    Of sequences, a sequence that matches from cycle i to cycle j when one
    input matches from i to j and every other matches from i to some cycle
    no later than j (the SystemVerilog `and` of sequences). Of properties,
    or of a mix, a property that fails as soon as one input fails.

    ```mlir
    func.func @f(%a: i1, %b: i1, %p: !ltl.property) {
      %ab = ltl.delay %b, 2 : i1
      // A sequence: a now and b two cycles on, ending when both have.
      %s = ltl.and %a, %ab : i1, !ltl.sequence
      // A property: both of its inputs hold.
      %q = ltl.and %s, %p : !ltl.sequence, !ltl.property
      verif.assert %q : !ltl.property
      return
    }
    ```
  }];
}

//===----------------------------------------------------------------------===//
// OrOp
//===----------------------------------------------------------------------===//

def LTL_OrOp : LTL_VariadicLogicOp<"or"> {
  let summary = "either sequence, or either property";
  let description = [{
    Of sequences, a sequence that matches wherever one of its inputs does.
    Of properties, or of a mix, a property that fails only once every input
    has failed.

    ```mlir
    func.func @f(%a: i1, %b: i1) {
      %late = ltl.delay %b, 1 : i1
      // a now, or b in the next cycle.
      %s = ltl.or %a, %late : i1, !ltl.sequence
      verif.assert %s : !ltl.sequence
      return
    }
    ```
  }];
}

//===----------------------------------------------------------------------===//
// NotOp
//===----------------------------------------------------------------------===//

def LTL_NotOp : LTL_Op<"not", [Pure]> {
  let summary = "a property that fails where a sequence matches";
  let description = [{
    `ltl.not %s` fails at the first cycle where a match of `%s` ends. The
    input may be a sequence or a property.

    ```mlir
    func.func @f(%a: i1, %b: i1) {
      // Never a followed by b in the next cycle.
      %s = ltl.concat %a, %b : i1, i1
      %p = ltl.not %s : !ltl.sequence
      verif.assert %p : !ltl.property
      return
    }
    ```
  }];
  let arguments = (ins LTL_Clockable:$input);
  let results = (outs LTL_PropertyType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$input attr-dict `:` type($input)";
}

//===----------------------------------------------------------------------===//
// ImplicationOp
//===----------------------------------------------------------------------===//

def LTL_ImplicationOp : LTL_Op<"implication", [Pure]> {
  let summary = "a property that must hold where a sequence matches";
  let description = [{
    `ltl.implication %s, %p` (the SystemVerilog `s |-> p`): wherever a match
    of the antecedent `%s` ends, the consequent `%p`, a sequence or a
    property, must hold from that same cycle on. It fails when the
    consequent fails after some match of the antecedent.

    ```mlir
    func.func @f(%req: i1, %ack: i1) {
      // Every request is acknowledged in the next cycle.
      %next = ltl.delay %ack, 1 : i1
      %p = ltl.implication %req, %next : i1, !ltl.sequence
      verif.assert %p : !ltl.property
      return
    }
    ```
  }];
  let arguments = (ins LTL_Sequenceable:$antecedent,
                       LTL_Clockable:$consequent);
  let results = (outs LTL_PropertyType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = [{
    $antecedent `,` $consequent attr-dict `:` type($antecedent) `,`
    type($consequent)
  }];
}

//===----------------------------------------------------------------------===//
// EventuallyOp
//===----------------------------------------------------------------------===//

def LTL_EventuallyOp : LTL_Op<"eventually", [Pure]> {
  let summary = "a property that holds at some later cycle";
  let description = [{
    `ltl.eventually %p` holds when `%p` holds from some cycle on, now or
    later. It is a liveness property: no finite run shows it violated.

    ```mlir
    func.func @f(%done: i1) {
      %p = ltl.eventually %done : i1
      verif.assert %p : !ltl.property
      return
    }
    ```
  }];
  let arguments = (ins LTL_Clockable:$input);
  let results = (outs LTL_PropertyType:$result);
  let inferredGenericBuilder = 1;
  let assemblyFormat = "$input attr-dict `:` type($input)";
}

#endif // ORVANE_LTL_OPS_TD
