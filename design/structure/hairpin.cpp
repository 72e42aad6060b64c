#include "design/core/bases.h"
#include "design/structure/loop_term.h"
#include "design/structure/nn_terms.h"
#include "design/structure/secondary_structure.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace zelnor {

using namespace structure_internal;

namespace {

constexpr int minHairpinLoop = 3; // the fewest unpaired bases of a hairpin loop

// The triloop bonus for the closing pair and loop s[i..i+4], if listed. (The tetraloop
// table is not applied: its entropies, -1290 to +1610, cannot be cal/(K mol), and
// ntthal does not form those loops with them either.)
Step triloopBonus(std::string_view sequence, int i) {
    constexpr std::size_t length = 5;
    const nn::SpecialLoop* table = nn::triloops;
    const std::size_t count = nn::triloopCount;
    char key[8] = {};
    for (std::size_t x = 0; x < length; ++x) {
        const char base = sequence[static_cast<std::size_t>(i) + x];
        key[x] = lowerBase(base);
    }
    const nn::SpecialLoop* end = table + count;
    const nn::SpecialLoop* found =
        std::lower_bound(table, end, key, [](const nn::SpecialLoop& entry, const char* wanted) {
            return std::strncmp(entry.sequence, wanted, length) < 0;
        });
    if (found != end && std::strncmp(found->sequence, key, length) == 0) {
        return {found->dH, found->dS};
    }
    return {0.0, 0.0};
}

// The strand from its 5' end: stem-loops side by side, each with the terms of its outer
// end pair: the A.T penalty, and one of a 5' dangling base, a 3' dangling base or the
// terminal mismatch of both neighbours. prefix[x] is the fold of the first x bases; a stem
// is taken when the fold stays stable (dG < 0 at the temperature) and its melting
// temperature rises. Both folds share the folds of the prefixes shorter than the strand;
// they differ only in the last base.
// A candidate is taken only when stable, and its g is that of the fold before the stem (a
// prefix, at least lowestFold_), the stem's and its end's (at least stemEndLeast): a stem
// whose g leaves no room below 0 (with a margin of 1 cal/mol, far above the rounding of
// the sums) offers nothing that would be taken.
class AlongStrand {
public:
    // closed: the stem-loops closed by each pair (i * n + j); places and firstAt: the
    // positions of each base as the fold keeps them; prefix: n + 1 folds, the empty fold
    // first.
    AlongStrand(const std::vector<std::uint8_t>& s, const Partial* closed, const int* places,
                const int* firstAt, Partial* prefix, double kelvin, double stemEndLeast)
        : s_(s), n_(static_cast<int>(s.size())), closed_(closed), places_(places),
          firstAt_(firstAt), prefix_(prefix), kelvin_(kelvin), stemEndLeast_(stemEndLeast) {}

    // prefix[x], once those before it are in place.
    void extend(int x) {
        const Partial& fold = prefix_[static_cast<std::size_t>(x)] = foldOf(x, false);
        lowestFold_ = std::min(lowestFold_, fold.dH - kelvin_ * fold.dS);
    }

