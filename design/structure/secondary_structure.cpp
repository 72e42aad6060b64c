#include "design/structure/secondary_structure.h"

#include "design/structure/nearest_neighbour_tables.h"
#include "design/thermo/primer_tm.h"

#include <algorithm>
#include <array>
#include <memory>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdlib>
#include <stdexcept>
#include <type_traits>
#include <string>
#include <vector>

namespace zelnor {

namespace {

using nn::inf;
using nn::Step;

constexpr double gasConstant = 1.9872; // cal/(K mol)
constexpr double kelvinOffset = 273.15;
constexpr int noBase = 4; // anything but a, c, g, t

// Row index of a base in the parameter tables: a 0, c 1, g 2, t 3, either case.
struct BaseCodeTable {
    std::uint8_t code[256];
    constexpr BaseCodeTable() : code{} {
        for (std::uint8_t& entry : code) {
            entry = noBase;
        }
        code[static_cast<unsigned char>('a')] = 0;
        code[static_cast<unsigned char>('A')] = 0;
        code[static_cast<unsigned char>('c')] = 1;
        code[static_cast<unsigned char>('C')] = 1;
        code[static_cast<unsigned char>('g')] = 2;
        code[static_cast<unsigned char>('G')] = 2;
        code[static_cast<unsigned char>('t')] = 3;
        code[static_cast<unsigned char>('T')] = 3;
    }
};
constexpr BaseCodeTable baseCodeTable;

std::vector<std::uint8_t> encode(std::string_view sequence, bool reversed) {
    std::vector<std::uint8_t> codes(sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const char base = reversed ? sequence[sequence.size() - 1 - i] : sequence[i];
        codes[i] = baseCodeTable.code[static_cast<unsigned char>(base)];
    }
    return codes;
}

void checkLength(std::string_view sequence) {
    if (sequence.size() > maxStructureLength) {
        throw std::length_error("sequence of " + std::to_string(sequence.size()) +
                                " bases is longer than the " +
                                std::to_string(maxStructureLength) +
                                " bases a structure check accepts");
    }
}

// Watson-Crick pairs only: a.t and c.g.
inline bool canPair(int x, int y) {
    return x < noBase && y < noBase && x + y == 3;
}

// The base a base pairs with (noBase for one that pairs with nothing).
inline int partnerOf(int base) {
    return base < noBase ? 3 - base : noBase;
}

inline bool isAt(int x) {
    return x == 0 || x == 3;
}

inline bool allowed(const Step& step) {
    return step.dH != inf && step.dS != inf;
}

// A table term for four bases, or a disallowed one when a base is not a, c, g, t.
inline Step lookup(const Step (&table)[4][4][4][4], int p, int q, int r, int s) {
    if (p >= noBase || q >= noBase || r >= noBase || s >= noBase) {
        return {inf, inf};
    }
    return table[p][q][r][s];
}

inline Step lookup(const Step (&table)[4][4][4], int p, int q, int r) {
    if (p >= noBase || q >= noBase || r >= noBase) {
        return {inf, inf};
    }
    return table[p][q][r];
}

// The sums of a partial structure: 1 M NaCl enthalpy (cal/mol) and entropy
// (cal/(K mol)) and the number of base pairs. dH == inf marks no structure.
struct Partial {
    double dH = inf;
    double dS = inf;
    int pairs = 0;
    double g = inf; // dH - T dS at the temperature, cal/mol (where it is kept)
};

// The melting temperature (K) of enthalpy dH over entropy dS, by which helix ends and
// folds along a strand are compared. A denominator of the wrong sign means the structure
// never forms.
inline double meltingKelvin(double dH, double dS) {
    if (!(dS < 0.0)) {
        return -inf;
    }
    return dH / dS;
}

// The loop between two pairs of one helix: outer pair (p, q) followed on the strands by
// p1 and q1, inner pair (r, u) preceded by r1 and u1; gap1 unpaired bases on the p
// strand, gap2 on the q strand. Keys follow 5'-p p1-3'/3'-q q1-5'.
Step loopTerm(int p, int q, int p1, int q1, int r, int u, int r1, int u1, int gap1, int gap2) {
    const int length = gap1 + gap2;
    if (length > nn::maxLoopLength) {
        return {inf, inf};
    }
    if (gap1 == 0 || gap2 == 0) {
        // Bulge. One base: the stack of the two pairs continues across it.
        if (length == 1) {
            const Step stack = lookup(nn::stack, p, r, q, u);
            return {stack.dH, stack.dS + nn::loopEntropies[1].bulge};
        }
        double dH = 0.0;
        double dS = nn::loopEntropies[length].bulge;
        if (isAt(p)) {
            dH += nn::terminalAtDH;
            dS += nn::terminalAtDS;
        }
        if (isAt(r)) {
            dH += nn::terminalAtDH;
            dS += nn::terminalAtDS;
        }
        return {dH, dS};
    }
    if (gap1 == 1 && gap2 == 1) {
        // Single mismatch: the two mismatch stacks around it.
        const Step left = lookup(nn::mismatchStack, p, p1, q, q1);
        const Step right = lookup(nn::mismatchStack, u, u1, r, r1);
        return {left.dH + right.dH, left.dS + right.dS};
    }
    // Internal loop: initiation by length, asymmetry, and the terminal mismatch at each
    // closing pair.
    const Step left = lookup(nn::internalLoopMismatch, p, p1, q, q1);
    const Step right = lookup(nn::internalLoopMismatch, u, u1, r, r1);
    return {left.dH + right.dH,
            left.dS + right.dS + nn::loopEntropies[length].internal +
                nn::asymmetryDS * std::abs(gap1 - gap2)};
}

// Lower bounds of the free energy (cal/mol, 1 M, at one temperature) a loop can add.
// An inner pair whose dG plus the bound is not below the best found so far cannot
// improve it and is not tried, which leaves the result unchanged and skips most of the
// loop search.
struct LoopBounds {
    // Over every loop of that total length.
    double exact[nn::maxLoopLength + 2];
    // Loops of at least [length] unpaired bases (three or more), without the terms of
    // the closing pair on the cell's side (that pair's A.T penalty for a bulge, its
    // terminal mismatch for an internal loop), which the cell adds itself.
    double bulgeAtLeast[nn::maxLoopLength + 2];
    double internalAtLeast[nn::maxLoopLength + 2];
    // The least any step from one pair to the next can add: a stack or any loop.
    double anyStep;
    // The least a loop of at least [length] unpaired bases can add (the lowest of
    // exact[length..]).
    double exactAtLeast[nn::maxLoopLength + 2];
};

LoopBounds loopBounds(double kelvin) {
    auto freeEnergy = [kelvin](const Step& step) {
        return allowed(step) ? step.dH - kelvin * step.dS : inf;
    };
    double stackMin = inf;
    double mismatchMin = inf;
    double loopMismatchMin = inf;
    for (int i = 0; i < 256; ++i) {
        const int a = i / 64, b = (i / 16) % 4, c = (i / 4) % 4, d = i % 4;
        stackMin = std::min(stackMin, freeEnergy(nn::stack[a][b][c][d]));
        mismatchMin = std::min(mismatchMin, freeEnergy(nn::mismatchStack[a][b][c][d]));
        loopMismatchMin = std::min(loopMismatchMin, freeEnergy(nn::internalLoopMismatch[a][b][c][d]));
    }
    const double penaltyMin =
        std::min(0.0, freeEnergy({nn::terminalAtDH, nn::terminalAtDS}));
    LoopBounds bounds;
    bounds.exact[0] = inf;
    for (int length = 1; length <= nn::maxLoopLength; ++length) {
        const nn::LoopEntropies& loop = nn::loopEntropies[length];
        double best = length == 1 ? stackMin + freeEnergy({0.0, loop.bulge})
                                  : freeEnergy({0.0, loop.bulge}) + 2.0 * penaltyMin;
        if (length == 2) {
            best = std::min(best, 2.0 * mismatchMin);
        }
        if (length >= 3) {
            best = std::min(best, freeEnergy({0.0, loop.internal}) + 2.0 * loopMismatchMin);
        }
        bounds.exact[length] = best;
    }
    bounds.bulgeAtLeast[nn::maxLoopLength + 1] = inf;
    bounds.internalAtLeast[nn::maxLoopLength + 1] = inf;
    for (int length = nn::maxLoopLength; length >= 0; --length) {
        const nn::LoopEntropies& loop = nn::loopEntropies[length];
        const bool counted = length >= 3;
        bounds.bulgeAtLeast[length] =
            std::min(bounds.bulgeAtLeast[length + 1],
                     counted ? freeEnergy({0.0, loop.bulge}) + penaltyMin : inf);
        bounds.internalAtLeast[length] =
            std::min(bounds.internalAtLeast[length + 1],
                     counted ? freeEnergy({0.0, loop.internal}) + loopMismatchMin : inf);
    }
    bounds.exact[nn::maxLoopLength + 1] = inf;
    bounds.anyStep = stackMin;
    bounds.exactAtLeast[nn::maxLoopLength + 1] = inf;
    for (int length = nn::maxLoopLength; length >= 0; --length) {
        bounds.exactAtLeast[length] = std::min(bounds.exact[length], bounds.exactAtLeast[length + 1]);
    }
    for (int length = 1; length <= nn::maxLoopLength; ++length) {
        bounds.anyStep = std::min(bounds.anyStep, bounds.exact[length]);
    }
    return bounds;
}

// The melting temperature (K) a term or partial structure is compared by: with the
// duplex initiation and the strand term (offsetS) for dimers.
inline double compareKelvin(double dH, double dS, double offsetH, double offsetS) {
    return meltingKelvin(dH + offsetH, dS + offsetS);
}

// Terms at the end of a helix whose end pair is (p, q), p on the strand whose 3' side
// is open (over: the base 3' of p, under: the base 5' of q, noBase where the strand
// ends). Always the A.T penalty of an A.T end pair; besides it the terminal mismatch or
// the dangling ends of unpaired neighbours, when that term is stabilising on its own at
// the temperature (dG < 0) and raises the melting temperature of the lone end. Bases
// next to the end that could pair add nothing (the helix would rather grow).
Step endTerm(int p, int q, int over, int under, double kelvin, double offsetH, double offsetS) {
    const Step penalty = isAt(p) ? Step{nn::terminalAtDH, nn::terminalAtDS} : Step{0.0, 0.0};
    if (canPair(over, under)) {
        return penalty;
    }
    Step best = penalty;
    double bestKelvin = compareKelvin(penalty.dH, penalty.dS, offsetH, offsetS);
    auto offer = [&](const Step& extra) {
        if (!allowed(extra)) {
            return;
        }
        const Step with{penalty.dH + extra.dH, penalty.dS + extra.dS};
        if (!(with.dH - kelvin * with.dS < 0.0)) {
            return;
        }
        const double withKelvin = compareKelvin(with.dH, with.dS, offsetH, offsetS);
        if (withKelvin > bestKelvin) {
            best = with;
            bestKelvin = withKelvin;
        }
    };
    const Step three = over < noBase ? lookup(nn::dangle3, p, q, over) : Step{inf, inf};
    const Step five = under < noBase ? lookup(nn::dangle5, p, q, under) : Step{inf, inf};
    if (over < noBase && under < noBase) {
        offer(lookup(nn::terminalMismatch, p, over, q, under));
        if (allowed(three) && allowed(five)) {
            offer({three.dH + five.dH, three.dS + five.dS});
        }
    } else if (over < noBase) {
        offer(three);
    } else if (under < noBase) {
        offer(five);
    }
    return best;
}

// How much more a loop of the rest bounds (restBounds) costs per unpaired base.
constexpr double restLengthStep = 100.0; // cal/mol

// The terms the rest bounds use, as free energies at the temperature (cal/mol); index 4
// (not a, c, g, t) gives inf.
struct FreeEnergies {
    double stack[5][5][5][5];
    double mismatch[5][5][5][5];         // single mismatch stacks
    double internalMismatch[5][5][5][5]; // terminal mismatches next to internal loops
    double bulgeOne;                     // a bulge of one base, besides its stack
    double bulgeTwo;                     // a bulge of two, besides the A.T penalties
    double atPenalty[5];                 // of a pair by its base (0 for c, g and none)
    // The length terms of long loops (three or more bases) with restLengthStep per base
    // taken off: the least over every length.
    double internalBase;
    double bulgeBase;
};

FreeEnergies freeEnergies(double kelvin) {
    FreeEnergies terms;
    auto g = [kelvin](const Step& step) { return allowed(step) ? step.dH - kelvin * step.dS : inf; };
    for (int p = 0; p <= noBase; ++p) {
        for (int q = 0; q <= noBase; ++q) {
            for (int r = 0; r <= noBase; ++r) {
                for (int t = 0; t <= noBase; ++t) {
                    terms.stack[p][q][r][t] = g(lookup(nn::stack, p, q, r, t));
                    terms.mismatch[p][q][r][t] = g(lookup(nn::mismatchStack, p, q, r, t));
                    terms.internalMismatch[p][q][r][t] = g(lookup(nn::internalLoopMismatch, p, q, r, t));
                }
            }
        }
    }
    terms.bulgeOne = g({0.0, nn::loopEntropies[1].bulge});
    terms.bulgeTwo = g({0.0, nn::loopEntropies[2].bulge});
    const double penalty = g({nn::terminalAtDH, nn::terminalAtDS});
    for (int base = 0; base <= noBase; ++base) {
        terms.atPenalty[base] = isAt(base) ? penalty : 0.0;
    }
    terms.internalBase = inf;
    terms.bulgeBase = inf;
    for (int length = 3; length <= nn::maxLoopLength; ++length) {
        terms.internalBase = std::min(terms.internalBase, g({0.0, nn::loopEntropies[length].internal}) -
                                                              restLengthStep * length);
        terms.bulgeBase = std::min(terms.bulgeBase, g({0.0, nn::loopEntropies[length].bulge}) -
                                                        restLengthStep * length);
    }
    return terms;
}

struct SaltTerms {
    double perStep = 0.0;    // cal/(K mol) per base pair after the first
    double strandTerm = 0.0; // R ln(C / 4), cal/(K mol)
    double kelvin = 310.15;  // temperature dG is given at
};

SaltTerms saltTerms(const StructureConditions& conditions) {
    SaltTerms terms;
    terms.perStep = saltEntropyPerStep(conditions);
    // Two different strands, each at C: R ln(C / 4).
    terms.strandTerm = gasConstant * std::log(conditions.dnaNanoMolar * 1e-9 / 4.0);
    terms.kelvin = conditions.temperatureC + kelvinOffset;
    return terms;
}

// dG and Tm of a chosen structure: its 1 M sums with the salt term of every pair after
// the first.
Structure finish(double dH, double dS, int pairs, double strandTerm, const SaltTerms& salt) {
    Structure result;
    const double totalS = dS + salt.perStep * std::max(pairs - 1, 0);
    result.found = true;
    result.dg = (dH - salt.kelvin * totalS) / 1000.0;
    result.tm = dH / (totalS + strandTerm) - kelvinOffset;
    return result;
}

// End terms of a helix end for every end pair and neighbours: [p][q][over][under],
// noBase (4) standing for a strand end.
using EndTable = std::array<Step, 5 * 5 * 5 * 5>;

inline std::size_t endIndex(int p, int q, int over, int under) {
    return static_cast<std::size_t>(((p * 5 + q) * 5 + over) * 5 + under);
}

EndTable endTable(double kelvin, double offsetS) {
    EndTable table;
    table.fill(Step{inf, inf});
    for (int p = 0; p < noBase; ++p) {
        for (int q = 0; q < noBase; ++q) {
            for (int over = 0; over <= noBase; ++over) {
                for (int under = 0; under <= noBase; ++under) {
                    table[endIndex(p, q, over, under)] =
                        endTerm(p, q, over, under, kelvin, nn::initiationDH, offsetS);
                }
            }
        }
    }
    return table;
}

} // namespace

// Everything the alignment needs that depends on the conditions only.
struct StructureModel::Terms {
    StructureConditions conditions;
    SaltTerms salt;
    double symmetricStrandTerm = 0.0; // R ln(C), one self-complementary species
    LoopBounds bounds;
    EndTable ends;          // two strands: offsets with R ln(C / 4)
    EndTable symmetricEnds; // one self-complementary strand: R ln(C)
    FreeEnergies free;
};

namespace {

using Terms = StructureModel::Terms;

// What an alignment table may leave out. A structure is its partial structure up to one
// of its pairs plus the rest (its later pairs, its closing end and the initiation). With
// `rest` a lower bound of the rest at each cell (cal/mol at the temperature, indexed as
// the table indexes its cells), a lower bound of the partial g there, and `bound` the g
// (1 M sums) of a structure known to exist, a cell whose partial g, or the lower bound
// of it, reaches bound + margin - rest cannot be part of a structure that beats the
// bound, and is left empty. The table keeps lowering the bound to the best structure it
// has found, so only its anywhere() is kept whole (and its atFirstEnd() where
// lastRowRest is given). The margin of 1 cal/mol, far above
// the rounding of the sums, keeps every structure within the bound, so the result and
// its ties are those of the whole table.
struct Pruning {
    const double* rest = nullptr; // none: nothing is left out (the whole table)
    // The partial g bounds, as the rest bounds of the table read from the other strand
    // (its cell (m-1-k, n-1-i) is the pair (i, k) here, and they count the initiation);
    // none: the cells are bounded by their own g only.
    const double* otherRest = nullptr;
    double bound = inf;
    // Also kept, where given: what may beat lastRowBound (the g of a structure known to
    // exist whose last pair holds a's 3'-terminal base) with such a last pair, by the
    // rest bounds of those structures (lastRowRest, indexed as rest). The table's
    // atFirstEnd() is then kept whole too, with its bound lowered likewise.
    const double* lastRowRest = nullptr;
    double lastRowBound = inf;
};

constexpr double pruningMargin = 1.0; // cal/mol

// The alignment of a (5' to 3') with b read 3' to 5' (bRev): pair (i, k) is a[i]
// opposite bRev[k]. Each cell keeps the partial structure of lowest free energy at the
// temperature from a first pair up to (i, k) (1 M sums without the initiation; the salt
// term, the same per pair, is added to the result). The result is the complete structure
// of lowest dG, with its end terms and the initiation, over all last pairs. Primer3's
// ntthal computes the same alignment.
class DimerTable {
public:
    // Where structures may start: anywhere, or only on a pair that holds bRev[0] (b's
    // 3'-terminal base), which makes anywhere() the best structure holding that base.
    enum class Starts { Anywhere, FirstColumn };

