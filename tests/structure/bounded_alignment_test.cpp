// The bounded dimer alignment (loop search cut short by bounds; tables that leave out
// what cannot beat a known structure, a's 3'-end dimer kept in the table of the dimer
// anywhere, b's computed from its end) against the plain alignment that tries every
// loop: the same structures, to rounding, over random, designed-looking,
// self-complementary, long and real design primers, in three buffers, and on template
// sites. The same for hairpins, whose loop search stops where the stem-loops left cannot
// pay for the loop, against the plain fold.
#include "design/structure/secondary_structure.h"
#include "tests/oracle/plain_dimer.h"
#include "tests/oracle/plain_hairpin.h"
#include "tests/structure/structure_cases.h"

#include <gtest/gtest.h>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace zelnor {
namespace {

// Rounding of the sums only: a different structure differs by far more.
constexpr double tolerance = 1e-9;

void expectSame(const Structure& bounded, const Structure& plain, const std::string& label) {
    ASSERT_EQ(bounded.found, plain.found) << label;
    EXPECT_NEAR(bounded.dg, plain.dg, tolerance) << label;
    EXPECT_NEAR(bounded.tm, plain.tm, tolerance) << label;
}

std::vector<std::pair<std::string, StructureConditions>> buffers() {
    StructureConditions pcr;
    pcr.divalentMilliMolar = 1.5;
    pcr.dntpMilliMolar = 0.8;
    pcr.temperatureC = 60.0;
    // Above 1 M the salt term of each pair is stabilising, which the bound on b's 3'-end
    // dimer must allow for.
    StructureConditions brine;
    brine.monovalentMilliMolar = 1500.0;
    brine.temperatureC = 25.0;
    return {{"50 mM Na+, 37 C", StructureConditions{}},
            {"1.5 mM Mg2+, 60 C", pcr},
            {"1.5 M Na+, 25 C", brine}};
}

TEST(BoundedAlignment, DimersOfBothStrandsEqualThePlainAlignment) {
    auto cases = test::dimerCases();
    // Strands the alignment must cope with: letters that pair with nothing (at the 3'
    // end, inside), a single base, lower case.
    cases.insert(cases.end(), {{"ACGTNACGTTGCA", "TGCAACGTNACGT"},
                               {"GGGCCCAATTN", "NAATTGGGCCC"},
                               {"A", "T"},
                               {"G", "GGGGCCCC"},
                               {"acgtacgtggcc", "ggccacgtacgt"}});
    // Strands long enough for the whole tables that long primers take.
    std::mt19937 generator(20261225);
    for (int i = 0; i < 6; ++i) {
        cases.emplace_back(test::randomBases(generator, 60 + 5 * i),
                           test::randomBases(generator, 90 - 5 * i));
    }
    for (const auto& [name, conditions] : buffers()) {
        const StructureModel model(conditions);
        for (const auto& [a, b] : cases) {
            const std::string label = name + ": " + a + "," + b;
            const DimerPair ab = oracle::plainDimer(a, b, conditions);
            const DimerPair ba = oracle::plainDimer(b, a, conditions);
            const DimerPair one = model.dimerBothModes(a, b);
            expectSame(one.any, ab.any, label + " any");
            expectSame(one.endOfFirst, ab.endOfFirst, label + " 3' end of the first");
            // The pair's 3'-end dimer: the more stable of the two, the first's on equal dG.
            const PairDimers both = model.pairDimers(a, b);
            const bool second = ba.endOfFirst.found &&
                                (!ab.endOfFirst.found || ba.endOfFirst.dg < ab.endOfFirst.dg);
            expectSame(both.any, ab.any, label + " pair, any");
            expectSame(both.end, second ? ba.endOfFirst : ab.endOfFirst, label + " pair, 3' end");
        }
    }
}

TEST(BoundedAlignment, TemplateDuplexesEqualThePlainAlignment) {
    const StructureModel model(StructureConditions{});
    auto cases = test::templateSiteCases();
    std::mt19937 generator(20261226);
    for (int length : {64, 65, 90}) { // the last bounded table, and whole ones
        std::string primer = test::randomBases(generator, length);
        std::string site = primer;
        site[site.size() - 3] = site[site.size() - 3] == 'A' ? 'C' : 'A';
        cases.emplace_back(primer, site);
    }
    for (const auto& [primer, site] : cases) {
        expectSame(
            model.templateDuplex(primer, site),
            oracle::plainDimer(primer, test::reverseComplement(site), StructureConditions{}).any,
            primer + " on " + site);
    }
}

TEST(BoundedAlignment, HairpinsEqualThePlainFold) {
    auto cases = test::hairpinCases();
    // Beside those: letters that pair with nothing, lower case, the shortest strand that
    // can fold, and long strands whose stems can enclose loops of up to 30 bases.
    cases.insert(cases.end(), {"GGGGCNNNNGCCCC", "ggatccaaaaggatcc", "GAAAC",
                               "GCGCAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAGCGC"});
    std::mt19937 generator(20261227);
    for (int i = 0; i < 6; ++i) {
        const std::string stem = test::randomBases(generator, 6);
        cases.push_back(test::randomBases(generator, 5) + stem +
                        test::randomBases(generator, 12 + 3 * i) + test::reverseComplement(stem) +
                        test::randomBases(generator, 5));
        cases.push_back(test::randomBases(generator, 40 + 4 * i));
    }
    for (const auto& [name, conditions] : buffers()) {
        const StructureModel model(conditions);
        for (const std::string& sequence : cases) {
            expectSame(model.hairpin(sequence), oracle::plainHairpin(sequence, conditions),
                       name + ": " + sequence);
        }
    }
}

} // namespace
} // namespace zelnor
