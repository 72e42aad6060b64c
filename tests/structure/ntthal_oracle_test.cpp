// The structure alignment against Primer3's ntthal on the same inputs and conditions:
// random primer pairs, designed-looking pairs, known structures and the primers of real
// designs. dG must lie within 0.5 kcal/mol of ntthal's in at least 95% of the cases and
// the flag decision (below or above the threshold) must agree in at least 98%.
#include "design/structure/secondary_structure.h"
#include "tests/structure/primer3_oracle.h"
#include "tests/structure/structure_cases.h"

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

using test::dimerCases;
using test::hairpinCases;
using test::reverseComplement;

const char* const ntthalFlags = "-mv 50 -dv 0 -n 0 -d 50 -t 37";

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
    const auto cases = test::templateSiteCases();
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