    // The fold of the first x bases; endOnly: with its last stem closed by base x - 1.
    Partial foldOf(int x, bool endOnly) const {
        const std::vector<std::uint8_t>& s = s_;
        const Partial* const prefix = prefix_;
        const double kelvin = kelvin_;
        Partial best = endOnly ? Partial{0.0, 0.0, 0} : prefix[static_cast<std::size_t>(x) - 1];
        auto offer = [&](int before, const Partial& stem, const Step& end) {
            if (!allowed(end)) {
                return;
            }
            const Partial& fold = prefix[static_cast<std::size_t>(before)];
            const Partial candidate{fold.dH + stem.dH + end.dH, fold.dS + stem.dS + end.dS,
                                    fold.pairs + stem.pairs};
            if (!(candidate.dH - kelvin * candidate.dS < 0.0)) {
                return;
            }
            if (best.pairs == 0 ||
                meltingKelvin(candidate.dH, candidate.dS) > meltingKelvin(best.dH, best.dS)) {
                best = candidate;
            }
        };
        auto plus = [](const Step& x1, const Step& x2) {
            return Step{x1.dH + x2.dH, x1.dS + x2.dS};
        };
        // Stems ending at the last base of the prefix, and stems ending one base earlier
        // with that base dangling on their 3' side; a stem (i, j) only where i pairs with
        // j (the others hold none), in the order of i.
        for (int j = x - 1; j >= x - 2 && j >= 0; --j) {
            const bool dangling3 = j == x - 2;
            if (endOnly && dangling3) {
                break; // the 3'-terminal base dangles: not in the stem
            }
            const int partner = partnerOf(s[static_cast<std::size_t>(j)]);
            if (partner == noBase) {
                continue;
            }
            const int* const past = places_ + placeOf(partner, std::max(0, j - minHairpinLoop));
            for (const int* slot = places_ + placeOf(partner, 0); slot < past; ++slot) {
                const int i = *slot;
                const Partial& stem =
                    closed_[static_cast<std::size_t>(i) * static_cast<std::size_t>(n_) +
                            static_cast<std::size_t>(j)];
                if (stem.g + stemEndLeast_ + lowestFold_ >= stableMargin) {
                    continue; // also a pair that closes no stem (g = inf)
                }
                const Step penalty =
                    isAt(s[j]) ? Step{nn::terminalAtDH, nn::terminalAtDS} : Step{0.0, 0.0};
                if (!dangling3) {
                    offer(i, stem, penalty);
                    if (i > 0) {
                        offer(i - 1, stem,
                              plus(penalty, lookup(nn::dangle5, s[j], s[i], s[i - 1])));
                    }
                } else {
                    offer(i, stem, plus(penalty, lookup(nn::dangle3, s[j], s[i], s[j + 1])));
                    if (i > 0) {
                        offer(i - 1, stem,
                              plus(penalty,
                                   lookup(nn::terminalMismatch, s[j], s[j + 1], s[i], s[i - 1])));
                    }
                }
            }
        }
        return best;
    }

private:
    static constexpr double stableMargin = 1.0; // cal/mol

    // The place in places_ of the first position at x or after that holds `base`.
    int placeOf(int base, int x) const {
        return firstAt_[static_cast<std::size_t>(base) * (static_cast<std::size_t>(n_) + 1) +
                        static_cast<std::size_t>(x)];
    }

    const std::vector<std::uint8_t>& s_;
    int n_;
    const Partial* closed_;
    const int* places_;
    const int* firstAt_;
    Partial* prefix_;
    double kelvin_;
    double stemEndLeast_;
    double lowestFold_ = 0.0; // the lowest g of the prefixes worked out so far
};

} // namespace

Structure StructureModel::hairpin(std::string_view sequence) const {
    return fold(sequence, true, false).hairpin;
}

Structure StructureModel::endHairpin(std::string_view sequence) const {
    return fold(sequence, false, true).endHairpin;
}

StructureModel::Folds StructureModel::folds(std::string_view sequence) const {
    return fold(sequence, true, true);
}

