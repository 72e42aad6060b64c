#include "design/structure/dimer_table.h"

#include "design/structure/loop_term.h"

#include <algorithm>
#include <type_traits>

namespace zelnor::structure_internal {

namespace {

// out[k] = min(x[k], y[k]) for k < count; out shares no memory with x or y, so the loop
// runs a vector of values at a time.
void lowerOf(const double* __restrict x, const double* __restrict y, double* __restrict out,
             int count) {
    for (int k = 0; k < count; ++k) {
        out[k] = std::min(x[k], y[k]);
    }
}

} // namespace

DimerTable::DimerTable(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& bRev,
                       const Terms& terms, bool symmetric, const Pruning& pruning, Starts starts)
    : a_(a), b_(bRev), n_(static_cast<int>(a.size())), m_(static_cast<int>(bRev.size())),
      pruning_(pruning), starts_(starts), bound_(pruning.bound),
      lastRowBound_(pruning.lastRowBound), kelvin_(terms.salt.kelvin),
      endTable_(symmetric ? terms.symmetricEnds : terms.ends), bounds_(terms.bounds),
      initiationG_(nn::initiationDH - terms.salt.kelvin * nn::initiationDS) {
    // One block for every array of the table (all uninitialised to start with), in
    // the order of their alignment.
    const std::size_t n = static_cast<std::size_t>(n_);
    const std::size_t m = static_cast<std::size_t>(m_);
    const std::size_t cellCount = n * m;
    const std::size_t bytes = cellCount * sizeof(Cell) + (3 * cellCount + 2 * m) * sizeof(double) +
                              3 * n * sizeof(const double*) +
                              (3 * m + 1 + (noBase + 1) * (m + 1)) * sizeof(int);
    memory_.reset(new std::byte[bytes]);
    std::byte* next = memory_.get();
    auto take = [&next](auto*& array, std::size_t count) {
        array = reinterpret_cast<std::remove_reference_t<decltype(array)>>(next);
        next += count * sizeof(*array);
    };
    take(cells_, cellCount);
    take(g_, cellCount);
    take(prefixMin_, cellCount);
    take(cornerMin_, cellCount);
    take(noRow_, m);
    take(openCaps_, m);
    take(gRows_, n);
    take(prefixRows_, n);
    take(cornerRows_, n);
    take(columns_, m + 1);
    take(below_, (noBase + 1) * (m + 1));
    take(openColumns_, m);
    take(startCodes_, m);
    std::fill_n(noRow_, m, inf);
    for (int k = 0; k < m_; ++k) {
        startCodes_[k] = static_cast<int>(endIndex(b_[k], 0, k > 0 ? b_[k - 1] : noBase, 0));
    }
    // The columns of each base of b, ascending, one base after the other; a row pairs
    // with the columns of its base's partner. below_[base * (m + 1) + k]: the place in
    // columns_ of that base's first column at k or after (so the ones before it lie
    // below k); a base that pairs with nothing (noBase) has none, its places all those
    // past the last column kept. Without a branch on the bases, which random strands
    // would mispredict: each column is written at its base's next place, which moves on
    // for a, c, g and t only (a column of another letter goes to the spare place).
    int nextPlace[noBase + 1] = {};
    for (int k = 0; k < m_; ++k) {
        ++nextPlace[b_[k]];
    }
    int place = 0;
    for (int base = 0; base < noBase; ++base) {
        const int count = nextPlace[base];
        nextPlace[base] = place;
        place += count;
    }
    nextPlace[noBase] = place;
    int* const noneBelow = below_ + static_cast<std::size_t>(noBase) * (m + 1);
    for (int k = 0; k <= m_; ++k) {
        for (int base = 0; base < noBase; ++base) {
            below_[static_cast<std::size_t>(base) * (m + 1) + static_cast<std::size_t>(k)] =
                nextPlace[base];
        }
        noneBelow[k] = place;
        if (k < m_) {
            const int base = b_[k];
            columns_[static_cast<std::size_t>(nextPlace[base])] = k;
            nextPlace[base] += base != noBase ? 1 : 0;
        }
    }
    fill();
}

bool DimerTable::keepsNothingFromFirstColumn(const std::vector<std::uint8_t>& a,
                                             const std::vector<std::uint8_t>& bRev,
                                             const Terms& terms, bool symmetric,
                                             const Pruning& pruning) {
    // As fill() takes the first column while no row above keeps a structure: the bound
    // is still pruning.bound, and a cell there is only its start (no step leads to it).
    if (pruning.rest == nullptr || pruning.lastRowRest != nullptr || bRev.empty()) {
        return false;
    }
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(bRev.size());
    const double kelvin = terms.salt.kelvin;
    const double initiationG = nn::initiationDH - kelvin * nn::initiationDS;
    const EndTable& ends = symmetric ? terms.symmetricEnds : terms.ends;
    for (int i = 0; i < n; ++i) {
        if (!canPair(a[static_cast<std::size_t>(i)], bRev[0])) {
            continue;
        }
        const std::size_t at = static_cast<std::size_t>(i) * static_cast<std::size_t>(m);
        const double cap = pruning.bound + pruningMargin - pruning.rest[at];
        if (pruning.otherRest != nullptr &&
            pruning.otherRest[static_cast<std::size_t>(m - 1) * static_cast<std::size_t>(n) +
                              static_cast<std::size_t>(n - 1 - i)] -
                    initiationG >=
                cap) {
            continue;
        }
        const Step start = ends[endIndex(bRev[0], a[static_cast<std::size_t>(i)], noBase,
                                         i > 0 ? a[static_cast<std::size_t>(i - 1)] : noBase)];
        if (start.dH - kelvin * start.dS < cap) {
            return false;
        }
    }
    return true;
}

template <bool Rest, bool LastRow, bool Other>
int DimerTable::openCells(int i, int firstSlot, int endSlot) {
    // The pruning's terms of the row, read once (the stores below could otherwise alias
    // the bounds); the other table's bound of the pair (i, k) at (m-1-k, n-1-i).
    const double* const rest = Rest ? pruning_.rest + index(i, 0) : nullptr;
    const double* const lastRowRest = LastRow ? pruning_.lastRowRest + index(i, 0) : nullptr;
    const double* const otherRest =
        Other ? pruning_.otherRest + static_cast<std::size_t>(n_ - 1 - i) : nullptr;
    const double capBase = bound_ + pruningMargin;
    const double lastRowBase = lastRowBound_ + pruningMargin;
    const double initiationG = initiationG_;
    const std::size_t n = static_cast<std::size_t>(n_);
    const int lastColumn = m_ - 1;
    const int* const columns = columns_;
    int* const openColumns = openColumns_;
    double* const openCaps = openCaps_;
    int open = 0;
    for (int slot = firstSlot; slot < endSlot; ++slot) {
        const int k = columns[static_cast<std::size_t>(slot)];
        double cap = Rest ? capBase - rest[k] : inf;
        if (LastRow) {
            cap = std::max(cap, lastRowBase - lastRowRest[k]);
        }
        const bool leftEmpty =
            Other && otherRest[static_cast<std::size_t>(lastColumn - k) * n] - initiationG >= cap;
        openColumns[open] = k;
        openCaps[open] = cap;
        open += leftEmpty ? 0 : 1;
    }
    return open;
}

void DimerTable::fill() {
    for (int i = 0; i < n_; ++i) {
        // Where structures start on the first column only, a row with none kept above
        // it has nothing to extend: only its first column can hold one.
        const bool nothingAbove =
            i == 0 || cornerRows_[static_cast<std::size_t>(i - 1)][m_ - 1] == inf;
        const int endSlot =
            starts_ == Starts::FirstColumn && nothingAbove ? below(i, 1) : below(i, m_);
        // The row's cells that pass the first test, in order, with their limits: a
        // candidate must beat the cell so far and stay below the limit (of the structures
        // anywhere, or of those ending on a's 3' base where these are kept too), and the
        // bound of the part before the pair (the end seen from the left, turned so that
        // b's strand is the one whose 3' side is open) must leave room below it. Taken
        // without a branch on the test, which random strands would mispredict; the bounds
        // change only between rows.
        const int firstSlot = below(i, 0);
        const int open =
            pruning_.rest == nullptr ? openCells<false, false, false>(i, firstSlot, endSlot)
            : pruning_.lastRowRest != nullptr
                ? (pruning_.otherRest != nullptr
                       ? openCells<true, true, true>(i, firstSlot, endSlot)
                       : openCells<true, true, false>(i, firstSlot, endSlot))
            : pruning_.otherRest != nullptr ? openCells<true, false, true>(i, firstSlot, endSlot)
                                            : openCells<true, false, false>(i, firstSlot, endSlot);
        // The start terms of the row's pairs: endTable_ at endIndex(b[k], a[i], b[k - 1],
        // a[i - 1]), b's part of the place from startCodes_.
        const Step* const rowStarts =
            endTable_.data() + endIndex(0, a_[i], 0, i > 0 ? a_[i - 1] : noBase);
        int keptCount = 0; // the cells kept so far, in the first places of the open ones
        for (int place = 0; place < open; ++place) {
            const int k = openColumns_[place];
            const std::size_t at = index(i, k);
            const double cap = openCaps_[place];
            // Built in a local (kept in registers) and stored when done; every cell it
            // reads lies in an earlier row.
            Partial cell;
            const Cell* const cells = cells_;
            const double* const* const gs = gRows_;
            auto bar = [&cell, cap] { return std::min(cell.g, cap); };
            const double* const exact = bounds_.exact;
            if (starts_ == Starts::Anywhere || k == 0) {
                const Step start = rowStarts[startCodes_[k]];
                cell = {start.dH, start.dS, 1, freeEnergy(start.dH, start.dS)};
            }
            // Every other candidate adds a step to a cell above and left of this one.
            if (cell.g >= cap &&
                (i == 0 || k == 0 ||
                 cornerRows_[static_cast<std::size_t>(i - 1)][k - 1] + bounds_.anyStep >= cap)) {
                continue;
            }
            if (i > 0 && k > 0) {
                if (gRows_[static_cast<std::size_t>(i - 1)][k - 1] != inf) {
                    const Cell& previous = cells_[index(i - 1, k - 1)];
                    const Step stack = nn::stack[a_[i - 1]][a_[i]][b_[k - 1]][b_[k]];
                    const double dH = previous.dH + stack.dH;
                    const double dS = previous.dS + stack.dS;
                    const double g = freeEnergy(dH, dS);
                    if (g < cell.g) {
                        cell = {dH, dS, previous.pairs + 1, g};
                    }
                }
                // Loops: the previous pair (ii, kk) with gap1 + gap2 unpaired bases.
                auto tryLoop = [&](int ii, int kk) {
                    const int gap1 = i - ii - 1;
                    const int gap2 = k - kk - 1;
                    if (gs[ii][kk] + exact[gap1 + gap2] >= bar()) {
                        return; // also every cell without a structure (g = inf)
                    }
                    const Step loop = loopTerm(a_[ii], b_[kk], a_[ii + 1], b_[kk + 1], a_[i], b_[k],
                                               a_[i - 1], b_[k - 1], gap1, gap2);
                    if (!allowed(loop)) {
                        return;
                    }
                    const Cell& inner = cells[index(ii, kk)];
                    const double dH = inner.dH + loop.dH;
                    const double dS = inner.dS + loop.dS;
                    const double g = freeEnergy(dH, dS);
                    if (g < cell.g) {
                        cell = {dH, dS, inner.pairs + 1, g};
                    }
                };
                // One or two unpaired bases: a single mismatch or a bulge of one or two.
                if (i >= 2) {
                    tryLoop(i - 2, k - 1);
                    if (k >= 2) {
                        tryLoop(i - 2, k - 2);
                    }
                }
                if (k >= 2) {
                    tryLoop(i - 1, k - 2);
                }
                if (i >= 3) {
                    tryLoop(i - 3, k - 1);
                }
                if (k >= 3) {
                    tryLoop(i - 1, k - 3);
                }
                // Three or more unpaired bases. Where even the least any such loop adds
                // (at most what the nearest row's test below puts on, which also counts
                // this cell's own terms; the margin covers the rounding of the two sums)
                // does not let the lowest g above and left of the cell beat it, that test
                // would end the search at once: most cells of a helix.
                const bool longLoops =
                    cornerRows_[static_cast<std::size_t>(i - 1)][k - 1] + bounds_.exactAtLeast[3] <
                    bar() + longLoopMargin;
                if (longLoops) {
                    // The terms on this cell's side are known: its own A.T penalty closing a
                    // bulge, its own terminal mismatch closing an internal loop; so a row whose
                    // lowest g below k plus the smallest such loop does not beat the cell is
                    // skipped.
                    const double penalty = freeEnergy(isAt(a_[i]) ? nn::terminalAtDH : 0.0,
                                                      isAt(a_[i]) ? nn::terminalAtDS : 0.0);
                    const Step near =
                        lookup(nn::internalLoopMismatch, b_[k], b_[k - 1], a_[i], a_[i - 1]);
                    const double longLoopMin = std::min(
                        bounds_.bulgeAtLeast[3] + penalty,
                        allowed(near) ? bounds_.internalAtLeast[3] + freeEnergy(near.dH, near.dS)
                                      : inf);
                    // Longer loops cost more: once even the lowest g above and left of
                    // the cell cannot pay for a loop of gap1 bases, no farther row can.
                    const double nearMismatch = allowed(near) ? freeEnergy(near.dH, near.dS) : inf;
                    const int iLow = std::max(0, i - 1 - nn::maxLoopLength);
                    for (int ii = i - 1; ii >= iLow; --ii) {
                        const int gap1 = i - ii - 1;
                        const double reachMin =
                            std::min(bounds_.bulgeAtLeast[std::max(3, gap1)] + penalty,
                                     bounds_.internalAtLeast[std::max(3, gap1 + 1)] + nearMismatch);
                        if (cornerRows_[static_cast<std::size_t>(ii)][k - 1] + reachMin >= bar()) {
                            break;
                        }
                        if (prefixRows_[static_cast<std::size_t>(ii)][k - 1] + longLoopMin >=
                            bar()) {
                            continue;
                        }
                        // Columns kk with k - 1 - kk unpaired bases on b's side: at least
                        // enough for a loop of three, at most what a loop of 30 leaves.
                        const int kLow = std::max(0, k - 1 - (nn::maxLoopLength - gap1));
                        const int kHigh = k - 1 - std::max(0, 3 - gap1);
                        if (kHigh < kLow) {
                            continue;
                        }
                        const int* rowBegin = columns_ + below(ii, 0);
                        const int* past = columns_ + below(ii, kHigh + 1);
                        for (const int* slot = past; slot != rowBegin && *(slot - 1) >= kLow;) {
                            --slot;
                            tryLoop(ii, *slot);
                        }
                    }
                }
            }
            if (cell.g >= cap) {
                cell = Partial{};
            }
            cells_[at] = {cell.dH, cell.dS, cell.pairs};
            // (Places before this one have been read already.)
            openColumns_[keptCount] = k;
            openCaps_[keptCount] = cell.g;
            keptCount += cell.g != inf ? 1 : 0;
        }
        // A row without a structure (most, in a bounded table) has no g and no minima of
        // its own: its g and lowest g are inf throughout, and the lowest g up to it that
        // of the row above.
        if (keptCount == 0) {
            gRows_[static_cast<std::size_t>(i)] = noRow_;
            prefixRows_[static_cast<std::size_t>(i)] = noRow_;
            cornerRows_[static_cast<std::size_t>(i)] =
                i > 0 ? cornerRows_[static_cast<std::size_t>(i - 1)] : noRow_;
            continue;
        }
        // The row's g, and the complete structures that end in it (in the order i, then
        // k, the first of equal dG kept).
        double* const gRow = g_ + index(i, 0);
        std::fill_n(gRow, m_, inf);
        gRows_[static_cast<std::size_t>(i)] = gRow;
        for (int place = 0; place < keptCount; ++place) {
            const int k = openColumns_[place];
            gRow[k] = openCaps_[place];
            const Cell& cell = cells_[index(i, k)];
            const Step& end = endTable_[endIndex(a_[i], b_[k], i + 1 < n_ ? a_[i + 1] : noBase,
                                                 k + 1 < m_ ? b_[k + 1] : noBase)];
            Complete complete;
            complete.dH = cell.dH + end.dH + nn::initiationDH;
            complete.dS = cell.dS + end.dS + nn::initiationDS;
            complete.pairs = cell.pairs;
            complete.g = freeEnergy(complete.dH, complete.dS);
            if (complete.g < anywhere_.g) {
                anywhere_ = complete;
            }
            if (i == n_ - 1 && complete.g < atFirstEnd_.g) {
                atFirstEnd_ = complete;
            }
        }
        // The running minimum of g along the row, and the lowest g up to row i and column
        // k: constant between the kept cells, so filled a stretch at a time.
        double* const prefix = prefixMin_ + index(i, 0);
        double* const corner = cornerMin_ + index(i, 0);
        const double* const above = i > 0 ? cornerRows_[static_cast<std::size_t>(i - 1)] : noRow_;
        prefixRows_[static_cast<std::size_t>(i)] = prefix;
        cornerRows_[static_cast<std::size_t>(i)] = corner;
        const int firstKept = openColumns_[0];
        std::fill_n(prefix, firstKept, inf);
        double running = inf;
        for (int place = 0; place < keptCount; ++place) {
            const int from = openColumns_[place];
            const int to = place + 1 < keptCount ? openColumns_[place + 1] : m_;
            running = std::min(running, openCaps_[place]);
            std::fill(prefix + from, prefix + to, running);
        }
        lowerOf(above, prefix, corner, m_);
        // A structure found bounds what the rest of the table may keep.
        bound_ = std::min(bound_, anywhere_.g);
        lastRowBound_ = std::min(lastRowBound_, atFirstEnd_.g);
    }
}

} // namespace zelnor::structure_internal
