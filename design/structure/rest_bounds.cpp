#include "design/structure/rest_bounds.h"

#include <algorithm>
#include <cstddef>

namespace zelnor::structure_internal {

namespace {

// The two modes of a rest bound (anywhere, at a's 3' end) as one vector of two doubles,
// which the compiler keeps in one register and adds and compares at once.
using ModePair = double __attribute__((vector_size(2 * sizeof(double))));

inline ModePair both(double value) {
    return ModePair{value, value};
}

// std::min lane by lane (b where b < a, else a).
inline ModePair lower(ModePair a, ModePair b) {
    return b < a ? b : a;
}

template <int Modes>
RestBounds restBoundsOf(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& bRev,
                        const RestTerms& terms, const FreeEnergies& free) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(bRev.size());
    const double* const penalties = free.atPenalty;

    // Per cell, for both modes side by side (anywhere, at a's 3' end; ModePair): the rest
    // bound, and the lowest of rest plus the closing term a pair takes from a long loop
    // before it (its terminal mismatch for an internal loop; its A.T penalty for a bulge,
    // along the row and along the column), with restLengthStep per step away. Four rows
    // and columns of inf beyond the table spare the bounds checks.
    struct Work {
        ModePair rest;
        ModePair internalReach;
        ModePair bulgeRow;
        ModePair bulgeColumn;
        // The most stable rest of a plain helix through the pair: stacks to its last
        // pair, the closing end and the initiation (anywhere, at a's 3' end).
        ModePair helix;
    };
    constexpr ModePair none = {inf, inf};
    constexpr Work beyond{none, none, none, none, none};
    const int width = m + 4;
    // A row reads only the four below it, so five rows of work cells serve the whole
    // table, row i in place i % 5 (small enough to stay in the first-level cache). One
    // block for them and the two strands below. Every cell of the table is written before
    // it is read; only the margins are set here: the four rows beyond the table, which
    // fill every place to start with, and the four columns beyond it, which no row
    // overwrites.
    constexpr int workRows = 5;
    const std::size_t workCells =
        static_cast<std::size_t>(workRows) * static_cast<std::size_t>(width);
    // After the strands, the columns of each base (aligned for int).
    const std::size_t columnsAt =
        (workCells * sizeof(Work) + static_cast<std::size_t>(n + m) + 8 + alignof(int) - 1) /
        alignof(int) * alignof(int);
    const std::unique_ptr<std::byte[]> memory(
        new std::byte[columnsAt + (static_cast<std::size_t>(m) + 1) * sizeof(int)]);
    Work* const work = reinterpret_cast<Work*>(memory.get());
    auto at = [work, width](int i, int k) -> Work& {
        return work[static_cast<std::size_t>(i % workRows) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(k)];
    };
    for (int i = n; i < n + workRows; ++i) {
        for (int k = 0; k < width; ++k) {
            at(i, k) = beyond;
        }
    }
    RestBounds bounds;
    const std::size_t cellCount = static_cast<std::size_t>(n) * static_cast<std::size_t>(m);
    bounds.anywhere.reset(new double[cellCount]);
    if (Modes == 2) {
        bounds.atFirstEnd.reset(new double[cellCount]);
    }
    // Bases with a strand end (4) beyond either end.
    std::uint8_t* const x = reinterpret_cast<std::uint8_t*>(work + workCells);
    std::uint8_t* const y = x + n + 4;
    std::fill_n(x, n + 4, noBase);
    std::fill_n(y, m + 4, noBase);
    std::copy(a.begin(), a.end(), x + 1);
    std::copy(bRev.begin(), bRev.end(), y + 1);
    // x[i + 1] is a[i], x[0] the end before it.
    auto A = [x](int i) { return x[static_cast<std::size_t>(i + 1)]; };
    auto B = [y](int k) { return y[static_cast<std::size_t>(k + 1)]; };
    // The columns of each base of bRev, ascending, one base after the other:
    // columns[placeStart[base] .. placeStart[base + 1]).
    std::size_t placeStart[noBase + 2] = {};
    // (One place spare: every column is written at the next place, which moves on only
    // for the base's own, so the last base writes one past the places kept.)
    int* const columns = reinterpret_cast<int*>(memory.get() + columnsAt);
    {
        std::size_t place = 0;
        for (int base = 0; base <= noBase; ++base) {
            placeStart[base] = place;
            for (int k = 0; k < m; ++k) {
                columns[place] = k;
                place += B(k) == base ? 1 : 0;
            }
        }
        placeStart[noBase + 1] = place;
    }

