#include "tests/oracle/plain_dimer.h"

#include "design/structure/nearest_neighbour_tables.h"
#include "tests/oracle/plain_terms.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace zelnor::oracle {

namespace {

using namespace plain;

// The end of a helix at pair (p, q), p's strand open on its 3' side towards `over`, the
// partner's towards `under`: the A.T penalty, plus the terminal mismatch or dangling ends
// when that is stabilising and raises the Tm of the lone end (offsets: initiation and
// strand term).
Step helixEnd(int p, int q, int over, int under, double kelvin, double offsetH, double offsetS) {
    const Step penalty = atPenalty(p);
    if (pairs(over, under)) {
        return penalty;
    }
    auto tm = [&](const Step& s) {
        const double dS = s.dS + offsetS;
        return dS < 0.0 ? (s.dH + offsetH) / dS : -inf;
    };
    Step best = penalty;
    double bestTm = tm(penalty);
    auto offer = [&](const Step& extra) {
        if (!allowed(extra)) {
            return;
        }
        const Step with{penalty.dH + extra.dH, penalty.dS + extra.dS};
        if (!(with.dH - kelvin * with.dS < 0.0)) {
            return;
        }
        if (tm(with) > bestTm) {
            best = with;
            bestTm = tm(with);
        }
    };
    const Step three = over < none ? term(nn::dangle3, p, q, over) : Step{inf, inf};
    const Step five = under < none ? term(nn::dangle5, p, q, under) : Step{inf, inf};
    if (over < none && under < none) {
        offer(term(nn::terminalMismatch, p, over, q, under));
        if (allowed(three) && allowed(five)) {
            offer({three.dH + five.dH, three.dS + five.dS});
        }
    } else if (over < none) {
        offer(three);
    } else if (under < none) {
        offer(five);
    }
    return best;
}

struct Cell {
    double dH = inf;
    double dS = inf;
    int pairs = 0;
    double g = inf;
};

} // namespace

