#ifndef ORVANE_VERIF_OPS_TD
#define ORVANE_VERIF_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"
include "verif/VerifInterfaces.td"
include "verif/VerifAssertionOps.td"
include "verif/VerifProblemOps.td"
include "verif/VerifFormalOps.td"
include "verif/VerifContractOps.td"
include "verif/VerifMiscOps.td"

#endif // ORVANE_VERIF_OPS_TD