    DimerTable(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& bRev,
               const Terms& terms, bool symmetric, const Pruning& pruning, Starts starts)
        : a_(a), b_(bRev), n_(static_cast<int>(a.size())), m_(static_cast<int>(bRev.size())),
          pruning_(pruning), starts_(starts), bound_(pruning.bound),
          lastRowBound_(pruning.lastRowBound),
          kelvin_(terms.salt.kelvin), endTable_(symmetric ? terms.symmetricEnds : terms.ends),
          bounds_(terms.bounds),
          initiationG_(nn::initiationDH - terms.salt.kelvin * nn::initiationDS) {
        // One block for every array of the table (all uninitialised to start with), in
        // the order of their alignment.
        const std::size_t n = static_cast<std::size_t>(n_);
        const std::size_t m = static_cast<std::size_t>(m_);
        const std::size_t cellCount = n * m;
        const std::size_t bytes = cellCount * sizeof(Cell) + (3 * cellCount + m) * sizeof(double) +
                                  2 * n * sizeof(const double*) +
                                  (m + 1 + (noBase + 1) * (m + 1)) * sizeof(int);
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
        take(prefixRows_, n);
        take(cornerRows_, n);
        take(columns_, m + 1);
        take(below_, (noBase + 1) * (m + 1));
        std::fill_n(noRow_, m, inf);
        // The columns of each base of b, ascending, one base after the other; a row pairs
        // with the columns of its base's partner. below_[base * (m + 1) + k]: the place in
        // columns_ of that base's first column at k or after (so the ones before it lie
        // below k). Without a branch on the bases, which random strands would mispredict:
        // every column is written at the next place, which moves on only for the base's
        // own.
        int place = 0;
        for (int base = 0; base <= noBase; ++base) {
            int* const starts = below_ + static_cast<std::size_t>(base) * (m + 1);
            for (int k = 0; k < m_; ++k) {
                starts[k] = place;
                columns_[static_cast<std::size_t>(place)] = k;
                place += base < noBase && b_[k] == base ? 1 : 0;
            }
            starts[m_] = place;
        }
        // Only the best g of a cell is read before it is known to hold a structure.
        std::fill_n(g_, cellCount, inf);
        fill();
    }

