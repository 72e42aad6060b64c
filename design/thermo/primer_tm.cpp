#include "design/thermo/primer_tm.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

namespace zelnor {

namespace {

struct NearestNeighbourStep {
    double dH; // kcal/mol
    double dS; // cal/(K mol)
};

// Row and column of the table: 0 a, 1 c, 2 g, 3 t; -1 for anything else
// (case-sensitive: upper-case letters match no row).
struct BaseIndexTable {
    signed char index[256];
    constexpr BaseIndexTable() : index{} {
        for (signed char& entry : index) {
            entry = -1;
        }
        index[static_cast<unsigned char>('a')] = 0;
        index[static_cast<unsigned char>('c')] = 1;
        index[static_cast<unsigned char>('g')] = 2;
        index[static_cast<unsigned char>('t')] = 3;
    }
};
constexpr BaseIndexTable baseIndexTable;

int baseIndex(char base) {
    return baseIndexTable.index[static_cast<unsigned char>(base)];
}

// SantaLucia 1998 unified nearest-neighbour parameters, 1 M NaCl, keyed by the
// dinucleotide read 5' to 3': [first][second].
constexpr NearestNeighbourStep nearestNeighbourTable[4][4] = {
    // aa, ac, ag, at
    {{-7.9, -22.2}, {-8.4, -22.4}, {-7.8, -21.0}, {-7.2, -20.4}},
    // ca, cc, cg, ct
    {{-8.5, -22.7}, {-8.0, -19.9}, {-10.6, -27.2}, {-7.8, -21.0}},
    // ga, gc, gg, gt
    {{-8.2, -22.2}, {-9.8, -24.4}, {-8.0, -19.9}, {-8.4, -22.4}},
    // ta, tc, tg, tt
    {{-7.2, -21.3}, {-8.2, -22.2}, {-8.5, -22.7}, {-7.9, -22.2}},
};

// SantaLucia 1998 initiation with a terminal A.T or G.C pair, once per end.
void addTerminalTerm(char base, NearestNeighbourSums& sums) {
    if (base == 'a' || base == 't') {
        sums.dH += 2.3;
        sums.dS += 4.1;
    } else if (base == 'c' || base == 'g') {
        sums.dH += 0.1;
        sums.dS -= 2.8;
    }
}

// Adds the dinucleotide first-second, if it is a row of the table.
void addPair(char firstBase, char secondBase, NearestNeighbourSums& sums) {
    const int first = baseIndex(firstBase);
    const int second = baseIndex(secondBase);
    if (first >= 0 && second >= 0) {
        const NearestNeighbourStep& step = nearestNeighbourTable[first][second];
        sums.dH += step.dH;
        sums.dS += step.dS;
    }
}

// Adds the dinucleotide that starts at position j.
void addPair(std::string_view primer, std::size_t j, NearestNeighbourSums& sums) {
    addPair(primer[j], primer[j + 1], sums);
}

void addTerminalTerms(std::string_view primer, NearestNeighbourSums& sums) {
    if (!primer.empty()) {
        addTerminalTerm(primer.front(), sums); // 5' end
        addTerminalTerm(primer.back(), sums);  // 3' end
    }
}

// Salt-corrected entropy, denominator and Tm from the sums, in this grouping.
void completeTerms(PrimerTmTerms& terms, std::size_t primerLength, const TmConditions& conditions) {
    const double length = static_cast<double>(primerLength);
    terms.lnNa = conditions.lnNa;
    // SantaLucia salt correction: 0.368 cal/(K mol) per nearest-neighbour step.
    terms.dSsalt = terms.sums.dS + (0.368 * (length - 1.0)) * conditions.lnNa;
    terms.denominator = conditions.strandTerm + terms.dSsalt;
    // dH in kcal/mol, dS in cal/(K mol): scale by 1000 after the division; Kelvin to C.
    terms.tm = (terms.sums.dH / terms.denominator) * 1000.0 - 273.15;
}

// The number of leading characters a and b share. Eight at a time where the machine is
// little-endian (the first differing byte is then the lowest set byte of the XOR);
// candidates of one start position share all but their last few bases.
std::size_t commonPrefixLength(std::string_view a, std::string_view b) {
    const std::size_t limit = std::min(a.size(), b.size());
    std::size_t k = 0;
    if constexpr (std::endian::native == std::endian::little) {
        for (; k + 8 <= limit; k += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a.data() + k, 8);
            std::memcpy(&y, b.data() + k, 8);
            if (x != y) {
                return k + static_cast<std::size_t>(std::countr_zero(x ^ y)) / 8;
            }
        }
    }
    while (k < limit && a[k] == b[k]) {
        ++k;
    }
    return k;
}

} // namespace

