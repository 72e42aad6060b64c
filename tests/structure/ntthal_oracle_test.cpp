// The structure alignment against Primer3's ntthal on the same inputs and conditions:
// random primer pairs, designed-looking pairs, known structures and the primers of real
// designs. dG must lie within 0.5 kcal/mol of ntthal's in at least 95% of the cases and
// the flag decision (below or above the threshold) must agree in at least 98%.
#include "design/structure/secondary_structure.h"
#include "tests/structure/primer3_oracle.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <gtest/gtest.h>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace zelnor {
namespace {

const char* const ntthalFlags = "-mv 50 -dv 0 -n 0 -d 50 -t 37";

std::string upper(std::string text) {
    for (char& base : text) {
        base = static_cast<char>(base >= 'a' && base <= 'z' ? base - 'a' + 'A' : base);
    }
    return text;
}

std::string reverseComplement(const std::string& text) {
    std::string out(text.rbegin(), text.rend());
    for (char& base : out) {
        switch (base) {
        case 'A': base = 'T'; break;
        case 'C': base = 'G'; break;
        case 'G': base = 'C'; break;
        case 'T': base = 'A'; break;
        default: break;
        }
    }
    return out;
}

std::string randomBases(std::mt19937& generator, int length, double gc = 0.5) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        // Straight from the generator's output (fixed by the standard), not through a
        // distribution (whose results the standard leaves to the library).
        const bool strong = static_cast<double>(generator() % 1000) < gc * 1000.0;
        const bool second = generator() % 2 == 1;
        out += strong ? (second ? 'G' : 'C') : (second ? 'T' : 'A');
    }
    return out;
}

// Random 18-30-mers, designed-looking pairs (balanced GC, 3' ends that pair over 3 to 8
// bases), known structures, and the primers of real designs.
std::vector<std::pair<std::string, std::string>> dimerCases() {
    std::vector<std::pair<std::string, std::string>> cases;
    std::mt19937 generator(20261222);
    auto length = [](std::mt19937& g) { return 18 + static_cast<int>(g() % 13); };
    for (int i = 0; i < 600; ++i) {
        cases.emplace_back(randomBases(generator, length(generator)),
                           randomBases(generator, length(generator)));
    }
    for (int i = 0; i < 300; ++i) {
        const std::string a = randomBases(generator, length(generator), 0.5);
        std::string b = randomBases(generator, length(generator), 0.5);
        const int overlap = 3 + static_cast<int>(generator() % 6);
        const std::string tail = reverseComplement(a.substr(a.size() - static_cast<std::size_t>(overlap)));
        b.replace(b.size() - static_cast<std::size_t>(overlap), static_cast<std::size_t>(overlap), tail);
        cases.emplace_back(a, b);
    }
    for (int i = 0; i < 100; ++i) {
        // Partly self-complementary: a palindromic core of 6 to 14 bases.
        const int core = 3 + static_cast<int>(generator() % 5);
        const std::string half = randomBases(generator, core);
        const std::string a = randomBases(generator, 4 + static_cast<int>(generator() % 8)) + half +
                              reverseComplement(half) + randomBases(generator, 3);
        cases.emplace_back(a, a);
    }
    const std::vector<std::vector<std::string>> sets = test::designedPrimerSets(3);
    std::set<std::pair<std::string, std::string>> seen;
    for (const std::vector<std::string>& set : sets) {
        for (std::size_t x = 0; x < set.size(); ++x) {
            for (std::size_t y = x; y < set.size(); ++y) {
                const std::pair<std::string, std::string> pair{upper(set[x]), upper(set[y])};
                if (seen.insert(pair).second) {
                    cases.push_back(pair);
                }
            }
        }
    }
    return cases;
}

std::vector<std::string> hairpinCases() {
    std::vector<std::string> cases;
    std::mt19937 generator(20261223);
    auto length = [](std::mt19937& g) { return 18 + static_cast<int>(g() % 13); };
    for (int i = 0; i < 700; ++i) {
        cases.push_back(randomBases(generator, length(generator)));
    }
    for (int i = 0; i < 300; ++i) {
        // A stem of 3 to 8 pairs around a loop of 3 to 8 bases, inside random bases.
        const std::string stem = randomBases(generator, 3 + static_cast<int>(generator() % 6));
        const std::string loop = randomBases(generator, 3 + static_cast<int>(generator() % 6));
        cases.push_back(randomBases(generator, static_cast<int>(generator() % 8)) + stem + loop +
                        reverseComplement(stem) + randomBases(generator, static_cast<int>(generator() % 8)));
    }
    for (const std::vector<std::string>& set : test::designedPrimerSets(3)) {
        for (const std::string& primer : set) {
            cases.push_back(upper(primer));
        }
    }
    std::sort(cases.begin(), cases.end());
    cases.erase(std::unique(cases.begin(), cases.end()), cases.end());
    return cases;
}

