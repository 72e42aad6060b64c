// What a caller may ask of a design run beyond the parameter boxes.
#pragma once

#include <cstddef>
#include <vector>

namespace zelnor {

struct DesignOptions {
    // Letter positions of the record (1-based, as in Design) that no primer may cover:
    // known variants near the SNP. Every candidate primer, inner or outer, whose interval
    // holds one of them is left out before the search. The SNP's own position is ignored
    // (every inner primer ends or starts on it). Any order; duplicates allowed.
    std::vector<std::size_t> avoidPositions;
    bool operator==(const DesignOptions&) const = default;
};

} // namespace zelnor
