#include "design/structure/primer_set_structure.h"
#include "design/structure/secondary_structure.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>

namespace zelnor {
namespace {

const StructureConditions defaults{};

// Values printed by ntthal 2.6 (-mv 50 -dv 0 -n 0 -d 50 -t 37) for the same inputs; the
// parameters are the same tables, so they agree to the printed digits.
TEST(SecondaryStructure, MatchesNtthalOnFixedCases) {
    struct Case {
        const char* name;
        Structure structure;
        double dg;
        double tm;
    };
    const Case cases[] = {
        // Two pairs with both dangling ends at each end of the helix.
        {"short dimer", dimer("ACGA", "ACGA", defaults), -3.62785, -30.6492},
        // A self-complementary strand: R ln(C) in the Tm instead of R ln(C / 4).
        {"palindrome", dimer("ACGTACGTAATTACGTACGT", "ACGTACGTAATTACGTACGT", defaults), -16.9701,
         50.6474},
        {"3' ends", dimer("TTAGCCATGATTCAGTGCGC", "GATCTGAAGGTAGCGCGCAC", defaults, DimerMode::End),
         -6.7711, 13.6534},
        {"perfect duplex", dimer("ACGTGGACCATTGCA", "TGCAATGGTCCACGT", defaults), -14.5762,
         46.3949},
        {"GC hairpin", hairpin("TTGCGCGCGAAAAGCGCGCGAT", defaults), -8.2166, 85.835},
        // A stem of three closing a listed triloop; the 3' neighbour of the outer pair
        // dangles (it could pair with the 5' neighbour, but the loop would be too small).
        {"triloop hairpin", hairpin("AATACCAACCGAAGGTTGGT", defaults), -1.36392, 72.4405},
        // A primer on its template site with one mismatch at its third base from the 3' end.
        {"template",
         templateDuplex("atgtctacgagtagaggtcgattcg", "atgtctacgagtagaggtcgatacg", defaults),
         -19.2817, 51.3417},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(c.structure.found) << c.name;
        EXPECT_NEAR(c.structure.dg, c.dg, 0.005) << c.name;
        EXPECT_NEAR(c.structure.tm, c.tm, 0.005) << c.name;
    }
}

TEST(SecondaryStructure, CaseAndOrderOfTheInput) {
    const std::string a = "ttagccatgattcagtgcgc";
    const std::string b = "GATCTGAAGGTAGCGCGCAC";
    const Structure lower = dimer(a, "gatctgaaggtagcgcgcac", defaults);
    const Structure mixed = dimer("TTAGCCATGATTCAGTGCGC", b, defaults);
    EXPECT_EQ(lower.dg, mixed.dg);
    EXPECT_EQ(lower.tm, mixed.tm);
    // The dimer anywhere is the same structure read from either strand.
    EXPECT_NEAR(dimer(a, b, defaults).dg, dimer(b, a, defaults).dg, 1e-9);
}

TEST(SecondaryStructure, NothingToPair) {
    EXPECT_FALSE(dimer("AAAAAA", "AAAAAAA", defaults).found);
    EXPECT_FALSE(dimer("", "ACGT", defaults).found);
    EXPECT_FALSE(dimer("ACGT", "", defaults, DimerMode::End).found);
    EXPECT_FALSE(hairpin("AAAAAAAAAAAA", defaults).found);
    EXPECT_FALSE(hairpin("", defaults).found);
    EXPECT_FALSE(hairpin("GC", defaults).found);
    // Other letters pair with nothing: an N in the middle splits the helix.
    EXPECT_FALSE(dimer("NNNN", "NNNN", defaults).found);
    const Structure split = dimer("GCGCNGCGC", "GCGCNGCGC", defaults);
    EXPECT_TRUE(split.found);
    EXPECT_GT(split.dg, dimer("GCGCGCGCG", "CGCGCGCGC", defaults).dg);
}

TEST(SecondaryStructure, LongInputsAreRefusedNotCrashed) {
    const std::string longest(maxStructureLength, 'a');
    const std::string tooLong(maxStructureLength + 1, 'a');
    EXPECT_NO_THROW(dimer(longest.substr(0, 200), longest.substr(0, 200), defaults));
    EXPECT_THROW(dimer(tooLong, "acgt", defaults), std::length_error);
    EXPECT_THROW(dimer("acgt", tooLong, defaults), std::length_error);
    EXPECT_THROW(hairpin(tooLong, defaults), std::length_error);
    EXPECT_THROW(templateDuplex("acgt", tooLong, defaults), std::length_error);
}

TEST(SecondaryStructure, ConditionsThatDescribeNoReactionAreRefused) {
    auto with = [](auto change) {
        StructureConditions conditions;
        change(conditions);
        return conditions;
    };
    const StructureConditions refused[] = {
        with([](StructureConditions& c) { c.monovalentMilliMolar = -1.0; }),
        with([](StructureConditions& c) { c.monovalentMilliMolar = 0.0; }),
        with([](StructureConditions& c) { c.divalentMilliMolar = -0.5; }),
        with([](StructureConditions& c) { c.dntpMilliMolar = -0.5; }),
        with([](StructureConditions& c) { c.dnaNanoMolar = 0.0; }),
        with([](StructureConditions& c) { c.dnaNanoMolar = std::nan(""); }),
        with([](StructureConditions& c) { c.temperatureC = -300.0; }),
    };
    for (const StructureConditions& conditions : refused) {
        EXPECT_THROW(StructureModel{conditions}, std::invalid_argument);
        EXPECT_THROW(hairpin("acgt", conditions), std::invalid_argument);
    }
    // Mg2+ alone is enough cations.
    EXPECT_NO_THROW(StructureModel(with([](StructureConditions& c) {
        c.monovalentMilliMolar = 0.0;
        c.divalentMilliMolar = 2.0;
    })));
}

TEST(SecondaryStructure, MagnesiumStabilisesAndDntpTakesItBack) {
    const std::string a = "TTAGCCATGATTCAGTGCGC";
    const std::string b = "GATCTGAAGGTAGCGCGCAC";
    StructureConditions magnesium;
    magnesium.divalentMilliMolar = 1.5;
    StructureConditions bound = magnesium;
    bound.dntpMilliMolar = 1.5;
    EXPECT_LT(dimer(a, b, magnesium).dg, dimer(a, b, defaults).dg - 0.5);
    EXPECT_EQ(dimer(a, b, bound).dg, dimer(a, b, defaults).dg);
    EXPECT_LT(hairpin("TTGCGCGCGAAAAGCGCGCGAT", magnesium).dg,
              hairpin("TTGCGCGCGAAAAGCGCGCGAT", defaults).dg);
}

TEST(TemplateDuplex, MismatchesLowerTheTm) {
    const std::string primer = "atgtctacgagtagaggtcgattcg";
    // The template site reads like the primer; a mismatch near the 3' end.
    std::string site = primer;
    const Structure perfect = templateDuplex(primer, site, defaults);
    site[site.size() - 3] = 'a';
    const Structure one = templateDuplex(primer, site, defaults);
    site[site.size() - 1] = 'c';
    const Structure two = templateDuplex(primer, site, defaults);
    ASSERT_TRUE(perfect.found && one.found && two.found);
    EXPECT_GT(perfect.tm, one.tm + 2.0);
    // Mismatching the 3'-terminal base as well turns the last pair into a terminal
    // mismatch, which costs less than the internal one it replaces (ntthal agrees).
    EXPECT_GT(perfect.tm, two.tm + 2.0);
    // A perfect site is the duplex of the primer with its complement (two strands, C / 4).
    EXPECT_NEAR(perfect.dg, dimer(primer, "cgaatcgacctctactcgtagacat", defaults).dg, 1e-12);
}

// Known structures and the flags they must raise with the default thresholds.
TEST(PrimerSetStructure, KnownStructuresRaiseTheirFlags) {
    const std::string palindrome = "acgtacgtacgtacgtacgt"; // its own reverse complement
    const std::string gcHairpin = "ttgcgcgcgaaaagcgcgcgat";
    const std::string threePrimeA = "ttagccatgattcagtgcgc"; // 3' ends pair over 6 bases
    const std::string threePrimeB = "gatctgaaggtagcgcgcac";
    const std::string clean = "atgtctacgagtagaggtcgattcg";

    const PrimerSetStructure set =
        checkPrimerSet({palindrome, gcHairpin, threePrimeA, threePrimeB});
    // inner forward: the palindrome dimerises with itself, everywhere and at its 3' end.
    EXPECT_TRUE(set.selfDimers[0].dimer.flagged);
    EXPECT_TRUE(set.selfDimers[0].endDimer.flagged);
    EXPECT_LT(set.selfDimers[0].dimer.structure.dg, -15.0);
    // inner reverse: the GC stem-loop.
    EXPECT_TRUE(set.hairpins[1].flagged);
    EXPECT_FALSE(set.hairpins[2].flagged);
    // outer forward with outer reverse: cross pair (2, 3) is the sixth; its 3'-end dimer
    // is flagged although the dimer is above the -9 kcal/mol limit.
    const PairStructures& ends = set.crossDimers[5];
    EXPECT_EQ(ends.first, 2);
    EXPECT_EQ(ends.second, 3);
    EXPECT_TRUE(ends.endDimer.flagged);
    EXPECT_FALSE(ends.dimer.flagged);
    EXPECT_TRUE(set.flagged());

    const PrimerSetStructure quiet =
        checkPrimerSet({clean, "tagttggagaaggagattaagaaccat", "catccggaaccgaatcagtcaa",
                        "attaagattccacgatcaagtggac"});
    EXPECT_FALSE(quiet.flagged()) << quiet.flagCount() << " flags";

    // Thresholds move the decision.
    StructureThresholds strict;
    strict.hairpinDg = 0.5;
    strict.dimerDg = 0.0;
    strict.endDimerDg = 0.0;
    const PrimerSetStructure strictSet =
        checkPrimerSet({clean, "tagttggagaaggagattaagaaccat", "catccggaaccgaatcagtcaa",
                        "attaagattccacgatcaagtggac"},
                       defaults, strict);
    EXPECT_TRUE(strictSet.flagged());
}

TEST(StructureChecker, CachedResultsEqualTheDirectOnes) {
    StructureChecker checker;
    const std::string a = "ttagccatgattcagtgcgc";
    const std::string b = "gatctgaaggtagcgcgcac";
    for (int round = 0; round < 2; ++round) { // the second round reads the cache
        const StructureChecker::Dimers ab = checker.dimersOf(a, b);
        const StructureChecker::Dimers ba = checker.dimersOf(b, a);
        EXPECT_EQ(ab.any.dg, dimer(a, b, defaults).dg);
        EXPECT_EQ(ab.end.dg, std::min(dimer(a, b, defaults, DimerMode::End).dg,
                                      dimer(b, a, defaults, DimerMode::End).dg));
        EXPECT_EQ(ba.any.dg, ab.any.dg);
        EXPECT_EQ(ba.end.dg, ab.end.dg);
        EXPECT_EQ(checker.hairpinOf("TTGCGCGCGAAAAGCGCGCGAT").dg,
                  hairpin("ttgcgcgcgaaaagcgcgcgat", defaults).dg);
    }
    const PrimerSetStructure viaChecker = checker.check({a, b, a, b});
    const PrimerSetStructure direct = checkPrimerSet({a, b, a, b});
    for (std::size_t i = 0; i < direct.crossDimers.size(); ++i) {
        EXPECT_EQ(viaChecker.crossDimers[i].dimer.structure.dg,
                  direct.crossDimers[i].dimer.structure.dg);
        EXPECT_EQ(viaChecker.crossDimers[i].endDimer.structure.dg,
                  direct.crossDimers[i].endDimer.structure.dg);
    }
}

} // namespace
} // namespace zelnor
