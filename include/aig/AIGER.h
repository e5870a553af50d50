//===- AIGER.h - Reading and writing AIGER files ----------------*- C++ -*-===//
//
// The AIGER format, ASCII (`aag`) and binary (`aig`), with the AIGER 1.9
// header fields `B C J F`: bad-state properties and invariant constraints
// are read; justice and fairness properties are refused, since the engines
// decide safety only. Latch initial values are 0, 1 or the latch itself
// (free). Without a bad section, the outputs are the bad literals, as in
// AIGER 1.0 files. Symbols and comments are skipped.
//
// Input is untrusted: every index and count is checked against the header
// and the data left, and an error is returned instead.
//
//===----------------------------------------------------------------------===//
#ifndef ORVANE_AIG_AIGER_H
#define ORVANE_AIG_AIGER_H

#include "aig/AIG.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane::aig {

/// Parses an AIGER file held in `data`; on failure `error` says why.
std::optional<AIG> readAiger(std::string_view data, std::string &error);

/// `aig` in AIGER 1.9, ASCII or binary, with its bad literals and
/// constraints in their sections and no outputs.
std::string writeAiger(const AIG &aig, bool binary);

} // namespace orvane::aig

#endif // ORVANE_AIG_AIGER_H
