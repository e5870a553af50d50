#ifndef ORVANE_VERIF_OPS_TD
#define ORVANE_VERIF_OPS_TD

include "verif/VerifDialect.td"
include "verif/VerifTypes.td"
include "verif/VerifAssertionOps.td"

#endif // ORVANE_VERIF_OPS_TD
