// What exactly was refused, as one plain line (no line end): the detail that follows the
// fixed warning text on the command line and in the TSV and JSON outputs.
#pragma once

#include "design/core/refusal.h"

#include <string>

namespace zelnor {

// "character '#' at position 12 is not a base, a two-base IUPAC code or a skipped
// character"; "IUPAC codes at positions 301 and 450: one SNP per sequence"; "maxfragsize
// '300' is below minfragsize (500); allowed 1 to 32767"; "the right flank has 50 bases,
// at least 70 are needed". Empty for RefusalKind::None.
std::string refusalDetailText(RefusalKind kind, const RefusalDetail& detail);

// A refusal kind's short name for data outputs: "invalid_sequence", "no_snp",
// "more_than_one_snp", "invalid_range", "flanks_too_short" ("" for None).
std::string refusalKindName(RefusalKind kind);

} // namespace zelnor