NearestNeighbourSums nearestNeighbourSums(std::string_view primer) {
    NearestNeighbourSums sums;
    for (std::size_t j = 0; j + 1 < primer.size(); ++j) {
        addPair(primer, j, sums);
    }
    addTerminalTerms(primer, sums);
    return sums;
}

namespace {

TmConditions tmConditionsForSodium(int strandConcentration, double sodiumMilliMolar) {
    TmConditions conditions;
    // ln[Na+] with [Na+] in mol/L, divided by ln(2.718282) (slightly above 1) rather than 1:
    // the salt term is defined with that rounded value of e.
    conditions.lnNa = std::log(sodiumMilliMolar / 1000.0) / std::log(2.718282);
    // Strand term: C in nM to mol/L, halved for two non-self-complementary strands;
    // gas constant 1.987 cal/(K mol).
    conditions.strandTerm =
        std::log((std::pow(10.0, -9.0) * static_cast<double>(strandConcentration)) / 2.0) * 1.987;
    return conditions;
}

} // namespace

TmConditions tmConditions(int strandConcentration, int cationConcentration) {
    return tmConditionsForSodium(strandConcentration, static_cast<double>(cationConcentration));
}

TmConditions tmConditions(int strandConcentration, int cationConcentration,
                          double divalentMilliMolar, double dntpMilliMolar) {
    return tmConditionsForSodium(strandConcentration,
                                 monovalentEquivalent(static_cast<double>(cationConcentration),
                                                      divalentMilliMolar, dntpMilliMolar));
}

double monovalentEquivalent(double monovalentMilliMolar, double divalentMilliMolar,
                            double dntpMilliMolar) {
    if (!(monovalentMilliMolar >= 0.0) || !(divalentMilliMolar >= 0.0) ||
        !(dntpMilliMolar >= 0.0)) {
        throw std::invalid_argument("cation and dNTP concentrations must not be negative");
    }
    const double freeDivalent = divalentMilliMolar - dntpMilliMolar;
    if (freeDivalent <= 0.0) {
        return monovalentMilliMolar;
    }
    // 120 sqrt(mM) mM: von Ahsen 2001, fitted on duplex Tm over 0.5 to 5 mM Mg2+.
    return monovalentMilliMolar + 120.0 * std::sqrt(freeDivalent);
}

double PrimerTmWithDivalent(std::string_view primer, int strandConcentration,
                            int cationConcentration, double divalentMilliMolar,
                            double dntpMilliMolar) {
    const double sodium = monovalentEquivalent(static_cast<double>(cationConcentration),
                                               divalentMilliMolar, dntpMilliMolar);
    PrimerTmTerms terms;
    terms.sums = nearestNeighbourSums(primer);
    completeTerms(terms, primer.size(), tmConditionsForSodium(strandConcentration, sodium));
    return terms.tm;
}

PrimerTmTerms primerTmTerms(std::string_view primer, int strandConcentration,
                            int cationConcentration) {
    PrimerTmTerms terms;
    terms.sums = nearestNeighbourSums(primer);
    completeTerms(terms, primer.size(), tmConditions(strandConcentration, cationConcentration));
    return terms;
}

double PrimerTm(std::string_view primer, int strandConcentration, int cationConcentration) {
    return primerTmTerms(primer, strandConcentration, cationConcentration).tm;
}

PrimerTmCalculator::PrimerTmCalculator(int strandConcentration, int cationConcentration)
    : PrimerTmCalculator(tmConditions(strandConcentration, cationConcentration)) {}

PrimerTmCalculator::PrimerTmCalculator(const TmConditions& conditions)
    : conditions_(conditions), partial_(1) {}

