// Bench flags: each check on a set built to fail it (and only it), the helpers by hand,
// and the 3'-end hairpin against the fold of the whole primer.
#include "design/flags/bench_flags.h"
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/random_inputs.h"

#include <gtest/gtest.h>
#include <string>

namespace zelnor {
namespace {

using test::generatedRecord;

TEST(BenchFlagHelpers, RunsEndGcAndAgaroseByHand) {
    const struct {
        const char* primer;
        int run;
        int endGc;
    } primers[] = {{"acgtacgt", 1, 2},  {"aaaaacgt", 5, 2}, {"acgTTTTTTg", 6, 1},
                   {"ttttgcgcg", 4, 5}, {"gc", 1, 2},       {"", 0, 0}};
    for (const auto& p : primers) {
        SCOPED_TRACE(p.primer);
        EXPECT_EQ(longestRun(p.primer), p.run);
        EXPECT_EQ(threePrimeGc(p.primer), p.endGc);
    }
    const struct {
        int a;
        int b;
        double agarose;
    } bands[] = {{211, 233, 3.0}, {200, 300, 2.0}, {300, 310, 4.0}, {300, 305, 0.0}, {0, 0, 0.0}};
    for (const auto& b : bands) {
        SCOPED_TRACE(b.a);
        EXPECT_EQ(separatingAgarose(b.a, b.b), b.agarose);
    }
}

TEST(EndHairpin, HoldsTheThreePrimeBaseOrIsNotFound) {
    const StructureModel model{StructureConditions{}};
    // The 3'-terminal six bases fold back on the six before the loop.
    const Structure end = model.endHairpin("ttttttttgcgcgcaaaagcgcgc");
    ASSERT_TRUE(end.found);
    EXPECT_LT(end.dg, -2.0);
    // The same stem-loop with a tail of T: a hairpin, but not at the 3' end.
    const std::string tailed = "gcgcgcaaaagcgcgctttttttt";
    ASSERT_TRUE(model.hairpin(tailed).found);
    EXPECT_LT(model.hairpin(tailed).dg, -3.0);
    const Structure tail = model.endHairpin(tailed);
    EXPECT_TRUE(!tail.found || tail.dg > -2.0) << tail.dg;
    // A strand that folds not at all.
    EXPECT_FALSE(model.endHairpin("aaaaaaaaaaaa").found);
}

// A designed record of one set whose primers, bands, annealing temperatures, hairpin and
// template Tm are given, checked.
struct SetFixture {
    // A and C only: no base pair can form, so no hairpin.
    std::array<std::string, primerRoleCount> primers{"acaacacaacaacaacacaa", "caacaacacaacaacacaac",
                                                     "aacacaacaacacaacaaca",
                                                     "acacaacaacaacacaacaa"};
    int forwardSize = 200;
    int reverseSize = 300;
    double ta = 60.0;
    double outerTemplateTm = 62.0;
    double hairpinTm = 30.0; // of the outer forward primer
};

Design checked(const SetFixture& f) {
    Design design;
    design.status = DesignStatus::Designed;
    DesignedSet set;
    for (std::size_t k = 0; k < primerRoleCount; ++k) {
        set.primers[k].sequence = f.primers[k];
        set.primers[k].templateTm = f.outerTemplateTm;
    }
    set.forwardProduct.size = f.forwardSize;
    set.reverseProduct.size = f.reverseSize;
    set.forwardProduct.annealingTemp = f.ta;
    set.reverseProduct.annealingTemp = f.ta + 0.5;
    SetStructure structure;
    structure.hairpins[0].figure = {-1.0, f.hairpinTm, true, false};
    set.structure = structure;
    design.sets.push_back(set);
    BenchFlags(design, StructureConditions{}, BenchLimits{});
    return design;
}

std::vector<std::string> flagged(const Design& design) {
    std::vector<std::string> names;
    for (const BenchFlag& f : design.sets.front().benchFlags) {
        if (f.flagged) {
            names.push_back(f.name);
        }
    }
    return names;
}

TEST(BenchFlags, EachCheckFailsOnTheSetBuiltForIt) {
    const auto with = [](auto change) {
        SetFixture f;
        change(f);
        return f;
    };
    const struct {
        const char* what;
        SetFixture set;
        std::vector<std::string> flags;
    } cases[] = {
        {"a clean set", SetFixture{}, {}},
        {"a run of six",
         with([](SetFixture& f) { f.primers[1] = "caacaacaaaaaacacaac"; }),
         {"homopolymer"}},
        {"four G/C at the 3' end",
         with([](SetFixture& f) { f.primers[2] = "aacacaacaacacaaccccg"; }),
         {"end_gc"}},
        {"bands 22 apart",
         with([](SetFixture& f) {
             f.forwardSize = 211;
             f.reverseSize = 233;
         }),
         {"band_separation"}},
        {"bands 40 apart but under 10 %",
         with([](SetFixture& f) {
             f.forwardSize = 460;
             f.reverseSize = 500;
         }),
         {"band_separation"}},
        {"a hairpin melting 3 degC below the annealing temperature",
         with([](SetFixture& f) { f.hairpinTm = 57.0; }),
         {"hairpin_near_ta"}},
        {"outer template Tm 2.5 degC below",
         with([](SetFixture& f) { f.outerTemplateTm = 57.5; }),
         {"outer_template_tm", "outer_template_tm"}},
        {"a 3'-end hairpin",
         with([](SetFixture& f) { f.primers[3] = "acaacagtcagcaaaagctgactg"; }),
         {"end_hairpin"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Design design = checked(c.set);
        EXPECT_EQ(flagged(design), c.flags);
        EXPECT_EQ(design.sets.front().benchFlagCount, static_cast<int>(c.flags.size()));
        // One entry per check and primer: four per primer, one more per outer primer, and
        // the set's band separation.
        EXPECT_EQ(design.sets.front().benchFlags.size(), 4u * 4u + 2u + 1u);
    }
    const Design bands = checked(with([](SetFixture& f) {
        f.forwardSize = 211;
        f.reverseSize = 233;
    }));
    const BenchFlag& band = bands.sets.front().benchFlags.back();
    EXPECT_EQ(band.name, "band_separation");
    EXPECT_EQ(band.value, 22.0);
    EXPECT_EQ(band.threshold, 30.0);
    EXPECT_EQ(band.agarosePercent, 3.0);
}

// Through the run: the flags come with the structure check and go without it.
TEST(BenchFlags, ComeWithTheStructureCheck) {
    const std::string source = generatedRecord(7);
    DesignWorkspace scratch;
    DesignOptions options;
    options.checkStructure = true;
    const Design design = runDesign(source, ParameterTexts{}, options, scratch);
    ASSERT_EQ(design.status, DesignStatus::Designed);
    for (const DesignedSet& set : design.sets) {
        ASSERT_EQ(set.benchFlags.size(), 19u);
        for (const BenchFlag& f : set.benchFlags) {
            if (f.name == "homopolymer") {
                EXPECT_EQ(*f.value, longestRun(set.primer(*f.primer).sequence));
            }
            if (f.name == "outer_template_tm") {
                EXPECT_EQ(f.value, set.primer(*f.primer).templateTm);
            }
        }
    }
    EXPECT_TRUE(runDesign(source, ParameterTexts{}).sets.front().benchFlags.empty());
}

} // namespace
} // namespace zelnor