    // A pair (i, k) forms only with b's base the partner of a's, and a target pair of a
    // step fixes its own partner, so every term of a step is fixed by the row's bases and
    // at most one base of b next to k: the terms come from tables of five per row,
    // indexed by that base (noBase included).
    double helicesAnywhere = inf;
    double helicesAtFirstEnd = inf;
    for (int i = n - 1; i >= 0; --i) {
        const int p = A(i);
        const int p0 = A(i - 1);
        const int p1 = A(i + 1);
        const int p2 = A(i + 2);
        const int p3 = A(i + 3);
        const int q = partnerOf(p);
        // By the base after k: closing end, 1 x 1 loop, internal loop; by the base before
        // it: opening end, the internal-loop mismatch on the pair's near side.
        const double* const close5 = terms.close[p][p1];
        const double* const mismatch5 = terms.mismatch[p][p1][p2];
        const double* const internal5 = terms.internal[p][p1];
        const double* const open5 = terms.open[p][p0];
        const double* const near5 = terms.near[p][p0];
        const double stack = free.stack[p][p1][q][partnerOf(p1)];
        const double bulgeDown = free.stack[p][p2][q][partnerOf(p2)] + free.bulgeOne;
        const double bulgeAlong = stack + free.bulgeOne;
        const double penalty = penalties[p];
        const double bulgeTwoDown = penalty + penalties[p3] + free.bulgeTwo;
        const double bulgeTwoAlong = penalty + penalties[p1] + free.bulgeTwo;
        // An internal loop reaches (i + 2, k + 2) or beyond with at least one unpaired
        // base on each side, two of its length; a bulge reaches (i + 1, k + 4) or
        // (i + 4, k + 1) and beyond, three.
        const double bulge = penalty + free.bulgeBase + 3.0 * restLengthStep;
        Work* const row = &at(i, 0);
        const Work* const row1 = &at(i + 1, 0);
        const Work* const row2 = &at(i + 2, 0);
        const Work* const row3 = &at(i + 3, 0);
        const Work* const row4 = &at(i + 4, 0);
        const std::size_t rowStart = static_cast<std::size_t>(i) * static_cast<std::size_t>(m);
        double* const anywhereOut = bounds.anywhere.get() + rowStart;
        double* const atFirstEndOut = Modes == 2 ? bounds.atFirstEnd.get() + rowStart : nullptr;
        const ModePair lengthStep = both(restLengthStep);
        // The pairs of the row first, from its list of columns (no branch on the bases,
        // which random strands would mispredict): they read only the rows below. Then the
        // reaches along the whole row, which run through every cell, without a branch.
        // (A row of a base that pairs with nothing has none.)
        const std::size_t listed = p == noBase ? 0 : static_cast<std::size_t>(q);
        const int* const first = columns + placeStart[listed];
        for (const int* slot = p == noBase ? first : columns + placeStart[listed + 1];
             slot != first;) {
            const int k = *--slot;
            Work& here = row[k];
            const int after = B(k + 1);
            const double closeG = close5[after];
            const ModePair start = {closeG, i == n - 1 ? closeG : inf};
            ModePair best = start;
            auto step = [&best](const Work& next, double g) {
                best = lower(best, both(g) + next.rest);
            };
            // The stack and the loops of one and two bases. A target that cannot pair
            // has a rest bound of inf (as have the margins beyond the table, and the
            // terms of a base that is not a, c, g, t), so every step is taken without
            // a test: the pairs of random strands are too irregular to branch on.
            step(row1[k + 1], stack);
            const ModePair helix = lower(start, both(stack) + row1[k + 1].helix);
            here.helix = helix;
            // The plain helices that open here.
            const double openG = open5[B(k - 1)];
            helicesAnywhere = std::min(helicesAnywhere, openG + helix[0]);
            helicesAtFirstEnd = std::min(helicesAtFirstEnd, openG + helix[1]);
            if (k == 0) {
                bounds.helices.fromFirstColumn =
                    std::min(bounds.helices.fromFirstColumn, openG + helix[0]);
            }
            step(row2[k + 1], bulgeDown);
            step(row1[k + 2], bulgeAlong);
            step(row2[k + 2], mismatch5[after]);
            step(row3[k + 1], bulgeTwoDown);
            step(row1[k + 3], bulgeTwoAlong);
            const ModePair internal = both(internal5[after]);
            const Work& inside = row2[k + 2];
            const Work& along = row1[k + 4];
            const Work& down = row4[k + 1];
            here.rest = lower(lower(best, internal + inside.internalReach),
                              both(bulge) + lower(along.bulgeRow, down.bulgeColumn));
        }
        for (int k = m - 1; k >= 0; --k) {
            Work& here = row[k];
            const Work& right = row[k + 1];
            const Work& below = row1[k];
            // A pair that cannot form (rest inf) only passes the reaches on; its place
            // still holds what a row five below left there.
            const bool pairs = p != noBase && B(k) == q;
            here.rest = pairs ? here.rest : none;
            here.helix = pairs ? here.helix : none;
            const ModePair near = both(pairs ? near5[B(k - 1)] : inf);
            const ModePair closing = both(pairs ? penalty : inf);
            here.internalReach = lower(
                here.rest + near, lower(right.internalReach, below.internalReach) + lengthStep);
            here.bulgeRow = lower(here.rest + closing, right.bulgeRow + lengthStep);
            here.bulgeColumn = lower(here.rest + closing, below.bulgeColumn + lengthStep);
            anywhereOut[k] = here.rest[0];
            if (Modes == 2) {
                atFirstEndOut[k] = here.rest[1];
            }
        }
    }
    bounds.helices.anywhere = helicesAnywhere;
    bounds.helices.atFirstEnd = helicesAtFirstEnd;
    return bounds;
}

} // namespace

RestBounds restBounds(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& bRev,
                      const RestTerms& terms, const FreeEnergies& free, bool atFirstEnd) {
    return atFirstEnd ? restBoundsOf<2>(a, bRev, terms, free)
                      : restBoundsOf<1>(a, bRev, terms, free);
}

} // namespace zelnor::structure_internal
