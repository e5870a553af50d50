#ifndef ORVANE_VERIF_DIALECT_TD
#define ORVANE_VERIF_DIALECT_TD

include "support/GenericBuilders.td"

def Verif_Dialect : Dialect {
  let name = "verif";
  let cppNamespace = "::orvane::verif";
  let summary = "Hardware verification: assertions, problems, harnesses";
  let description = [{
    Operations that state what a hardware design must do: immediate and
    clocked assertions, assumptions and cover points, bounded model checking,
    equivalence and refinement problems, simulation and formal test
    harnesses, contracts, reset tracking and formatted printing.

    The pieces fit in layers. Statements (`verif.assert`, `verif.assume`,
    `verif.cover` and their clocked forms) take an `i1` or an `ltl`
    sequence or property and stand in a design: an `hw.module`, a function,
    or the body of a problem. Problems wrap a design in what a checker needs:
    `verif.bmc` gives a circuit, an initial state and a step function for a
    bounded number of steps, with `!seq.clock` clocks in the state;
    `verif.lec` and `verif.refines` relate two circuits; `verif.formal` is a
    test whose inputs are `verif.symbolic_value`s; `verif.simulation` is a
    harness driven by a clock. Their regions end in `verif.yield`.
    `verif.contract` groups `verif.require` and `verif.ensure` around the
    values they constrain. The dialect states problems; running them is a
    checker's job.
  }];
  // Loaded in this order; one that is itself loading is skipped.
  let dependentDialects = [
    "::orvane::hw::HWDialect",
    "::orvane::ltl::LTLDialect",
    "::orvane::seq::SeqDialect"
  ];
  let hasConstantMaterializer = 1;
}

class Verif_Op<string mnemonic, list<Trait> traits = []> :
    Orvane_Op<Verif_Dialect, mnemonic, traits>;

#endif // ORVANE_VERIF_DIALECT_TD
