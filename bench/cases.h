// The inputs the benchmarks and the comparison driver run on.
#pragma once

#include "design/core/records.h"
#include "design/core/workspace.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zelnor::bench {

// A reproducible source text: `flank` random bases, the SNP code R, `flank` more bases.
// The bases come straight from the 32-bit output of std::mt19937, so every platform
// produces the same text for a seed.
std::string randomSequence(int flank, std::uint32_t seed);

// The window's defaults.
ParameterTexts defaultCase();

// Every window opened wide and the primer-length span at its widest (18 to 38); with
// 1000-base flanks, minfragsize 735 leaves about 100000 products in each table.
ParameterTexts worstCase();

// The workspace as the set search receives it (every stage up to Tm matching), or nothing
// when a checking stage refuses the input.
std::optional<DesignWorkspace> productTables(const std::string& source, const ParameterTexts& texts,
                                             DesignParameters& parameters);

} // namespace zelnor::bench