struct Agreement {
    int cases = 0;
    int withinHalf = 0;
    int sameFlag = 0;
    std::vector<std::pair<double, std::string>> worst;

    void add(const std::string& label, const Structure& ours, const test::NtthalResult& theirs,
             double threshold) {
        ++cases;
        const double ourDg = ours.found ? ours.dg : 0.0;
        const double theirDg = theirs.found ? theirs.dg : 0.0;
        const double difference = std::abs(ourDg - theirDg);
        if (difference <= 0.5) {
            ++withinHalf;
        }
        if ((ourDg < threshold) == (theirDg < threshold)) {
            ++sameFlag;
        }
        char text[256];
        std::snprintf(text, sizeof text, "%s: ours %.2f (Tm %.1f), ntthal %.2f (Tm %.1f)",
                      label.c_str(), ourDg, ours.tm, theirDg, theirs.tm);
        worst.emplace_back(difference, text);
    }

    void report(const std::string& what) {
        std::sort(worst.begin(), worst.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        std::printf("%s: %d cases, dG within 0.5 kcal/mol: %.1f%%, same flag: %.1f%%, largest dG "
                    "difference %.3f kcal/mol\n",
                    what.c_str(), cases, 100.0 * withinHalf / cases, 100.0 * sameFlag / cases,
                    worst.empty() ? 0.0 : worst.front().first);
        for (std::size_t i = 0; i < std::min<std::size_t>(5, worst.size()); ++i) {
            std::printf("  worst %zu: %s\n", i + 1, worst[i].second.c_str());
        }
        EXPECT_GE(withinHalf, 0.95 * cases) << what;
        EXPECT_GE(sameFlag, 0.98 * cases) << what;
    }
};

class NtthalOracle : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::haveProgram("ntthal")) {
            GTEST_SKIP() << "ntthal (Debian package primer3) is not installed; the structure "
                            "alignment is not compared with it";
        }
    }
    const StructureConditions conditions{};
};

TEST_F(NtthalOracle, DimersAnywhereAndAtTheThreeEnd) {
    const auto cases = dimerCases();
    ASSERT_GE(cases.size(), 1000u);
    std::vector<std::string> forward;
    std::vector<std::string> backward;
    for (const auto& [a, b] : cases) {
        forward.push_back(a + "," + b);
        backward.push_back(b + "," + a);
    }
    const auto any = test::runNtthal(forward, "ANY", ntthalFlags);
    const auto endA = test::runNtthal(forward, "END1", ntthalFlags);
    const auto endB = test::runNtthal(backward, "END1", ntthalFlags);
    ASSERT_TRUE(any && endA && endB) << "ntthal output could not be read";
    Agreement anyAgreement;
    Agreement endAgreement;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const auto& [a, b] = cases[i];
        const DimerPair ab = dimerBothModes(a, b, conditions);
        const DimerPair ba = dimerBothModes(b, a, conditions);
        anyAgreement.add(a + "," + b + " ANY", ab.any, (*any)[i], -9.0);
        endAgreement.add(a + "," + b + " END1", ab.endOfFirst, (*endA)[i], -5.0);
        endAgreement.add(b + "," + a + " END1", ba.endOfFirst, (*endB)[i], -5.0);
    }
    anyAgreement.report("dimers, any");
    endAgreement.report("dimers, 3' end");
}

TEST_F(NtthalOracle, Hairpins) {
    const auto cases = hairpinCases();
    ASSERT_GE(cases.size(), 1000u);
    const auto theirs = test::runNtthal(cases, "HAIRPIN", ntthalFlags);
    ASSERT_TRUE(theirs) << "ntthal output could not be read";
    Agreement agreement;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        agreement.add(cases[i], hairpin(cases[i], conditions), (*theirs)[i], -3.0);
    }
    agreement.report("hairpins");
}