    // The complete structure of lowest dG (1 M sums with initiation and end terms).
    struct Complete {
        double dH = 0.0;
        double dS = 0.0;
        int pairs = 0;
        double g = inf;
    };
    const Complete& anywhere() const { return anywhere_; }
    // Of a whole table, or one given Pruning::lastRowRest: the best structure whose last
    // pair holds a's 3'-terminal base.
    const Complete& atFirstEnd() const { return atFirstEnd_; }

private:
    std::size_t index(int i, int k) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(m_) +
               static_cast<std::size_t>(k);
    }

    // Free energy at the temperature, cal/mol, from 1 M sums.
    double freeEnergy(double dH, double dS) const {
        return dH - kelvin_ * dS;
    }

    // The place in columns_ of row i's first pairable column at k or after (a row of a
    // base that pairs with nothing has none).
    int below(int i, int k) const {
        const std::size_t partner = static_cast<std::size_t>(partnerOf(a_[i]));
        return below_[partner * static_cast<std::size_t>(m_ + 1) +
                      static_cast<std::size_t>(k)];
    }

    void fill() {
        for (int i = 0; i < n_; ++i) {
            bool kept = false; // a cell of the row holds a structure
            // Where structures start on the first column only, a row with none kept above
            // it has nothing to extend: only its first column can hold one.
            const bool nothingAbove =
                i == 0 || cornerRows_[static_cast<std::size_t>(i - 1)][m_ - 1] == inf;
            const int endSlot =
                starts_ == Starts::FirstColumn && nothingAbove ? below(i, 1) : below(i, m_);
            for (int slot = below(i, 0); slot < endSlot; ++slot) {
                const int k = columns_[static_cast<std::size_t>(slot)];
                const std::size_t at = index(i, k);
                // Built in a local (kept in registers) and stored when done; every cell it
                // reads lies in an earlier row.
                Partial cell;
                const Cell* const cells = cells_;
                const double* const gs = g_;
                // A candidate must beat the cell so far and stay below the limit: of the
                // structures anywhere, or of those ending on a's 3' base where these are
                // kept too.
                double cap = pruning_.rest != nullptr ? bound_ + pruningMargin - pruning_.rest[at] : inf;
                if (pruning_.lastRowRest != nullptr) {
                    cap = std::max(cap, lastRowBound_ + pruningMargin - pruning_.lastRowRest[at]);
                }
                auto bar = [&cell, cap] { return std::min(cell.g, cap); };
                const double* const exact = bounds_.exact;
                // Opening the helix here: the end seen from the left, turned so that b's
                // strand is the one whose 3' side is open.
                if (pruning_.otherRest != nullptr &&
                    pruning_.otherRest[static_cast<std::size_t>(m_ - 1 - k) * static_cast<std::size_t>(n_) +
                                       static_cast<std::size_t>(n_ - 1 - i)] -
                            initiationG_ >=
                        cap) {
                    continue; // left empty
                }
                if (starts_ == Starts::Anywhere || k == 0) {
                    const Step start = endTable_[endIndex(b_[k], a_[i], k > 0 ? b_[k - 1] : noBase,
                                                          i > 0 ? a_[i - 1] : noBase)];
                    cell = {start.dH, start.dS, 1, freeEnergy(start.dH, start.dS)};
                }
                // Every other candidate adds a step to a cell above and left of this one.
                if (cell.g >= cap &&
                    (i == 0 || k == 0 || cornerRows_[static_cast<std::size_t>(i - 1)][k - 1] + bounds_.anyStep >= cap)) {
                    continue;
                }
                if (i > 0 && k > 0) {
                    const std::size_t before = index(i - 1, k - 1);
                    if (g_[before] != inf) {
                        const Cell& previous = cells_[before];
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
                        const std::size_t place = index(ii, kk);
                        if (gs[place] + exact[gap1 + gap2] >= bar()) {
                            return; // also every cell without a structure (g = inf)
                        }
                        const Step loop = loopTerm(a_[ii], b_[kk], a_[ii + 1], b_[kk + 1], a_[i],
                                                   b_[k], a_[i - 1], b_[k - 1], gap1, gap2);
                        if (!allowed(loop)) {
                            return;
                        }
                        const Cell& inner = cells[place];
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
                    // Three or more unpaired bases. The terms on this cell's side are
                    // known: its own A.T penalty closing a bulge, its own terminal
                    // mismatch closing an internal loop; so a row whose lowest g below k
                    // plus the smallest such loop does not beat the cell is skipped.
                    const double penalty = freeEnergy(isAt(a_[i]) ? nn::terminalAtDH : 0.0,
                                                      isAt(a_[i]) ? nn::terminalAtDS : 0.0);
                    const Step near = lookup(nn::internalLoopMismatch, b_[k], b_[k - 1], a_[i], a_[i - 1]);
                    const double longLoopMin =
                        std::min(bounds_.bulgeAtLeast[3] + penalty,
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
                        if (prefixRows_[static_cast<std::size_t>(ii)][k - 1] + longLoopMin >= bar()) {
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
                if (cell.g >= cap) {
                    cell = Partial{};
                }
                cells_[at] = {cell.dH, cell.dS, cell.pairs};
                g_[at] = cell.g;
                kept = kept || cell.g != inf;
            }
            // A row without a structure (most, in a bounded table) has no minima of its
            // own: its lowest g is inf throughout, and the lowest g up to it that of the
            // row above.
            if (!kept) {
                prefixRows_[static_cast<std::size_t>(i)] = noRow_;
                cornerRows_[static_cast<std::size_t>(i)] =
                    i > 0 ? cornerRows_[static_cast<std::size_t>(i - 1)] : noRow_;
                continue;
            }
            // The running minimum of g along the finished row, and the complete
            // structures that end in it (in the order i, then k, the first of equal dG
            // kept).
            double* const prefix = prefixMin_ + index(i, 0);
            double* const corner = cornerMin_ + index(i, 0);
            const double* const above = i > 0 ? cornerRows_[static_cast<std::size_t>(i - 1)] : noRow_;
            prefixRows_[static_cast<std::size_t>(i)] = prefix;
            cornerRows_[static_cast<std::size_t>(i)] = corner;
            double running = inf;
            for (int k = 0; k < m_; ++k) {
                const double g = g_[index(i, k)];
                running = std::min(running, g);
                prefix[k] = running;
                if (g == inf) {
                    continue;
                }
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
            // A structure found bounds what the rest of the table may keep.
            bound_ = std::min(bound_, anywhere_.g);
            lastRowBound_ = std::min(lastRowBound_, atFirstEnd_.g);
            // And the lowest g up to row i and column k.
            for (int k = 0; k < m_; ++k) {
                corner[k] = std::min(above[k], prefix[k]);
            }
        }
    }

    const std::vector<std::uint8_t>& a_;
    const std::vector<std::uint8_t>& b_;
    int n_;
    int m_;
    const Pruning& pruning_;
    Starts starts_;
    double bound_; // the pruning bound, lowered as structures are found
    double lastRowBound_; // the same for structures ending on a's 3' base
    double kelvin_;
    const EndTable& endTable_;
    const LoopBounds& bounds_;
    // A cell as Partial keeps it but for its g, which g_ holds apart (the loop search
    // reads the g of far more cells than it takes); without initial values, as only g_
    // is read before the cell is written.
    struct Cell {
        double dH;
        double dS;
        int pairs;
    };
    Complete anywhere_;
    Complete atFirstEnd_;
    double initiationG_;
    std::unique_ptr<std::byte[]> memory_; // holds the arrays below
    Cell* cells_;
    double* g_; // the g of each cell, inf where it holds no structure
    int* columns_;
    int* below_;
    // Written row by row and read only in rows already written.
    double* prefixMin_; // [i][k]: the lowest g of row i at k or before
    double* cornerMin_; // [i][k]: the lowest g of rows up to i, columns up to k
    // Row i of each: its own, or shared (noRow_, or the row above) where it has no structure.
    const double** prefixRows_;
    const double** cornerRows_;
    double* noRow_; // m inf
};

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
                        const EndTable& ends, const FreeEnergies& free, double kelvin) {
    const int n = static_cast<int>(a.size());
    const int m = static_cast<int>(bRev.size());
    const double* const penalties = free.atPenalty;
    const double initiationG = nn::initiationDH - kelvin * nn::initiationDS;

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
    const std::size_t workCells = static_cast<std::size_t>(workRows) * static_cast<std::size_t>(width);
    const std::unique_ptr<std::byte[]> memory(
        new std::byte[workCells * sizeof(Work) + static_cast<std::size_t>(n + m) + 8]);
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
        double close5[5];
        double mismatch5[5];
        double internal5[5];
        double open5[5];
        double near5[5];
        for (int base = 0; base <= noBase; ++base) {
            if (p == noBase) {
                close5[base] = mismatch5[base] = internal5[base] = open5[base] = near5[base] = inf;
                continue;
            }
            const Step& close = ends[endIndex(p, q, p1, base)];
            close5[base] = close.dH - kelvin * close.dS + initiationG;
            mismatch5[base] =
                free.mismatch[p][p1][q][base] + free.mismatch[partnerOf(p2)][base][p2][p1];
            internal5[base] =
                free.internalMismatch[p][p1][q][base] + free.internalBase + 2.0 * restLengthStep;
            const Step& open = ends[endIndex(q, p, base, p0)];
            open5[base] = open.dH - kelvin * open.dS;
            near5[base] = free.internalMismatch[q][base][p][p0];
        }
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
        for (int k = m - 1; k >= 0; --k) {
            Work& here = row[k];
            here.rest = none;
            here.helix = none;
            const bool pairs = p != noBase && B(k) == q;
            if (pairs) {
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
            // A pair that cannot form (rest inf) only passes the reach on.
            const ModePair near = both(pairs ? near5[B(k - 1)] : inf);
            const ModePair closing = both(pairs ? penalty : inf);
            const ModePair lengthStep = both(restLengthStep);
            const Work& right = row[k + 1];
            const Work& below = row1[k];
            here.internalReach = lower(here.rest + near,
                                       lower(right.internalReach, below.internalReach) + lengthStep);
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

// The rest bounds for structures anywhere, and with `atFirstEnd` also those for
// structures that end on a's 3'-terminal base (empty otherwise).
RestBounds restBounds(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& bRev,
                      const EndTable& ends, const FreeEnergies& free, double kelvin, bool atFirstEnd) {
    return atFirstEnd ? restBoundsOf<2>(a, bRev, ends, free, kelvin)
                      : restBoundsOf<1>(a, bRev, ends, free, kelvin);
}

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
        key[x] = static_cast<char>(base >= 'A' && base <= 'Z' ? base - 'A' + 'a' : base);
    }
    const nn::SpecialLoop* end = table + count;
    const nn::SpecialLoop* found = std::lower_bound(
        table, end, key, [](const nn::SpecialLoop& entry, const char* wanted) {
            return std::strncmp(entry.sequence, wanted, length) < 0;
        });
    if (found != end && std::strncmp(found->sequence, key, length) == 0) {
        return {found->dH, found->dS};
    }
    return {0.0, 0.0};
}

} // namespace

double saltEntropyPerStep(const StructureConditions& conditions) {
    const double sodium = monovalentEquivalent(conditions.monovalentMilliMolar,
                                               conditions.divalentMilliMolar,
                                               conditions.dntpMilliMolar);
    return 0.368 * std::log(sodium / 1000.0);
}

StructureModel::StructureModel(const StructureConditions& conditions) {
    // monovalentEquivalent refuses negative concentrations; the salt term needs some
    // cations, the strand term some DNA.
    if (!(monovalentEquivalent(conditions.monovalentMilliMolar, conditions.divalentMilliMolar,
                               conditions.dntpMilliMolar) > 0.0)) {
        throw std::invalid_argument("structure conditions without any cations");
    }
    if (!(conditions.dnaNanoMolar > 0.0) || !std::isfinite(conditions.dnaNanoMolar)) {
        throw std::invalid_argument("structure conditions need a positive DNA concentration");
    }
    if (!(conditions.temperatureC > -kelvinOffset) || !std::isfinite(conditions.temperatureC)) {
        throw std::invalid_argument("structure conditions need a temperature above absolute zero");
    }
    auto terms = std::make_shared<Terms>();
    terms->conditions = conditions;
    terms->salt = saltTerms(conditions);
    terms->symmetricStrandTerm = gasConstant * std::log(conditions.dnaNanoMolar * 1e-9);
    terms->bounds = loopBounds(terms->salt.kelvin);
    terms->ends = endTable(terms->salt.kelvin, nn::initiationDS + terms->salt.strandTerm);
    terms->symmetricEnds = endTable(terms->salt.kelvin, nn::initiationDS + terms->symmetricStrandTerm);
    terms->free = freeEnergies(terms->salt.kelvin);
    terms_ = std::move(terms);
}

const StructureConditions& StructureModel::conditions() const {
    return terms_->conditions;
}

namespace {

// The two strands of a dimer as the alignment reads them, and the strand term that
// goes with them.
struct DimerStrands {
    std::vector<std::uint8_t> top;    // a, 5' to 3'
    std::vector<std::uint8_t> bottom; // b, 3' to 5'
    bool selfComplementary = false;
    double strandTerm = 0.0; // cal/(K mol)

    DimerStrands(std::string_view a, std::string_view b, const Terms& terms)
        : top(encode(a, false)), bottom(encode(b, true)) {
        // The dimer of a self-complementary strand with itself forms from one species:
        // R ln(C) instead of R ln(C / 4) (SantaLucia 1998). Two different strands that
        // happen to be complementary (a primer on its perfect template) keep C / 4.
        selfComplementary = top.size() == bottom.size();
        for (std::size_t i = 0; selfComplementary && i < top.size(); ++i) {
            selfComplementary = top[i] == bottom[top.size() - 1 - i] && canPair(top[i], bottom[i]);
        }
        strandTerm = selfComplementary ? terms.symmetricStrandTerm : terms.salt.strandTerm;
    }
};

Structure finished(const DimerTable::Complete& complete, const DimerStrands& strands,
                   const Terms& terms) {
    if (complete.g == inf) {
        return {};
    }
    return finish(complete.dH, complete.dS, complete.pairs, strands.strandTerm, terms.salt);
}

// The bounded alignments of a with b (Pruning): the table of a with b ("forward", rows a,
// columns b read 3' to 5') and that of b with a ("back"), whose cell (i, k) is the pair
// (n-1-k, m-1-i) of the forward table: the same structures read from the other strand.
// What the rest of a structure adds beyond a cell in one table is what its part up to
// the pair adds in the other, plus the initiation, so each table's rest bounds bound the
// other's partial structures (only the back table's rest bounds are worked out for
// that; no back table is filled). Each structure asked for comes from a forward table
// that leaves out what cannot beat the best plain helix of its kind: the dimer anywhere
// and a's 3'-end dimer from one table, which keeps what may beat either (a's ends on
// its last row); b's 3'-end dimer from a table with every structure starting on b's
// 3'-terminal base. Starting that end dimer at its end keeps its table small, as a
// structure far from the end must reach it through loops, whose cost the table knows
// exactly; a's, kept in the table of the dimer anywhere, costs less there than in a
// table of its own, which would start on a's end in the back table.
class PairAlignment {
public:
    // withEnds: the 3'-end dimers are wanted too. Without them only the forward table's
    // rest bounds are worked out: for the dimer anywhere alone (a primer on its template
    // site) the bound on the partial g costs more than it saves.
    PairAlignment(std::string_view a, std::string_view b, const Terms& terms, bool withEnds = true)
        : terms_(terms), forward_(a, b, terms), back_(b, a, terms),
          n_(static_cast<int>(a.size())), m_(static_cast<int>(b.size())),
          ends_(forward_.selfComplementary ? terms.symmetricEnds : terms.ends) {
        const double kelvin = terms.salt.kelvin;
        forwardRest_ = restBounds(forward_.top, forward_.bottom, ends_, terms.free, kelvin, withEnds);
        if (forwardRest_.helices.anywhere == inf) {
            return; // no base pairs with any other: nothing to align
        }
        const bool sameTables = back_.top == forward_.top && back_.bottom == forward_.bottom;
        if (sameTables) {
            backRest_ = &forwardRest_;
        } else if (withEnds) {
            ownBackRest_ = restBounds(back_.top, back_.bottom, ends_, terms.free, kelvin, true);
        }
    }

    PairAlignment(const PairAlignment&) = delete; // backRest_ may point into itself
    PairAlignment& operator=(const PairAlignment&) = delete;

    // The dimer anywhere.
    Structure anywhere() const {
        if (forwardRest_.helices.anywhere == inf) {
            return {};
        }
        return bounded(forward_, forwardRest_.anywhere.get(), backRest_->anywhere.get(),
                       forwardRest_.helices.anywhere,
                       DimerTable::Starts::Anywhere);
    }

    // The dimer anywhere and a's 3'-end dimer, from the one forward table that also keeps
    // what may beat the best plain helix ending on a's 3'-terminal base. Only with ends
    // (see the constructor).
    DimerPair anywhereAndEndOfFirst() const {
        if (forwardRest_.helices.anywhere == inf) {
            return {};
        }
        Pruning pruning;
        pruning.rest = forwardRest_.anywhere.get();
        pruning.otherRest = backRest_->anywhere.get();
        pruning.bound = forwardRest_.helices.anywhere;
        const bool endOfFirst = forwardRest_.helices.atFirstEnd != inf;
        if (endOfFirst) {
            pruning.lastRowRest = forwardRest_.atFirstEnd.get();
            pruning.lastRowBound = forwardRest_.helices.atFirstEnd;
        }
        const DimerTable table(forward_.top, forward_.bottom, terms_, forward_.selfComplementary,
                               pruning, DimerTable::Starts::Anywhere);
        return {finished(table.anywhere(), forward_, terms_),
                endOfFirst ? finished(table.atFirstEnd(), forward_, terms_) : Structure{}};
    }

    // b's 3'-end dimer where its g (1 M sums) stays within `bound` (cal/mol; inf:
    // always): beyond it the structure found may be another or none. Only with ends.
    Structure endOfSecond(double bound = inf) const {
        if (forwardRest_.helices.fromFirstColumn == inf) {
            return {};
        }
        return bounded(forward_, forwardRest_.anywhere.get(), backRest_->atFirstEnd.get(),
                       std::min(forwardRest_.helices.fromFirstColumn, bound), DimerTable::Starts::FirstColumn);
    }

    // The g (1 M sums, cal/mol) a structure of these strands must stay within for its dG
    // (the salt term of each pair after the first added, s per pair) to reach dg
    // (kcal/mol): dg itself when s is not negative, and with room for the most pairs the
    // strands allow when it is (salt above 1 M).
    double gBoundFor(double dg) const {
        const double perPair = -terms_.salt.kelvin * terms_.salt.perStep;
        return dg * 1000.0 - std::min(0.0, perPair) * (static_cast<double>(std::min(n_, m_)) - 1.0);
    }

private:
    // The best structure of a table (starting where `starts` says) within `bound`; rest:
    // its rest bounds, otherRest: those of the table read from the other strand for the
    // same start rule (anywhere, or ending on the base the structures here start on).
    // (otherRest null: none.)
    Structure bounded(const DimerStrands& strands, const double* rest, const double* otherRest,
                      double bound, DimerTable::Starts starts) const {
        Pruning pruning;
        pruning.rest = rest;
        pruning.otherRest = otherRest;
        pruning.bound = bound;
        const DimerTable table(strands.top, strands.bottom, terms_, strands.selfComplementary,
                               pruning, starts);
        return finished(table.anywhere(), strands, terms_);
    }

    const Terms& terms_;
    DimerStrands forward_;
    DimerStrands back_;
    int n_;
    int m_;
    const EndTable& ends_;
    RestBounds forwardRest_;
    RestBounds ownBackRest_;
    // The rest bounds of the table read from the other strand: ownBackRest_, or
    // forwardRest_ where both tables are the same (a strand with itself).
    const RestBounds* backRest_ = &ownBackRest_;
};

// Tables up to this many cells are bounded (PairAlignment). Larger ones, which only
// primers far longer than PCR primers give, are computed whole: there the rest bounds
// cost more than they save (measured on random strands: bounded pairs of 100-mers take
// 0.9 times the whole tables, of 200-mers 1.6 times).
constexpr std::size_t maxBoundedCells = 64 * 64;

bool bounded(std::string_view a, std::string_view b) {
    return a.size() * b.size() <= maxBoundedCells;
}

// The dimer anywhere and a's 3'-end dimer from the whole table of a with b.
DimerPair wholeDimers(std::string_view a, std::string_view b, const Terms& terms) {
    const DimerStrands strands(a, b, terms);
    const Pruning whole;
    const DimerTable table(strands.top, strands.bottom, terms, strands.selfComplementary, whole,
                           DimerTable::Starts::Anywhere);
    return {finished(table.anywhere(), strands, terms), finished(table.atFirstEnd(), strands, terms)};
}

} // namespace

DimerPair StructureModel::dimerBothModes(std::string_view a, std::string_view b) const {
    checkLength(a);
    checkLength(b);
    if (a.empty() || b.empty()) {
        return {};
    }
    // A strand with itself needs one rest-bound pass for both of its bounded tables; two
    // different strands would need two, and one whole table is cheaper.
    if (a == b && bounded(a, b)) {
        const PairAlignment alignment(a, b, *terms_);
        return alignment.anywhereAndEndOfFirst();
    }
    return wholeDimers(a, b, *terms_);
}

PairDimers StructureModel::pairDimers(std::string_view a, std::string_view b) const {
    checkLength(a);
    checkLength(b);
    PairDimers result;
    if (a.empty() || b.empty()) {
        return result;
    }
    Structure endOfFirst;
    Structure endOfSecond;
    if (bounded(a, b)) {
        const PairAlignment alignment(a, b, *terms_);
        const DimerPair first = alignment.anywhereAndEndOfFirst();
        result.any = first.any;
        endOfFirst = first.endOfFirst;
        // b's 3'-end dimer is wanted only where it is at least as stable as a's.
        endOfSecond = alignment.endOfSecond(endOfFirst.found ? alignment.gBoundFor(endOfFirst.dg) : inf);
    } else {
        const DimerPair forward = wholeDimers(a, b, *terms_);
        result.any = forward.any;
        endOfFirst = forward.endOfFirst;
        endOfSecond = wholeDimers(b, a, *terms_).endOfFirst;
    }
    const bool second = endOfSecond.found && (!endOfFirst.found || endOfSecond.dg < endOfFirst.dg);
    result.end = second ? endOfSecond : endOfFirst;
    return result;
}

Structure StructureModel::templateDuplex(std::string_view primer, std::string_view site) const {
    checkLength(site);
    // The strand the primer anneals to is the reverse complement of the site.
    std::string complement(site.size(), 'n');
    for (std::size_t i = 0; i < site.size(); ++i) {
        switch (baseCodeTable.code[static_cast<unsigned char>(site[site.size() - 1 - i])]) {
        case 0:
            complement[i] = 't';
            break;
        case 1:
            complement[i] = 'g';
            break;
        case 2:
            complement[i] = 'c';
            break;
        case 3:
            complement[i] = 'a';
            break;
        default:
            break;
        }
    }
    checkLength(primer);
    if (primer.empty() || complement.empty()) {
        return {};
    }
    if (!bounded(primer, complement)) {
        return wholeDimers(primer, complement, *terms_).any;
    }
    return PairAlignment(primer, complement, *terms_, false).anywhere();
}

Structure StructureModel::hairpin(std::string_view sequence) const {
    checkLength(sequence);
    Structure result;
    const int n = static_cast<int>(sequence.size());
    constexpr int minHairpinLoop = 3;
    if (n < minHairpinLoop + 2) {
        return result;
    }
    const std::vector<std::uint8_t> s = encode(sequence, false);
    const SaltTerms& salt = terms_->salt;
    const double kelvin = salt.kelvin;
    // closed[i * n + j]: the stem-loop closed by the pair (i, j) of lowest free energy at
    // the temperature (1 M sums).
    std::vector<Partial> closed(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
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
    std::vector<double> inside(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), inf);
    std::vector<double> along(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), inf);
    auto insideOf = [&](int i, int j) -> double& {
        return inside[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                      static_cast<std::size_t>(j)];
    };
    auto alongOf = [&](int i, int j) -> double& {
        return along[static_cast<std::size_t>(i) * static_cast<std::size_t>(n) +
                     static_cast<std::size_t>(j)];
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
            // Inner pair (ii, jj) with gap1 bases on the 5' side and gap2 on the 3' side.
            for (int ii = i + 1; ii <= i + 1 + nn::maxLoopLength && ii < j; ++ii) {
                const int gap1 = ii - i - 1;
                if (gap1 >= 3 && insideOf(ii, j - 1) + bounds.exactAtLeast[gap1] >= cell.g) {
                    break;
                }
                for (int jj = j - 1;
                     jj > ii + minHairpinLoop && gap1 + (j - jj - 1) <= nn::maxLoopLength; --jj) {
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

    // The strand from its 5' end: stem-loops side by side, each with the terms of its
    // outer end pair: the A.T penalty, and one of a 5' dangling base, a 3' dangling base
    // or the terminal mismatch of both neighbours. prefix[x] is the fold of the first x
    // bases; a stem is taken when the fold stays stable (dG < 0 at the temperature)
    // and its melting temperature rises.
    std::vector<Partial> prefix(static_cast<std::size_t>(n) + 1, Partial{0.0, 0.0, 0});
    for (int x = 1; x <= n; ++x) {
        Partial best = prefix[static_cast<std::size_t>(x) - 1];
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
            if (best.pairs == 0 || meltingKelvin(candidate.dH, candidate.dS) >
                                       meltingKelvin(best.dH, best.dS)) {
                best = candidate;
            }
        };
        auto plus = [](const Step& x1, const Step& x2) { return Step{x1.dH + x2.dH, x1.dS + x2.dS}; };
        // Stems ending at the last base of the prefix, and stems ending one base earlier
        // with that base dangling on their 3' side.
        for (int j = x - 1; j >= x - 2 && j >= 0; --j) {
            const bool dangling3 = j == x - 2;
            for (int i = 0; i + minHairpinLoop + 1 <= j; ++i) {
                const Partial& stem = at(i, j);
                if (stem.dH == inf) {
                    continue;
                }
                const Step penalty =
                    isAt(s[j]) ? Step{nn::terminalAtDH, nn::terminalAtDS} : Step{0.0, 0.0};
                if (!dangling3) {
                    offer(i, stem, penalty);
                    if (i > 0) {
                        offer(i - 1, stem, plus(penalty, lookup(nn::dangle5, s[j], s[i], s[i - 1])));
                    }
                } else {
                    offer(i, stem, plus(penalty, lookup(nn::dangle3, s[j], s[i], s[j + 1])));
                    if (i > 0) {
                        offer(i - 1, stem,
                              plus(penalty, lookup(nn::terminalMismatch, s[j], s[j + 1], s[i], s[i - 1])));
                    }
                }
            }
        }
        prefix[static_cast<std::size_t>(x)] = best;
    }
    const Partial& whole = prefix[static_cast<std::size_t>(n)];
    if (whole.pairs == 0) {
        return result;
    }
    // One strand folding: no initiation or strand-concentration term in dG and Tm.
    return finish(whole.dH, whole.dS, whole.pairs, 0.0, salt);
}

DimerPair dimerBothModes(std::string_view a, std::string_view b,
                         const StructureConditions& conditions) {
    return StructureModel(conditions).dimerBothModes(a, b);
}

PairDimers pairDimers(std::string_view a, std::string_view b,
                      const StructureConditions& conditions) {
    return StructureModel(conditions).pairDimers(a, b);
}

Structure dimer(std::string_view a, std::string_view b, const StructureConditions& conditions,
                DimerMode mode) {
    const DimerPair both = dimerBothModes(a, b, conditions);
    return mode == DimerMode::Any ? both.any : both.endOfFirst;
}

Structure hairpin(std::string_view sequence, const StructureConditions& conditions) {
    return StructureModel(conditions).hairpin(sequence);
}

Structure templateDuplex(std::string_view primer, std::string_view site,
                         const StructureConditions& conditions) {
    return StructureModel(conditions).templateDuplex(primer, site);
}

} // namespace zelnor
