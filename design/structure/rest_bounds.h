// Lower bounds of what the rest of a structure can add beyond each pair of an alignment
// table (restBounds), which the bounded tables prune by. Internal to design/structure.
#pragma once

#include "design/structure/nn_terms.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zelnor::structure_internal {

// The free energies (cal/mol at the temperature, 1 M sums with the initiation) of the
// most stable plain helices, without loops, of the table of a with bRev: anywhere, with
// the last pair on a's 3'-terminal base, and with the first pair on b's. Structures the
// table can form, so its best structures of each kind are at least as stable; inf where
// there is none. (restBounds finds them.)
struct PlainHelices {
    double anywhere = inf;
    double atFirstEnd = inf;
    double fromFirstColumn = inf;
};

// Lower bounds of the rest of a structure beyond each pair (i, k) of the table of a with
// bRev (its later pairs, its closing end and the initiation; cal/mol at the temperature),
// for structures that may end anywhere and for those that end on a's 3'-terminal base.
// Exact for the closing end, a stack and the loops of one and two bases. A longer loop
// takes its own closing terms exactly (the terminal mismatch on each side of an internal
// loop, the A.T penalty of each pair of a bulge) and for its length the least any
// length can give, less restLengthStep per unpaired base, before the lowest bound of
// the pairs it can reach, each with restLengthStep per unpaired base more (so a far pair
// is reached at a cost that grows with the loop, as loop initiation does). Each bound
// is at most a step's term plus the bound where the step leads, so it holds along every
// path (it is consistent), as Pruning needs.
struct RestBounds {
    // Cell (i, k) at i * m + k (every one written by the pass); atFirstEnd only for both
    // modes.
    std::unique_ptr<double[]> anywhere;
    std::unique_ptr<double[]> atFirstEnd;
    PlainHelices helices; // of the same table, found on the way
};

// The rest bounds for structures anywhere, and with `atFirstEnd` also those for
// structures that end on a's 3'-terminal base (empty otherwise).
// `terms`: those of the model with the end terms of the table (restTerms).
RestBounds restBounds(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& bRev,
                      const RestTerms& terms, const FreeEnergies& free, bool atFirstEnd);

} // namespace zelnor::structure_internal
