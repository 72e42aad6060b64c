// Flank extraction: the clean lower-case bases on both sides of the SNP.
#pragma once

#include "design/core/records.h"
#include "design/core/stage_result.h"

#include <string_view>

namespace zelnor {

// Takes at most maxfragsize bases on each side of the SNP (fewer where the text holds
// fewer). Gives messages::addMoreNucleotides when the left side is shorter than
// minfragsize, or the right side shorter than minpl or minfragsize. Each walk stops as
// soon as it has its bases, so only the text near the SNP is visited. A maxfragsize of
// zero or below gives lengths of zero (never negative), so each flank always holds
// exactly its length in bases.
StageResult<SnpFlanks> FlankExtraction(std::string_view source, const SequenceScan& scan,
                                       const DesignParameters& parameters);

} // namespace zelnor