DimerPair plainDimer(std::string_view a, std::string_view b,
                     const StructureConditions& conditions) {
    DimerPair result;
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(b.size());
    if (n == 0 || m == 0) {
        return result;
    }
    std::vector<int> x(static_cast<std::size_t>(n));
    std::vector<int> y(static_cast<std::size_t>(m)); // b read 3' to 5'
    for (int i = 0; i < n; ++i) {
        x[static_cast<std::size_t>(i)] = code(a[static_cast<std::size_t>(i)]);
    }
    for (int k = 0; k < m; ++k) {
        y[static_cast<std::size_t>(k)] = code(b[static_cast<std::size_t>(m - 1 - k)]);
    }
    bool symmetric = n == m;
    for (int i = 0; symmetric && i < n; ++i) {
        symmetric = x[static_cast<std::size_t>(i)] == y[static_cast<std::size_t>(n - 1 - i)] &&
                    pairs(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(i)]);
    }
    const double kelvin = conditions.temperatureC + kelvinOffset;
    const double strandTerm =
        gasConstant * std::log(conditions.dnaNanoMolar * 1e-9 / (symmetric ? 1.0 : 4.0));
    const double perStep = saltEntropyPerStep(conditions);
    auto base = [](const std::vector<int>& s, int at) {
        return at >= 0 && at < static_cast<int>(s.size()) ? s[static_cast<std::size_t>(at)] : none;
    };
    auto g = [kelvin](double dH, double dS) { return dH - kelvin * dS; };

    std::vector<Cell> cells(static_cast<std::size_t>(n) * static_cast<std::size_t>(m));
    auto at = [&](int i, int k) -> Cell& {
        return cells[static_cast<std::size_t>(i) * static_cast<std::size_t>(m) +
                     static_cast<std::size_t>(k)];
    };
    // For each finished row ii and column kk: the last column at or before kk whose cell
    // ends a helix (-1 for none). The loops below try the inner cells of a row from k - 1
    // down and can join only those, about one in four; this steps from one to the next
    // in the same order instead of testing every cell of the row.
    std::vector<int> helixAtOrBefore(cells.size(), -1);
    auto previousHelix = [&](int ii, int kk) {
        return kk < 0 ? -1
                      : helixAtOrBefore[static_cast<std::size_t>(ii) * static_cast<std::size_t>(m) +
                                        static_cast<std::size_t>(kk)];
    };
    Cell best;
    Cell bestAtEnd;
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < m; ++k) {
            if (!pairs(x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(k)])) {
                continue;
            }
            const int ai = x[static_cast<std::size_t>(i)];
            const int bk = y[static_cast<std::size_t>(k)];
            auto offer = [&](Cell& cell, double dH, double dS, int count) {
                if (g(dH, dS) < cell.g) {
                    cell = {dH, dS, count, g(dH, dS)};
                }
            };
            Cell cell;
            const Step open = helixEnd(bk, ai, base(y, k - 1), base(x, i - 1), kelvin,
                                       nn::initiationDH, nn::initiationDS + strandTerm);
            offer(cell, open.dH, open.dS, 1);
            auto join = [&](int ii, int kk) {
                if (ii < 0 || kk < 0) {
                    return;
                }
                const Cell& inner = at(ii, kk);
                if (inner.g == inf) {
                    return;
                }
                const int gap1 = i - ii - 1;
                const int gap2 = k - kk - 1;
                const Step s =
                    gap1 == 0 && gap2 == 0
                        ? term(nn::stack, x[static_cast<std::size_t>(ii)], ai,
                               y[static_cast<std::size_t>(kk)], bk)
                        : loop(x[static_cast<std::size_t>(ii)], y[static_cast<std::size_t>(kk)],
                               base(x, ii + 1), base(y, kk + 1), ai, bk, base(x, i - 1),
                               base(y, k - 1), gap1, gap2);
                if (allowed(s)) {
                    offer(cell, inner.dH + s.dH, inner.dS + s.dS, inner.pairs + 1);
                }
            };
            // In the order the bounded alignment tries them, so ties resolve alike:
            // the stack, the loops of one and two bases, then the longer ones row by row.
            join(i - 1, k - 1);
            join(i - 2, k - 1);
            join(i - 2, k - 2);
            join(i - 1, k - 2);
            join(i - 3, k - 1);
            join(i - 1, k - 3);
            for (int ii = i - 1; ii >= 0 && i - ii - 1 <= nn::maxLoopLength; --ii) {
                const int gap1 = i - ii - 1;
                // gap2 grows as kk falls: past the longest loop no later kk can join.
                for (int kk = previousHelix(ii, k - 1);
                     kk >= 0 && gap1 + (k - kk - 1) <= nn::maxLoopLength;
                     kk = previousHelix(ii, kk - 1)) {
                    const int gap2 = k - kk - 1;
                    if (gap1 + gap2 >= 3) {
                        join(ii, kk);
                    }
                }
            }
            at(i, k) = cell;
        }
        // Row i is finished: later rows read it through helixAtOrBefore.
        int last = -1;
        for (int k = 0; k < m; ++k) {
            if (at(i, k).g != inf) {
                last = k;
            }
            helixAtOrBefore[static_cast<std::size_t>(i) * static_cast<std::size_t>(m) +
                            static_cast<std::size_t>(k)] = last;
        }
    }
    // Complete structures in the order i, then k; the first of equal dG kept.
    for (int i = 0; i < n; ++i) {
        for (int k = 0; k < m; ++k) {
            const Cell& cell = at(i, k);
            if (cell.g == inf) {
                continue;
            }
            const Step close = helixEnd(
                x[static_cast<std::size_t>(i)], y[static_cast<std::size_t>(k)], base(x, i + 1),
                base(y, k + 1), kelvin, nn::initiationDH, nn::initiationDS + strandTerm);
            Cell complete{cell.dH + close.dH + nn::initiationDH,
                          cell.dS + close.dS + nn::initiationDS, cell.pairs, 0.0};
            complete.g = g(complete.dH, complete.dS);
            if (complete.g < best.g) {
                best = complete;
            }
            if (i == n - 1 && complete.g < bestAtEnd.g) {
                bestAtEnd = complete;
            }
        }
    }
    auto finish = [&](const Cell& chosen) {
        Structure structure;
        if (chosen.g == inf) {
            return structure;
        }
        const double dS = chosen.dS + perStep * std::max(chosen.pairs - 1, 0);
        structure.found = true;
        structure.dg = (chosen.dH - kelvin * dS) / 1000.0;
        structure.tm = chosen.dH / (dS + strandTerm) - kelvinOffset;
        return structure;
    };
    result.any = finish(best);
    result.endOfFirst = finish(bestAtEnd);
    return result;
}

} // namespace zelnor::oracle
