#include "design/thermo/primer_tm.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelnor {
namespace {

TEST(PrimerTm, WorkedExampleWithIntermediateValues) {
    const std::string primer = "cagtcgatcgatgctagctaga";
    const PrimerTmTerms terms = primerTmTerms(primer, 200, 50);
    EXPECT_NEAR(terms.sums.dH, -172.6, 1e-9);
    EXPECT_NEAR(terms.sums.dS, -469.1, 1e-9);
    EXPECT_NEAR(terms.dSsalt, -492.2510, 5e-5);
    EXPECT_NEAR(terms.denominator, -524.2777, 5e-5);
    EXPECT_NEAR(terms.tm, 56.0649, 5e-5);
    EXPECT_EQ(PrimerTm(primer, 200, 50), terms.tm);
    // ln(0.05) divided by ln(2.718282), which lies just above 1.
    EXPECT_GT(terms.lnNa, std::log(0.05) + 1e-7);
    EXPECT_NEAR(terms.lnNa, std::log(0.05) / 1.0000000631, 1e-9);
}

TEST(NearestNeighbourSums, PairsAndTerminalTerms) {
    struct Case {
        std::string primer;
        double dH;
        double dS;
    };
    const std::vector<Case> cases = {
        {"ac", -8.4 + 2.3 + 0.1, -22.4 + 4.1 - 2.8},
        {"ca", -8.5 + 0.1 + 2.3, -22.7 - 2.8 + 4.1},
        {"a", 2.3 + 2.3, 4.1 + 4.1}, // one base: both terminal terms, no pair
        {"g", 0.2, -5.6},
        {"acg", -8.4 - 10.6 + 2.3 + 0.1, -22.4 - 27.2 + 4.1 - 2.8},
        {"tt", -7.9 + 2.3 + 2.3, -22.2 + 4.1 + 4.1},
        // Characters other than lower-case bases add no pair and no terminal term.
        {"acN", -8.4 + 2.3, -22.4 + 4.1},
        {"AC", 0.0, 0.0},
        {"", 0.0, 0.0},
    };
    for (const Case& c : cases) {
        const NearestNeighbourSums sums = nearestNeighbourSums(c.primer);
        EXPECT_NEAR(sums.dH, c.dH, 1e-12) << c.primer;
        EXPECT_NEAR(sums.dS, c.dS, 1e-12) << c.primer;
    }
}

// Each row of the SantaLucia 1998 unified table, read through a two-base primer whose
// terminal terms are taken off again.
TEST(NearestNeighbourSums, EveryDinucleotideRow) {
    struct Row {
        const char* pair;
        double dH;
        double dS;
    };
    const std::vector<Row> rows = {
        {"aa", -7.9, -22.2}, {"at", -7.2, -20.4}, {"ac", -8.4, -22.4}, {"ag", -7.8, -21.0},
        {"ta", -7.2, -21.3}, {"tt", -7.9, -22.2}, {"tc", -8.2, -22.2}, {"tg", -8.5, -22.7},
        {"ca", -8.5, -22.7}, {"ct", -7.8, -21.0}, {"cc", -8.0, -19.9}, {"cg", -10.6, -27.2},
        {"ga", -8.2, -22.2}, {"gt", -8.4, -22.4}, {"gc", -9.8, -24.4}, {"gg", -8.0, -19.9},
    };
    const auto terminalDH = [](char b) { return (b == 'a' || b == 't') ? 2.3 : 0.1; };
    const auto terminalDS = [](char b) { return (b == 'a' || b == 't') ? 4.1 : -2.8; };
    for (const Row& row : rows) {
        const NearestNeighbourSums sums = nearestNeighbourSums(row.pair);
        EXPECT_NEAR(sums.dH - terminalDH(row.pair[0]) - terminalDH(row.pair[1]), row.dH, 1e-12)
            << row.pair;
        EXPECT_NEAR(sums.dS - terminalDS(row.pair[0]) - terminalDS(row.pair[1]), row.dS, 1e-12)
            << row.pair;
    }
}

TEST(PrimerTm, OneBaseHasNoSaltTerm) {
    EXPECT_DOUBLE_EQ(PrimerTm("a", 200, 50), PrimerTm("a", 200, 1000));
    EXPECT_DOUBLE_EQ(PrimerTm("c", 50, 5), PrimerTm("c", 50, 300));
}

TEST(PrimerTm, DependsOnTheDirectionOfTheText) {
    EXPECT_NE(PrimerTm("aacgtgcatt", 200, 50), PrimerTm("ttacgtgcaa", 200, 50));
}

TEST(PrimerTm, RisesWithStrandAndCationConcentration) {
    const std::string primer = "cagtcgatcgatgctagctaga";
    EXPECT_LT(PrimerTm(primer, 50, 50), PrimerTm(primer, 200, 50));
    EXPECT_LT(PrimerTm(primer, 200, 50), PrimerTm(primer, 1000, 50));
    EXPECT_LT(PrimerTm(primer, 200, 10), PrimerTm(primer, 200, 50));
    EXPECT_LT(PrimerTm(primer, 200, 50), PrimerTm(primer, 200, 500));
}

// The calculator reuses the sums of the bases a primer shares with the previous one; its
// results must be the very doubles PrimerTm gives, whatever the previous primer was.
TEST(PrimerTmCalculator, EqualsPrimerTmBitForBit) {
    const std::vector<std::string> primers = {
        "cagtcgatcgatgctagctaga",
        "cagtcgatcgatgctagctagat",  // one base longer
        "cagtcgatcgatgctagctaaatc", // shares all but the last four
        "cagtcgatcgatgctagct",      // a prefix of the previous one
        "tgcatgcaatcgatcgggatcc",   // shares nothing
        "tgcatgcaatcgatcgggatcc",   // the same again
        "tgcaNgcaatcgatcgg",        // a character that matches no row
        "tgcaNgcaatcgatcggt",       "", "a", "ac", "ca",
    };
    for (const auto& [strand, cation] : {std::pair{200, 50}, std::pair{25, 1000}}) {
        PrimerTmCalculator calculator(strand, cation);
        for (const std::string& primer : primers) {
            SCOPED_TRACE(primer);
            const double expected = PrimerTm(primer, strand, cation);
            const double actual = calculator(primer);
            if (std::isnan(expected)) {
                EXPECT_TRUE(std::isnan(actual));
            } else {
                EXPECT_EQ(actual, expected);
            }
        }
    }
}

// Outer primer candidates: stretches of one flank read from the same start with growing
// lengths, from other starts, revisited and shortened, with the third base from the 3' end
// taken from the mismatch string. Each Tm must be PrimerTm of the stretch's text.
// Flanks of plain bases, and flanks with letters that are no base (masked runs, a
// mismatch base that could not be formed), which add nothing to the sums.
TEST(StretchTmCalculator, EqualsPrimerTmOfTheTextBitForBit) {
    std::mt19937 random(20261222);
    const auto randomText = [&](std::size_t length, std::string_view alphabet) {
        std::string text(length, 'a');
        for (char& base : text) {
            base = alphabet[random() % alphabet.size()];
        }
        return text;
    };
    struct Stretch {
        std::size_t start;
        std::size_t length;
    };
    std::vector<Stretch> stretches;
    for (std::size_t start = 0; start < 40; ++start) {
        for (std::size_t length = 18; length <= 38; ++length) {
            stretches.push_back({start, length});
        }
    }
    // Out of the usual order: shorter after longer, back to an earlier start, very short.
    for (const Stretch stretch :
         {Stretch{5, 30}, Stretch{5, 22}, Stretch{5, 31}, Stretch{0, 25}, Stretch{7, 3},
          Stretch{7, 4}, Stretch{7, 1}, Stretch{7, 0}, Stretch{100, 200}, Stretch{100, 5}}) {
        stretches.push_back(stretch);
    }
    using namespace std::string_view_literals;
    for (const std::string_view alphabet : {"acgt"sv, "acgtacgtnN\0"sv}) {
        const std::string bases = randomText(300, alphabet);
        const std::string mismatch = randomText(300, alphabet);
        for (const auto& [strand, cation] : {std::pair{200, 50}, std::pair{25, 1000}}) {
            StretchTmCalculator calculator(strand, cation, bases, mismatch);
            for (const Stretch& stretch : stretches) {
                std::string text = bases.substr(stretch.start, stretch.length);
                if (stretch.length >= 3) {
                    text[stretch.length - 3] = mismatch[stretch.start + stretch.length - 3];
                }
                SCOPED_TRACE(text);
                const double expected = PrimerTm(text, strand, cation);
                const double actual = calculator(stretch.start, stretch.length);
                if (std::isnan(expected)) {
                    EXPECT_TRUE(std::isnan(actual));
                } else {
                    EXPECT_EQ(std::bit_cast<std::uint64_t>(actual),
                              std::bit_cast<std::uint64_t>(expected));
                }
            }
        }
    }
}

} // namespace
} // namespace zelnor