// Primers on template sites: the primer's own sense with 0 to 3 substitutions, half of
// them at the third base from the 3' end (the deliberate mismatch) and some at the 3'
// end (the allele), and the primers of real designs with the same changes. ntthal is run
// on the primer and the reverse complement of the site, as templateDuplex pairs them.
TEST_F(NtthalOracle, PrimersOnTemplateSites) {
    std::mt19937 generator(20261224);
    auto length = [](std::mt19937& g) { return 18 + static_cast<int>(g() % 13); };
    std::vector<std::pair<std::string, std::string>> cases;
    std::vector<std::string> primers;
    for (int i = 0; i < 900; ++i) {
        primers.push_back(randomBases(generator, length(generator)));
    }
    for (const std::vector<std::string>& set : test::designedPrimerSets(3)) {
        for (const std::string& primer : set) {
            primers.push_back(upper(primer));
        }
    }
    const std::string other[4] = {"C", "A", "T", "G"}; // a base that is not the one there
    for (std::size_t i = 0; i < primers.size(); ++i) {
        const std::string& primer = primers[i];
        std::string site = primer;
        auto change = [&](std::size_t at) {
            site[at] = other[(std::string("ACGT").find(site[at]) + generator() % 3) % 4][0];
            if (site[at] == primer[at]) {
                site[at] = site[at] == 'A' ? 'C' : 'A';
            }
        };
        if (i % 2 == 0) {
            change(primer.size() - 3);
        }
        if (i % 3 == 0) {
            change(primer.size() - 1);
        }
        if (i % 5 == 0) {
            change(generator() % primer.size());
        }
        cases.emplace_back(primer, site);
    }
    std::vector<std::string> inputs;
    for (const auto& [primer, site] : cases) {
        inputs.push_back(primer + "," + reverseComplement(site));
    }
    const auto theirs = test::runNtthal(inputs, "ANY", ntthalFlags);
    ASSERT_TRUE(theirs) << "ntthal output could not be read";
    Agreement agreement;
    double worstTm = 0.0;
    int tmWithinHalfDegree = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Structure ours = templateDuplex(cases[i].first, cases[i].second, conditions);
        agreement.add(cases[i].first + " on " + cases[i].second, ours, (*theirs)[i], -9.0);
        const double tmDifference = std::abs(ours.tm - (*theirs)[i].tm);
        worstTm = std::max(worstTm, tmDifference);
        tmWithinHalfDegree += tmDifference <= 0.5 ? 1 : 0;
    }
    std::printf("template Tm within 0.5 degC: %.1f%%, largest difference %.3f degC\n",
                100.0 * tmWithinHalfDegree / static_cast<double>(cases.size()), worstTm);
    EXPECT_GE(tmWithinHalfDegree, 0.95 * static_cast<double>(cases.size()));
    agreement.report("template duplexes");
}

// The same comparison in a PCR buffer with Mg2+ and dNTPs, so that the divalent salt
// term of the structures is checked too.
TEST_F(NtthalOracle, DimersAndHairpinsWithMagnesium) {
    StructureConditions buffer;
    buffer.divalentMilliMolar = 1.5;
    buffer.dntpMilliMolar = 0.8;
    const char* const bufferFlags = "-mv 50 -dv 1.5 -n 0.8 -d 50 -t 37";
    auto cases = dimerCases();
    cases.resize(300);
    std::vector<std::string> inputs;
    std::vector<std::string> singles;
    for (const auto& [a, b] : cases) {
        inputs.push_back(a + "," + b);
        singles.push_back(a);
    }
    const auto any = test::runNtthal(inputs, "ANY", bufferFlags);
    const auto folds = test::runNtthal(singles, "HAIRPIN", bufferFlags);
    ASSERT_TRUE(any && folds) << "ntthal output could not be read";
    Agreement dimers;
    Agreement hairpins;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        dimers.add(inputs[i], dimer(cases[i].first, cases[i].second, buffer), (*any)[i], -9.0);
        hairpins.add(singles[i], hairpin(singles[i], buffer), (*folds)[i], -3.0);
    }
    dimers.report("dimers, 1.5 mM Mg2+");
    hairpins.report("hairpins, 1.5 mM Mg2+");
}

} // namespace
} // namespace zelnor
