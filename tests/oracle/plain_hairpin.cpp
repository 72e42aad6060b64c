/*
 * Finds the hairpin structure of a single strand by trying each candidate without bounds that skip
 * any but over-long loops. A first table holds, for each pair of positions that can bond, the
 * stem-loop of lowest free energy it closes, built from short spans to long ones so that inner
 * stems are finished before outer ones read them. A second pass goes along the strand and sets
 * those stem-loops side by side, choosing by melting temperature among folds that are stable. The
 * last prefix is the whole strand, and its totals become the reported structure.
 */
#include "tests/oracle/plain_hairpin.h"

#include "design/structure/nearest_neighbour_tables.h"
#include "tests/oracle/plain_terms.h"

#include <cctype>
#include <string>
#include <vector>

namespace zelnor::oracle {

namespace {

using namespace plain;

// Also sets the shortest strand worth folding: a pair around three bases takes five.
constexpr int minLoop = 3; // unpaired bases a hairpin loop needs at least

// An infinite dH marks a table cell with no stem-loop, while zero sums with no pairs stand for an
// empty but valid fold.
struct Stem {
    double dH = inf;
    double dS = inf;
    int pairs = 0;
};

// The listed bonus of the triloop closed at `at` (five bases from there), or none.
Step triloopBonus(std::string_view sequence, std::size_t at) {
    // The caller must leave five bases from `at` on. The key is put in lower case, so input case
    // does not matter but table entries have to be lower case to match.
    std::string key;
    for (std::size_t x = 0; x < 5; ++x) {
        key += static_cast<char>(std::tolower(static_cast<unsigned char>(sequence[at + x])));
    }
    for (std::size_t entry = 0; entry < nn::triloopCount; ++entry) {
        if (key == nn::triloops[entry].sequence) {
            return {nn::triloops[entry].dH, nn::triloops[entry].dS};
        }
    }
    return {0.0, 0.0};
}

} // namespace

// Strands under five bases, and those with no stable fold, return the default result with found
// not set here.
Structure plainHairpin(std::string_view sequence, const StructureConditions& conditions) {
    Structure result;
    const int n = static_cast<int>(sequence.size());
    if (n < minLoop + 2) {
        return result;
    }
    std::vector<int> s(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        s[static_cast<std::size_t>(i)] = code(sequence[static_cast<std::size_t>(i)]);
    }
    auto base = [&s](int i) { return s[static_cast<std::size_t>(i)]; };
    const double kelvin = conditions.temperatureC + kelvinOffset;
    auto g = [kelvin](double dH, double dS) { return dH - kelvin * dS; };

    // closed[i][j]: the stem-loop closed by the pair (i, j) of lowest g at the temperature.
    std::vector<Stem> closed(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    auto at = [&](int i, int j) -> Stem& {
        return closed[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(j)];
    };
    // An inner pair spans less than the pair around it, so widening spans guarantee its cell is
    // final when read.
    for (int span = minLoop + 1; span < n; ++span) {
        for (int i = 0; i + span < n; ++i) {
            const int j = i + span;
            if (!pairs(base(i), base(j))) {
                continue;
            }
            Stem& cell = at(i, j);
            auto consider = [&](double dH, double dS, int stemPairs) {
                // An empty cell is recognised by its dH, because g of two infinite terms gives
                // nothing usable to compare with. On equal g the earlier candidate stays.
                if (cell.dH == inf || g(dH, dS) < g(cell.dH, cell.dS)) {
                    cell = {dH, dS, stemPairs};
                }
            };
            const int loopLength = span - 1;
            if (loopLength <= nn::maxLoopLength) {
                Step closing{0.0, nn::loopEntropies[loopLength].hairpin};
                // A loop of three gets the A.T penalty and any listed bonus instead of a terminal
                // mismatch. For i = 2 and j = 6 the span is 4 and the loop length 3.
                const Step extra = loopLength == 3 ? atPenalty(base(i))
                                                   : term(nn::terminalMismatch, base(i),
                                                          base(i + 1), base(j), base(j - 1));
                closing = {closing.dH + extra.dH, closing.dS + extra.dS};
                if (loopLength == 3) {
                    const Step bonus = triloopBonus(sequence, static_cast<std::size_t>(i));
                    closing = {closing.dH + bonus.dH, closing.dS + bonus.dS};
                }
                if (allowed(closing)) {
                    consider(closing.dH, closing.dS, 1);
                }
            }
            // Every inner pair (ii, jj), the stacked one included.
            for (int ii = i + 1; ii < j && ii <= i + 1 + nn::maxLoopLength; ++ii) {
                // Stops while three bases still fit inside the inner pair: with ii = 4 the last jj
                // is 8, leaving 5, 6 and 7.
                for (int jj = j - 1; jj > ii + minLoop; --jj) {
                    const int gap1 = ii - i - 1;
                    const int gap2 = j - jj - 1;
                    // gap2 only grows as jj falls, so no later jj of this row could fit either.
                    if (gap1 + gap2 > nn::maxLoopLength) {
                        break;
                    }
                    const Stem& inner = at(ii, jj);
                    if (inner.dH == inf) {
                        continue;
                    }
                    const Step step =
                        gap1 + gap2 == 0
                            ? term(nn::stack, base(i), base(ii), base(j), base(jj))
                            : loop(base(i), base(j), base(i + 1), base(j - 1), base(ii), base(jj),
                                   base(ii - 1), base(jj + 1), gap1, gap2);
                    if (allowed(step)) {
                        consider(inner.dH + step.dH, inner.dS + step.dS, inner.pairs + 1);
                    }
                }
            }
        }
    }

    // The fold of the first x bases: stem-loops side by side, each with its outer end
    // (A.T penalty and one of a 5' dangling base, a 3' dangling base or the terminal
    // mismatch), taken where the fold stays stable and its Tm rises.
    auto melting = [](const Stem& fold) { return fold.dS < 0.0 ? fold.dH / fold.dS : -inf; };
    // fold[x] covers bases 0 to x - 1, hence the extra entry; fold[0] is the empty fold.
    std::vector<Stem> fold(static_cast<std::size_t>(n) + 1, Stem{0.0, 0.0, 0});
    for (int x = 1; x <= n; ++x) {
        // Leaving base x - 1 unpaired is the starting choice, which a stem ending near it has to
        // beat.
        Stem best = fold[static_cast<std::size_t>(x) - 1];
        // `before` counts the leading bases left for the fold on the left, which is already final
        // because it is shorter than x.
        auto offer = [&](int before, const Stem& stem, const Step& end) {
            if (!allowed(end)) {
                return;
            }
            const Stem& left = fold[static_cast<std::size_t>(before)];
            const Stem candidate{left.dH + stem.dH + end.dH, left.dS + stem.dS + end.dS,
                                 left.pairs + stem.pairs};
            // Any stable candidate replaces an empty fold; after that only a strictly higher Tm
            // does, even if its g is less favourable.
            if (g(candidate.dH, candidate.dS) < 0.0 &&
                (best.pairs == 0 || melting(candidate) > melting(best))) {
                best = candidate;
            }
        };
        // Either the stem ends on the last base, or one before it with the last base stacked on
        // its end. With x = 10 these are j = 9 and j = 8.
        for (int j = x - 1; j >= x - 2 && j >= 0; --j) {
            for (int i = 0; i + minLoop + 1 <= j; ++i) {
                const Stem& stem = at(i, j);
                if (stem.dH == inf) {
                    continue;
                }
                const Step penalty = atPenalty(base(j));
                auto with = [&penalty](const Step& extra) {
                    return Step{penalty.dH + extra.dH, penalty.dS + extra.dS};
                };
                if (j == x - 1) {
                    offer(i, stem, penalty);
                    if (i > 0) {
                        // Base i - 1 is used up by the dangling end, so the left fold shrinks to i
                        // - 1 bases and cannot pair it again.
                        offer(i - 1, stem, with(term(nn::dangle5, base(j), base(i), base(i - 1))));
                    }
                } else {
                    offer(i, stem, with(term(nn::dangle3, base(j), base(i), base(j + 1))));
                    if (i > 0) {
                        offer(i - 1, stem,
                              with(term(nn::terminalMismatch, base(j), base(j + 1), base(i),
                                        base(i - 1))));
                    }
                }
            }
        }
        fold[static_cast<std::size_t>(x)] = best;
    }
    const Stem& whole = fold[static_cast<std::size_t>(n)];
    if (whole.pairs == 0) {
        return result;
    }
    // One strand: no initiation or strand-concentration term.
    const double dS = whole.dS + saltEntropyPerStep(conditions) * (whole.pairs - 1);
    // Salt enters only in the final entropy, so it shifts dg and tm but not which fold was chosen.
    result.found = true;
    result.dg = (whole.dH - kelvin * dS) / 1000.0;
    result.tm = whole.dH / dS - kelvinOffset;
    return result;
}

} // namespace zelnor::oracle