double PrimerTmCalculator::operator()(std::string_view primer) {
    // The pairs that start before position common - 1 lie wholly in the shared bases.
    const std::size_t common = commonPrefixLength(primer, previous_);
    const std::size_t reused = common > 0 ? common - 1 : 0;
    partial_.resize(std::max<std::size_t>(primer.size(), 1));
    for (std::size_t j = reused; j + 1 < primer.size(); ++j) {
        partial_[j + 1] = partial_[j];
        addPair(primer, j, partial_[j + 1]);
    }
    previous_.assign(primer);

    PrimerTmTerms terms;
    terms.sums = partial_[primer.empty() ? 0 : primer.size() - 1];
    addTerminalTerms(primer, terms.sums);
    completeTerms(terms, primer.size(), conditions_);
    return terms.tm;
}

StretchTmCalculator::StretchTmCalculator(int strandConcentration, int cationConcentration,
                                         std::string_view bases, std::string_view mismatch)
    : StretchTmCalculator(tmConditions(strandConcentration, cationConcentration), bases, mismatch) {
}

StretchTmCalculator::StretchTmCalculator(const TmConditions& conditions, std::string_view bases,
                                         std::string_view mismatch)
    : conditions_(conditions), bases_(bases), mismatch_(mismatch) {
    const std::size_t size = std::min(bases.size(), mismatch.size());
    const auto stepOf = [](char first, char second) {
        Step step;
        const int row = baseIndex(first);
        const int column = baseIndex(second);
        if (row >= 0 && column >= 0) {
            step.dH = nearestNeighbourTable[row][column].dH;
            step.dS = nearestNeighbourTable[row][column].dS;
        }
        return step;
    };
    plain_.resize(size);
    into_.resize(size);
    outOf_.resize(size);
    end_.resize(size);
    for (std::size_t k = 0; k < size; ++k) {
        NearestNeighbourSums end;
        addTerminalTerm(bases[k], end);
        end_[k] = {end.dH, end.dS};
    }
    for (std::size_t k = 0; k + 1 < size; ++k) {
        plain_[k] = stepOf(bases[k], bases[k + 1]);
        outOf_[k] = stepOf(mismatch[k], bases[k + 1]);
    }
    for (std::size_t k = 1; k < size; ++k) {
        into_[k] = stepOf(bases[k - 1], mismatch[k]);
    }
}

void StretchTmCalculator::add(const Step& step, NearestNeighbourSums& sums) {
    sums.dH += step.dH;
    sums.dS += step.dS;
}

double StretchTmCalculator::operator()(std::size_t start, std::size_t length) {
    if (length < 4) {
        // The replaced base is among the first two: no pair before it to reuse.
        std::string text(bases_.substr(start, length));
        if (length >= 3) {
            text[length - 3] = mismatch_[start + length - 3];
        }
        PrimerTmTerms terms;
        terms.sums = nearestNeighbourSums(text);
        completeTerms(terms, length, conditions_);
        return terms.tm;
    }
    // Pairs 0 .. length - 5 lie before the replaced base, at index length - 3. The sums
    // over them grow from the previous stretch's when it had the same start and no more
    // of them (candidates are listed that way); otherwise they start again from the start.
    const std::size_t clean = length - 4;
    if (start != start_ || clean < pairs_) {
        start_ = start;
        pairs_ = 0;
        sums_ = NearestNeighbourSums{};
    }
    for (; pairs_ < clean; ++pairs_) {
        add(plain_[start + pairs_], sums_);
    }
    // The same additions in the same order as nearestNeighbourSums of the text: the pair
    // into the replaced base, the pair out of it, the last pair, then both ends.
    const std::size_t third = start + length - 3;
    PrimerTmTerms terms;
    terms.sums = sums_;
    add(into_[third], terms.sums);
    add(outOf_[third], terms.sums);
    add(plain_[start + length - 2], terms.sums);
    add(end_[start], terms.sums);              // 5' end
    add(end_[start + length - 1], terms.sums); // 3' end
    completeTerms(terms, length, conditions_);
    return terms.tm;
}

} // namespace zelnor