// The folds of one strand: the stem-loops closed by each pair worked out once, then placed
// along the strand for the hairpin (any fold) and the end hairpin (only the folds whose last
// stem is closed by the 3'-terminal base, which a polymerase can extend from the primer's
// own 3' end), each where wanted.
StructureModel::Folds StructureModel::fold(std::string_view sequence, bool anyFold,
                                           bool endFold) const {
    checkLength(sequence);
    Folds result;
    const int n = static_cast<int>(sequence.size());
    if (n < minHairpinLoop + 2) {
        return result;
    }
    const std::vector<std::uint8_t> s = encode(sequence, false);
    const SaltTerms& salt = terms_->salt;
    const double kelvin = salt.kelvin;
    // One block for the arrays of the fold (below), in the order of their alignment.
    const std::size_t cells = static_cast<std::size_t>(n) * static_cast<std::size_t>(n);
    const std::size_t positions = static_cast<std::size_t>(n) + 1;
    const std::unique_ptr<std::byte[]> memory(
        new std::byte[(cells + positions) * sizeof(Partial) + 2 * cells * sizeof(double) +
                      (noBase + 2) * positions * sizeof(int)]);
    std::byte* next = memory.get();
    auto take = [&next]<typename T>(std::size_t count, T value) {
        T* const array = reinterpret_cast<T*>(next);
        std::uninitialized_fill_n(array, count, value);
        next += count * sizeof(T);
        return array;
    };
    // closed[i * n + j]: the stem-loop closed by the pair (i, j) of lowest free energy at
    // the temperature (1 M sums).
    Partial* const closed = take(cells, Partial{});
    auto at = [&](int i, int j) -> Partial& {
        return closed[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(j)];
    };
    auto consider = [&](Partial& cell, double dH, double dS, int pairs) {
        const double g = dH - kelvin * dS;
        if (g < cell.g) {
            cell = {dH, dS, pairs, g};
        }
    };
    const LoopBounds& bounds = terms_->bounds;
    // inside[i * n + j]: the lowest g of the stem-loops closed by a pair within (i, j),
    // the pair itself included; along[i * n + j], of those closed by (i, jj), jj <= j
    // (inf where there is none). A loop of at least gap unpaired bases costs at least
    // exactAtLeast[gap]: the search of a cell's loops ends a row of inner pairs where its
    // lowest g left plus that cannot beat the cell, and stops where not even the lowest g
    // inside can (farther rows have longer loops), once the loops of one and two bases,
    // which can be stabilising, are behind. Every loop so left out would fail the test
    // below.
    double* const inside = take(cells, inf);
    double* const along = take(cells, inf);
    auto insideOf = [&](int i, int j) -> double& {
        return inside[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(j)];
    };
    auto alongOf = [&](int i, int j) -> double& {
        return along[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                     static_cast<std::size_t>(j)];
    };
    // The places of each base, ascending, one base after the other (as the dimer table
    // keeps its columns): an inner pair (ii, jj) forms only where jj holds the partner of
    // s[ii], so the search of a row of inner pairs visits those places only. The tests
    // it leaves out at the others could not change the cell: their stems are missing, and
    // where one would have ended the row, so does the next place (lowest g along the
    // row, and the least a loop costs, both grow towards the 5' end of the row, while the
    // cell's g only falls).
    // (One place spare: every position is written at the next place, which moves on only
    // for the base's own, so the last pass writes one past the places kept.)
    Partial* const prefix = take(positions, Partial{0.0, 0.0, 0}); // the folds along the strand
    int* const places = take(positions, 0);
    int* const firstAt = take((noBase + 1) * positions, 0);
    {
        int place = 0;
        for (int base = 0; base <= noBase; ++base) {
            int* const starts =
                firstAt + static_cast<std::size_t>(base) * (static_cast<std::size_t>(n) + 1);
            for (int x = 0; x < n; ++x) {
                starts[x] = place;
                places[static_cast<std::size_t>(place)] = x;
                place += base < noBase && s[static_cast<std::size_t>(x)] == base ? 1 : 0;
            }
            starts[n] = place;
        }
    }
    // The place in `places` of the first position at x or after that holds `base`.
    auto placeOf = [&](int base, int x) {
        return firstAt[static_cast<std::size_t>(base) * (static_cast<std::size_t>(n) + 1) +
                       static_cast<std::size_t>(x)];
    };
    for (int span = minHairpinLoop + 1; span < n; ++span) {
        for (int i = 0; i + span < n; ++i) {
            const int j = i + span;
            double& lowestInside = insideOf(i, j);
            lowestInside = std::min(insideOf(i + 1, j), insideOf(i, j - 1));
            double& lowestAlong = alongOf(i, j);
            lowestAlong = alongOf(i, j - 1);
            if (!canPair(s[i], s[j])) {
                continue;
            }
            Partial& cell = at(i, j);
            const int loop = j - i - 1;
            if (loop <= nn::maxLoopLength) {
                // Hairpin loop: initiation by length; a triloop takes the A.T penalty of
                // its closing pair and its listed bonus, a longer loop the terminal
                // mismatch.
                Step term{0.0, nn::loopEntropies[loop].hairpin};
                if (loop == 3) {
                    if (isAt(s[i])) {
                        term.dH += nn::terminalAtDH;
                        term.dS += nn::terminalAtDS;
                    }
                } else {
                    const Step mismatch =
                        lookup(nn::terminalMismatch, s[i], s[i + 1], s[j], s[j - 1]);
                    term.dH += mismatch.dH;
                    term.dS += mismatch.dS;
                }
                if (loop == 3) {
                    const Step bonus = triloopBonus(sequence, i);
                    term.dH += bonus.dH;
                    term.dS += bonus.dS;
                }
                if (allowed(term)) {
                    consider(cell, term.dH, term.dS, 1);
                }
            }
            const Partial& stacked = at(i + 1, j - 1);
            if (stacked.dH != inf) {
                const Step stack = nn::stack[s[i]][s[i + 1]][s[j]][s[j - 1]];
                consider(cell, stacked.dH + stack.dH, stacked.dS + stack.dS, stacked.pairs + 1);
            }
            // Inner pair (ii, jj) with gap1 bases on the 5' side and gap2 on the 3' side;
            // an inner pair closes a loop of its own, so ii lies at least that far from j.
            for (int ii = i + 1; ii <= i + 1 + nn::maxLoopLength && ii + minHairpinLoop + 1 < j;
                 ++ii) {
                const int gap1 = ii - i - 1;
                if (gap1 >= 3 && insideOf(ii, j - 1) + bounds.exactAtLeast[gap1] >= cell.g) {
                    break;
                }
                const int partner = partnerOf(s[static_cast<std::size_t>(ii)]);
                if (partner == noBase) {
                    continue;
                }
                const int lowest =
                    std::max(ii + minHairpinLoop + 1, j - 1 - (nn::maxLoopLength - gap1));
                const int* const rowBegin = places + placeOf(partner, lowest);
                for (const int* slot = places + placeOf(partner, j); slot > rowBegin;) {
                    const int jj = *--slot;
                    const int gap2 = j - jj - 1;
                    if (gap1 + gap2 == 0) {
                        continue;
                    }
                    if (gap1 + gap2 >= 3 &&
                        alongOf(ii, jj) + bounds.exactAtLeast[gap1 + gap2] >= cell.g) {
                        break;
                    }
                    const Partial& inner = at(ii, jj);
                    if (inner.g + bounds.exact[gap1 + gap2] >= cell.g) {
                        continue; // cannot improve the cell (nor can a cell without a stem)
                    }
                    const Step term = loopTerm(s[i], s[j], s[i + 1], s[j - 1], s[ii], s[jj],
                                               s[ii - 1], s[jj + 1], gap1, gap2);
                    if (!allowed(term)) {
                        continue;
                    }
                    consider(cell, inner.dH + term.dH, inner.dS + term.dS, inner.pairs + 1);
                }
            }
            lowestInside = std::min(lowestInside, cell.g);
            lowestAlong = std::min(lowestAlong, cell.g);
        }
    }

    AlongStrand strand(s, closed, places, firstAt, prefix, kelvin, terms_->bounds.stemEndLeast);
    for (int x = 1; x < n; ++x) {
        strand.extend(x);
    }
    auto finished = [&](const Partial& whole) {
        if (whole.pairs == 0) {
            return Structure{};
        }
        // One strand folding: no initiation or strand-concentration term in dG and Tm.
        return finish(whole.dH, whole.dS, whole.pairs, 0.0, salt);
    };
    if (anyFold) {
        result.hairpin = finished(strand.foldOf(n, false));
    }
    if (endFold) {
        result.endHairpin = finished(strand.foldOf(n, true));
    }
    return result;
}

} // namespace zelnor
