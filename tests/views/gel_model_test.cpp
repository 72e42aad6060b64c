/*
 * Checks how fragment sizes become band positions on a drawn gel, without drawing anything. Sizes
 * are first turned into distances on a logarithmic scale calibrated on the ladder; the agarose
 * percentage follows from the size range and from how close the bands of a lane are. The layout
 * tests then put both together for hand-made sets, with and without off-target products, and for
 * the sets of the example design. The last tests cover the placement of labels, which works on
 * plain numbers and knows nothing of gels.
 */
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/test_names.h"
#include "views/gel_model.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <vector>

namespace zelnor::views {
namespace {

// ---- Migration ----------------------------------------------------------------------

TEST(Migration, CalibrationPutsTheTwoLadderBandsWhereTheyRan) {
    // Two points fix the line: 100 bases ran to 0.9 and 1500 bases to 0.1. Distance grows away
    // from the wells, so the smaller fragment has the larger number.
    const Migration line = calibrateOnLadder(100, 0.9, 1500, 0.1);
    EXPECT_NEAR(line.distance(100), 0.9, 1e-12);
    EXPECT_NEAR(line.distance(1500), 0.1, 1e-12);
    // sizeAt is the inverse of distance, so going there and back must return the size, also for
    // one that is not in the ladder.
    EXPECT_NEAR(line.sizeAt(line.distance(377)), 377.0, 1e-9);
}

TEST(Migration, DistanceIsLinearInTheLogarithmOfSize) {
    const Migration line = calibrateOnLadder(100, 0.9, 1500, 0.1);
    // Equal size ratios, equal steps: 100 to 200 runs as far apart as 500 to 1000.
    EXPECT_NEAR(line.distance(100) - line.distance(200), line.distance(500) - line.distance(1000),
                1e-12);
    // Even one base of difference must move the band; distances are not rounded to steps.
    EXPECT_GT(line.distance(200), line.distance(201)); // larger runs less
}

TEST(Migration, TheGelHoldsTheLadderAndEveryBand) {
    const std::vector<int> inside{120, 455};
    // Both sizes lie within the ladder's 100 to 1500, so the ladder alone sets the scale and its
    // end bands sit on the limits.
    const Migration run = gelMigration(inside);
    EXPECT_NEAR(run.distance(ladderSizes.back()), topDistance, 1e-12);
    EXPECT_NEAR(run.distance(ladderSizes.front()), bottomDistance, 1e-12);

    // A band below the ladder runs to the bottom and the ladder moves up to make room.
    const std::vector<int> small{70, 455, 2400};
    // The scale is now set by 70 and 2400, the outermost of ladder and bands together. The
    // ladder's own ends move inwards, which the last two checks confirm.
    const Migration wide = gelMigration(small);
    EXPECT_NEAR(wide.distance(70), bottomDistance, 1e-12);
    EXPECT_NEAR(wide.distance(2400), topDistance, 1e-12);
    EXPECT_LT(wide.distance(100), bottomDistance);
    EXPECT_GT(wide.distance(1500), topDistance);
}

// ---- Agarose and resolution ---------------------------------------------------------

struct AgaroseCase {
    // Also the source of the test's name, so two cases must not have the same text.
    const char* what;
    // The band sizes of each sample lane. They are kept apart by lane because closeness matters
    // only between bands that run in the same lane.
    std::vector<std::vector<int>> lanes;
    double percent;
};

class SuggestedAgarose : public testing::TestWithParam<AgaroseCase> {};

TEST_P(SuggestedAgarose, FollowsTheSeparationRanges) {
    EXPECT_DOUBLE_EQ(suggestedAgarose(GetParam().lanes), GetParam().percent) << GetParam().what;
}

// Closeness can override the size range. Bands of 320 and 300 have a ratio of 1.067 and need the 3
// % gel, while 330 and 300 have exactly 1.1 and still pass at 2 %. The pair 500 and 470, a ratio
// of 1.064, shows that the control counts as well as the allele bands.
INSTANTIATE_TEST_SUITE_P(
    Cases, SuggestedAgarose,
    testing::Values(
        AgaroseCase{"100 to 1000 bases", {{1000, 300}, {1000, 300, 100}, {1000, 100}}, 2.0},
        AgaroseCase{"allele bands 6 % apart", {{500, 320}, {500, 320, 300}, {500, 300}}, 3.0},
        AgaroseCase{"allele bands just 10 % apart", {{500, 330}, {500, 330, 300}, {500, 300}}, 2.0},
        AgaroseCase{
            "control close to an allele band", {{500, 470}, {500, 470, 200}, {500, 200}}, 3.0},
        AgaroseCase{"below every standard range", {{300, 40}, {300, 40, 120}, {300, 120}}, 3.0},
        AgaroseCase{"600 to 2500 bases", {{2500, 1200}, {2500, 1200, 600}, {2500, 600}}, 1.5},
        AgaroseCase{"900 to 8000 bases", {{8000, 3000}, {8000, 3000, 900}, {8000, 900}}, 1.0},
        AgaroseCase{"no gel holds all: the small bands decide",
                    {{20000, 9000}, {20000, 9000, 100}, {20000, 100}},
                    2.0}),
    [](const testing::TestParamInfo<AgaroseCase>& info) {
        // Test names may hold only letters, digits and underscores, while the descriptions contain
        // spaces, percent signs and a colon.
        return test::wordsName(info.param.what);
    });

TEST(Resolution, HighResolutionGelsSeparateCloserBands) {
    // A smaller ratio means finer separation: two bands count as apart when the larger size
    // divided by the smaller reaches this value.
    EXPECT_DOUBLE_EQ(resolvableRatio(2.0), standardResolvableRatio);
    EXPECT_DOUBLE_EQ(resolvableRatio(3.0), highResolutionResolvableRatio);
    EXPECT_LT(highResolutionResolvableRatio, standardResolvableRatio);
}

// ---- The gel of a set ---------------------------------------------------------------

// A set of known sizes: control 520, G product 300 (a ladder size), A product 210.
DesignedSet knownSet(int control, int forward, int reverse) {
    // Genotypes are stored as forward homozygote, heterozygote, reverse homozygote, and the tests
    // index the sample lanes in that order. The heterozygote's bands are sorted from larger to
    // smaller, so either allele product may be the larger one.
    DesignedSet set;
    set.rank = 1;
    set.outerProductSize = control;
    set.forwardProduct = {
        PrimerRole::InnerForward, PrimerRole::OuterReverse, 'g', forward, 80.0, 60.0};
    set.reverseProduct = {
        PrimerRole::InnerReverse, PrimerRole::OuterForward, 'a', reverse, 80.0, 60.0};
    set.genotypes = {
        GenotypeBands{"G/G", {control, forward}},
        GenotypeBands{"A/G", {control, std::max(forward, reverse), std::min(forward, reverse)}},
        GenotypeBands{"A/A", {control, reverse}}};
    return set;
}

// Keeps the order of the lane's bands, so comparing the result also tests the order from the top
// of the gel down.
std::vector<int> sizesOf(const GelLane& lane) {
    std::vector<int> sizes;
    for (const GelBand& band : lane.bands) {
        sizes.push_back(band.size);
    }
    return sizes;
}

TEST(LayoutGel, AlleleBandsInTheirLanesLargerHigher) {
    const GelLayout gel = layoutGel(knownSet(520, 300, 210));
    EXPECT_EQ(gel.ladder.label, "Ladder");
    EXPECT_EQ(sizesOf(gel.ladder),
              (std::vector<int>{1500, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}));
    // The labels are asserted first because the checks below rely on which lane is which.
    ASSERT_EQ(gel.samples[0].label, "G/G");
    ASSERT_EQ(gel.samples[1].label, "A/G");
    ASSERT_EQ(gel.samples[2].label, "A/A");
    EXPECT_EQ(sizesOf(gel.samples[0]), (std::vector<int>{520, 300}));
    EXPECT_EQ(sizesOf(gel.samples[1]), (std::vector<int>{520, 300, 210}));
    EXPECT_EQ(sizesOf(gel.samples[2]), (std::vector<int>{520, 210}));
    EXPECT_EQ(gel.samples[1].bands[0].kind, BandKind::Control);
    EXPECT_EQ(gel.samples[1].bands[1].kind, BandKind::ForwardAllele);
    EXPECT_EQ(gel.samples[1].bands[2].kind, BandKind::ReverseAllele);
    for (const GelLane& lane : gel.samples) {
        for (std::size_t i = 1; i < lane.bands.size(); ++i) {
            // Bands are listed from the wells downwards, so the distance must grow strictly from
            // one to the next.
            EXPECT_LT(lane.bands[i - 1].distance, lane.bands[i].distance) << lane.label;
        }
    }
    // The closest pair is 300 and 210, a ratio of about 1.43, so the standard gel is enough and
    // nothing is marked as unresolved.
    EXPECT_DOUBLE_EQ(gel.agarosePercent, 2.0);
    EXPECT_FALSE(gel.anyUnresolved);
}

// Predicted off-target products run in every sample lane, once per size; weak ones do
// not show; one the size of a band of the lane's own genotype runs with it, and in a lane
// without that band it is an off-target band (a copy of the locus elsewhere).
TEST(LayoutGel, PredictedOffTargetProductsAreBandsInEveryLane) {
    DesignedSet set = knownSet(520, 300, 210);
    SetSpecificity specificity;
    const auto product = [](int size, bool predicted) {
        OffTargetProduct p;
        p.size = size;
        p.predicted = predicted;
        return p;
    };
    // The repeated 812 must give one band, 520 and 300 coincide with bands of the assay, and 400
    // is not predicted and must not appear.
    specificity.offTargetProducts = {product(812, true), product(812, true), product(1900, true),
                                     product(520, true), product(300, true), product(400, false)};
    set.specificity = specificity;
    const GelLayout gel = layoutGel(set);
    // The three sizes are 1900, 812 and 300. The 300 counts because it is an extra band in the A/A
    // lane, while 520 is hidden by the control in all three lanes.
    EXPECT_EQ(gel.offTargetBands, 3);
    EXPECT_EQ(sizesOf(gel.samples[0]), (std::vector<int>{1900, 812, 520, 300}));
    EXPECT_EQ(sizesOf(gel.samples[1]), (std::vector<int>{1900, 812, 520, 300, 210}));
    EXPECT_EQ(sizesOf(gel.samples[2]), (std::vector<int>{1900, 812, 520, 300, 210}));
    for (const GelLane& lane : gel.samples) {
        EXPECT_EQ(lane.bands[0].kind, BandKind::OffTarget) << lane.label;
        EXPECT_EQ(lane.bands[1].kind, BandKind::OffTarget) << lane.label;
        EXPECT_EQ(lane.bands[2].kind, BandKind::Control) << lane.label;
        // 1900 is larger than the top ladder band of 1500, so the scale has to stretch for
        // off-target bands too, not only for those of the assay.
        EXPECT_GT(lane.bands[0].distance, 0.0) << "the 1900 bp band stays on the gel";
    }
    EXPECT_EQ(gel.samples[0].bands[3].kind, BandKind::ForwardAllele);
    // The A/A genotype has no G product, so a 300 bp band there can come only from elsewhere; in
    // the G/G lane the same size keeps its allele kind.
    EXPECT_EQ(gel.samples[2].bands[3].kind, BandKind::OffTarget) << "300 bp in the A/A lane";
    // Nothing predicted: the gel of the assay alone.
    set.specificity->offTargetProducts = {product(400, false)};
    // A check that lists only unpredicted products must give the same lanes as no check at all.
    EXPECT_EQ(sizesOf(layoutGel(set).samples[0]), (std::vector<int>{520, 300}));
    EXPECT_EQ(layoutGel(set).offTargetBands, 0);
}

TEST(LayoutGel, ABandOfALadderSizeRunsWithThatLadderBand) {
    const GelLayout gel = layoutGel(knownSet(520, 300, 210));
    // Ladder bands run from 1500 down, which puts 300 at index 8. Samples and ladder must share
    // one scale, or a size could not be read off against the ladder.
    EXPECT_DOUBLE_EQ(gel.samples[0].bands[1].distance, gel.ladder.bands[8].distance);
    EXPECT_EQ(gel.ladder.bands[8].size, 300);
}

TEST(LayoutGel, BandsTooCloseForTheGelAreMarked) {
    // Control 330 and the G band 318 differ by 3.8 %: not even a 3 % gel separates them;
    // the A band 200 stands apart.
    const GelLayout gel = layoutGel(knownSet(330, 318, 200));
    // 330 / 318 is about 1.038. The tool picks its finest gel and then marks what that gel still
    // cannot separate.
    EXPECT_DOUBLE_EQ(gel.agarosePercent, 3.0);
    EXPECT_TRUE(gel.anyUnresolved);
    // Both bands of a close pair are marked, not just the second one.
    EXPECT_TRUE(gel.samples[0].bands[0].unresolved);
    EXPECT_TRUE(gel.samples[0].bands[1].unresolved);
    EXPECT_TRUE(gel.samples[1].bands[1].unresolved);
    // The mark belongs to a band in its lane: 200 is well clear of 318 here, and in the A/A lane
    // the control is unmarked because 318 is absent.
    EXPECT_FALSE(gel.samples[1].bands[2].unresolved);
    EXPECT_FALSE(gel.samples[2].bands[0].unresolved);
    EXPECT_FALSE(gel.samples[2].bands[1].unresolved);
}

TEST(LayoutGel, TheExampleDesignsLanesShowTheirAlleles) {
    // Opened in binary mode so that the line ends reach the design code as they are in the file.
    std::ifstream file(ZELNOR_TEST_DATA_DIR "/../../examples/example.txt", std::ios::binary);
    ASSERT_TRUE(file);
    std::stringstream source;
    source << file.rdbuf();
    // No parameter texts are given, so the design runs with its defaults.
    const Design design = runDesign(source.str(), ParameterTexts{});
    ASSERT_EQ(design.status, DesignStatus::Designed);
    const std::string forward(1, design.snp.forwardAllele);
    const std::string reverse(1, design.snp.reverseAllele);
    for (const DesignedSet& set : design.sets) {
        const GelLayout gel = layoutGel(set);
        EXPECT_EQ(gel.samples[0].label, forward + "/" + forward);
        EXPECT_EQ(gel.samples[2].label, reverse + "/" + reverse);
        for (const GelLane& lane : gel.samples) {
            // Stops the test on an empty lane, where calling front would be undefined behaviour.
            ASSERT_FALSE(lane.bands.empty());
            EXPECT_EQ(lane.bands.front().size, set.outerProductSize) << "the control leads";
        }
        const std::vector<int> homForward = sizesOf(gel.samples[0]);
        const std::vector<int> homReverse = sizesOf(gel.samples[2]);
        EXPECT_EQ(homForward, (std::vector<int>{set.outerProductSize, set.forwardProduct.size}));
        EXPECT_EQ(homReverse, (std::vector<int>{set.outerProductSize, set.reverseProduct.size}));
        // The heterozygote shows both allele products beside the control, so three bands also mean
        // that the two products did not fall on one size.
        EXPECT_EQ(gel.samples[1].bands.size(), 3U);
    }
}

// ---- Label placement ----------------------------------------------------------------

TEST(SpreadLabels, KeepsOrderAndGapWithinBounds) {
    // Far apart: untouched.
    EXPECT_EQ(spreadLabels({10, 40, 90}, 12, 0, 100), (std::vector<double>{10, 40, 90}));
    // Three crowded labels at the bottom are pushed up, not out of the area.
    const std::vector<double> crowded = spreadLabels({50, 95, 97, 99}, 12, 0, 100);
    ASSERT_EQ(crowded.size(), 4U);
    // The last label may sit on the bound itself. Working back from 100 in steps of 12 leaves room
    // for 88 and 76, so the crowd fits without disturbing the label at 50.
    EXPECT_DOUBLE_EQ(crowded.back(), 100);
    for (std::size_t i = 1; i < crowded.size(); ++i) {
        // The small allowance covers rounding in the subtraction, not a narrower gap.
        EXPECT_GE(crowded[i] - crowded[i - 1], 12 - 1e-9);
    }
    // A label outside the crowd keeps its own place; moving the whole column up would pull it away
    // from its band.
    EXPECT_DOUBLE_EQ(crowded[0], 50);
    // A crowd at the top edge moves down.
    EXPECT_EQ(spreadLabels({1, 2}, 10, 5, 100), (std::vector<double>{5, 15}));
}

TEST(StackRows, OverlappingLabelsTakeTheNextRow) {
    // The extents are not sorted by their left ends, and the rows come back in the order given:
    // the last entry lies between the first and the third.
    const std::vector<std::pair<double, double>> extents{{0, 50}, {40, 90}, {100, 150}, {55, 70}};
    // 0-50 row 0; 40-90 overlaps it, row 1; 55-70 fits after 0-50 only with a gap of 5.
    EXPECT_EQ(stackRows(extents, 5), (std::vector<int>{0, 1, 0, 0}));
    // With a gap of 6 the label at 55 would need row 0 to be free from 49, but that row is taken
    // up to 50. Row 1 is taken up to 90, so a third row is opened.
    EXPECT_EQ(stackRows(extents, 6), (std::vector<int>{0, 1, 0, 2}));
}

} // namespace
} // namespace zelnor::views
