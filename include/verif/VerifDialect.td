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
