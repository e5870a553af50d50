//===- ContractOps.cpp - Contracts and their statements -------------------===//
//
// verif.contract, verif.require and verif.ensure are wholly generated from
// their definitions: the type rule, the parent checks, the textual forms and
// the RequireLike implementation need no hand-written code.
//
//===----------------------------------------------------------------------===//
#include "verif/VerifOps.h"
