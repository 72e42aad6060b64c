// The funnel against two references: the production design (its last count is the
// number of sets the run reports; with nop 99 the exhaustive search gives the accepted
// sets up to 99), and a plain count that builds every product text and visits every pair.
#include "design/explain/funnel_tables.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/select/product.h"
#include "tests/explain/random_inputs.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zelnor {
namespace {

using test::Random;
using test::uniformInt;

// Checks the stage counts of designFunnel on generated inputs. A source and its parameter texts go
// through primerTables, and the prepared tables feed both designFunnel and plainFunnel, while
// runDesign starts again from the same source and texts to give an independent number of sets. A
// seed whose input is refused before the tables is skipped, so the random tests also demand a
// minimum number of useful seeds. The tests start their seeds at different offsets and so draw
// different inputs.
PreparedDesign prepared(const std::string& source, const ParameterTexts& texts) {
    auto result = primerTables(source, checkRequest(texts));
    EXPECT_TRUE(std::holds_alternative<PreparedDesign>(result));
    // std::get throws when the variant holds the refusal, so a refused input ends the test here
    // and no empty tables are passed on.
    return std::get<PreparedDesign>(std::move(result));
}

// The sets the funnel keeps for a design with options, and the sets the design finds;
// nothing when the input is refused before the tables.
struct KeptSets {
    // Count of the SetsKept stage.
    std::uint64_t funnel = 0;
    // Number of sets runDesign reports for the same texts and options.
    std::size_t design = 0;
};
std::optional<KeptSets> keptSets(const std::string& source, const ParameterTexts& texts,
                                 const DesignOptions& options) {
    // The options have to reach both this call and runDesign below; given to one only, the two
    // numbers would describe different designs.
    auto result = primerTables(source, checkRequest(texts, options));
    if (!std::holds_alternative<PreparedDesign>(result)) {
        return std::nullopt;
    }
    DesignWorkspace workspace;
    const Design design = runDesign(source, texts, options, workspace);
    return KeptSets{designFunnel(std::get<PreparedDesign>(result)).count(FunnelStage::SetsKept),
                    design.sets.size()};
}

// Counts lower-case letters only: "gcat" gives 2 and "GCAT" gives 0, so the product texts must be
// in lower case.
int gcOf(const std::string& text) {
    return static_cast<int>(
        std::count_if(text.begin(), text.end(), [](char c) { return c == 'g' || c == 'c'; }));
}

// A product that has passed the annealing and size windows and so may enter the pair step.
struct PlainProduct {
    double annealingTemp;
    int size;
    // Kept because the pair step compares the outer primers of the two products with each other,
    // not with their inner primers.
    double outerTm;
};

// The limits are inclusive: with dtm 2, Tm values of 60 and 62 pass if both lie in the window from
// mintm to maxtm. The window is tested here again because the product loops visit all primers,
// also those the Tm counts left out.
bool tmCompatible(double innerTm, double outerTm, const DesignParameters& p) {
    return std::fabs(outerTm - innerTm) <= p.dtm && outerTm >= p.mintm && innerTm >= p.mintm &&
           outerTm <= p.maxtm && innerTm <= p.maxtm;
}

// Every counted stage, the simple way: every inner with every outer primer, the product
// text built out in full, every pair of products compared.
std::vector<std::uint64_t> plainFunnel(const PreparedDesign& run) {
    const DesignWorkspace& w = run.workspace;
    const DesignParameters& p = run.parameters;
    const SnpFlanks& f = run.flanks;
    const auto inTm = [&](double tm) { return tm >= p.mintm && tm <= p.maxtm; };
    const auto countTm = [&](const std::vector<double>& tms) {
        return static_cast<std::uint64_t>(std::count_if(tms.begin(), tms.end(), inTm));
    };
    // The counts are compared with the funnel's by position, so they must be appended in the order
    // of FunnelStage. An inner primer's Tm stands in a separate vector at the same index as its
    // text, whereas an outer primer carries its own.
    std::vector<std::uint64_t> counts{w.innerForwardPrimers.size(), w.innerReversePrimers.size(),
                                      w.outerForwardPrimers.size(), w.outerReversePrimers.size(),
                                      countTm(w.innerForwardTm),    countTm(w.innerReverseTm)};
    std::uint64_t outerForwardIn = 0;
    for (const auto& outer : w.outerForwardPrimers) {
        outerForwardIn += inTm(outer.tm) ? 1 : 0;
    }
    std::uint64_t outerReverseIn = 0;
    for (const auto& outer : w.outerReversePrimers) {
        outerReverseIn += inTm(outer.tm) ? 1 : 0;
    }
    counts.push_back(outerForwardIn);
    counts.push_back(outerReverseIn);

    std::vector<PlainProduct> reverse;
    std::vector<PlainProduct> forward;
    // Index 0 is the reverse product (outer forward with inner reverse primer), index 1 the
    // forward product (inner forward with outer reverse primer).
    std::uint64_t formed[2] = {0, 0};
    std::uint64_t annealing[2] = {0, 0};
    // Takes one product through three stages: formed, annealing, size. The first two are counted
    // here; the third is the length of the vector it is put into.
    const auto keep = [&](int table, double innerTm, double outerTm, const std::string& text,
                          std::vector<PlainProduct>& into) {
        ++formed[table];
        const int size = static_cast<int>(text.size());
        const double productTm = ProductTm(gcOf(text), size, p.cmc);
        const double annealingTemp = AnnealingTemp(innerTm, outerTm, productTm);
        // Tested before the size, so a product of the wrong size still counts in the annealing
        // stage. Swapping the two tests would change that count.
        if (annealingTemp < p.minantemp || annealingTemp > p.maxantmep) {
            return;
        }
        ++annealing[table];
        if (size >= p.minfragsize && size <= p.maxfragsize) {
            into.push_back({annealingTemp, size, outerTm});
        }
    };
    for (std::size_t j = 0; j < w.innerReversePrimers.size(); ++j) {
        for (const auto& outer : w.outerForwardPrimers) {
            if (tmCompatible(w.innerReverseTm[j], outer.tm, p)) {
                // The start is 1-based and must be at least 1, since substr throws on a position
                // past the end. An end position of 120 with length 20 gives start 100, and
                // substr(99) begins at the flank's 100th base and runs to its end, where the inner
                // primer's text follows.
                const int start = outer.endPosition - outer.length;
                keep(0, w.innerReverseTm[j], outer.tm,
                     f.leftFlank.substr(static_cast<std::size_t>(start - 1)) +
                         w.innerReversePrimers[j],
                     reverse);
            }
        }
    }
    for (std::size_t j = 0; j < w.innerForwardPrimers.size(); ++j) {
        for (const auto& outer : w.outerReversePrimers) {
            if (tmCompatible(w.innerForwardTm[j], outer.tm, p)) {
                // The right flank is taken from its first base through the gap and the outer
                // primer: an inner primer of 20, a gap of 100 and an outer primer of 22 make a
                // product of 142.
                keep(1, w.innerForwardTm[j], outer.tm,
                     w.innerForwardPrimers[j] +
                         f.rightFlank.substr(0, static_cast<std::size_t>(outer.snpGap) +
                                                    static_cast<std::size_t>(outer.length)),
                     forward);
            }
        }
    }
    counts.insert(counts.end(), {formed[0], formed[1], annealing[0], annealing[1], reverse.size(),
                                 forward.size()});
    std::uint64_t withinDtm = 0;
    std::uint64_t inRatio = 0;
    for (const PlainProduct& n : reverse) {
        for (const PlainProduct& m : forward) {
            // A pair exactly dtm apart stays in; only a larger difference drops it.
            if (std::fabs(n.outerTm - m.outerTm) > p.dtm) {
                continue;
            }
            ++withinDtm;
            const double s1 = n.size;
            const double s2 = m.size;
            // The larger size over the smaller, whichever product is longer: 200 and 300 give 1.5
            // either way round. Both limits below are strict, so a window from 1.5 to 1.5 accepts
            // no pair.
            const double ratio = std::max(s1 / s2, s2 / s1);
            inRatio += ratio > p.minfracratio && ratio < p.maxfracratio ? 1 : 0;
        }
    }
    // The last count is capped by nop, itself held to 0 through 99: 250 pairs with nop 10 give 10,
    // with nop 120 they give 99. The lower bound keeps a negative nop from turning into a huge
    // unsigned number.
    counts.insert(counts.end(), {withinDtm, inRatio,
                                 std::min<std::uint64_t>(inRatio, std::clamp<int>(p.nop, 0, 99))});
    return counts;
}

// Drops the stage labels, so comparing the result with the plain count relies on the stage order
// that the first test checks.
std::vector<std::uint64_t> countsOf(const Funnel& funnel) {
    std::vector<std::uint64_t> counts;
    for (const FunnelCount& entry : funnel.counts) {
        counts.push_back(entry.count);
    }
    return counts;
}

TEST(FunnelTest, StagesComeInTheDesignsOrderWithStableKeys) {
    Random seeded(3);
    const Funnel funnel = designFunnel(prepared(test::randomSource(seeded, 200, 200), {}));
    // Must stop the test on failure, because the loop below indexes up to funnelStageCount.
    ASSERT_EQ(funnel.counts.size(), funnelStageCount);
    for (std::size_t k = 0; k < funnelStageCount; ++k) {
        EXPECT_EQ(funnel.counts[k].stage, static_cast<FunnelStage>(k));
    }
    // The keys are spelled out so that renaming one fails here.
    EXPECT_EQ(funnelStageKey(FunnelStage::InnerForwardPrimers), "inner_forward_primers");
    EXPECT_EQ(funnelStageKey(FunnelStage::PairsInSizeRatioWindow), "pairs_in_size_ratio_window");
    EXPECT_EQ(funnelStageKey(FunnelStage::SetsKept), "sets_kept");
}

// Small inputs, so that the plain count can visit every pair.
TEST(FunnelTest, EveryCountEqualsThePlainCount) {
    int compared = 0;
    int withSets = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Random random(seed);
        const std::string source =
            test::randomSource(random, uniformInt(random, 100, 180), uniformInt(random, 100, 180));
        ParameterTexts texts = test::randomTexts(random);
        // Narrows the primer length window to a span of 2 at most: 20 to 26 becomes 20 to 22,
        // while 20 to 21 stays. Fewer candidates keep the pair loops short.
        texts.maxpl = std::to_string(std::min(std::stoi(texts.maxpl), std::stoi(texts.minpl) + 2));
        auto result = primerTables(source, checkRequest(texts));
        if (!std::holds_alternative<PreparedDesign>(result)) {
            continue;
        }
        const PreparedDesign& run = std::get<PreparedDesign>(result);
        const std::vector<std::uint64_t> plain = plainFunnel(run);
        ASSERT_EQ(countsOf(designFunnel(run)), plain) << "seed " << seed;
        ++compared;
        // The last plain count is the number of sets kept.
        withSets += plain.back() > 0 ? 1 : 0;
    }
    // Without these minimums the test would pass even if nearly all seeds were refused or found
    // nothing.
    EXPECT_GT(compared, 40);
    EXPECT_GT(withSets, 10);
}

// Default-size inputs: the last count is what the design reports, and the accepted sets
// agree with the exhaustive search up to its 99 slots.
TEST(FunnelTest, AgreesWithTheDesignOnGeneratedInputs) {
    int found = 0;
    int notFound = 0;
    for (std::uint32_t seed = 1; seed <= 150; ++seed) {
        Random random(seed + 1000);
        const std::string source =
            test::randomSource(random, uniformInt(random, 150, 300), uniformInt(random, 150, 300));
        ParameterTexts texts = test::randomTexts(random);
        auto result = primerTables(source, checkRequest(texts));
        if (!std::holds_alternative<PreparedDesign>(result)) {
            continue;
        }
        const Funnel funnel = designFunnel(std::get<PreparedDesign>(result));
        const Design design = runDesign(source, texts);
        ASSERT_EQ(funnel.count(FunnelStage::SetsKept), design.sets.size()) << "seed " << seed;
        // A stage with count zero must exist exactly when the design finds no set.
        EXPECT_EQ(funnel.firstEmpty().has_value(), design.sets.empty()) << "seed " << seed;

        // Raised only after the funnel and the ordinary design have used the drawn nop. The funnel
        // can still be compared below, because the ratio stage is counted before the nop cap: 250
        // pairs are compared as 99, 12 pairs as 12.
        texts.nop = "99";
        DesignWorkspace workspace;
        const Design all = runDesign(source, texts, workspace, &exhaustivePrimerSetSearch);
        EXPECT_EQ(std::min<std::uint64_t>(funnel.count(FunnelStage::PairsInSizeRatioWindow), 99),
                  all.sets.size())
            << "seed " << seed;
        (design.sets.empty() ? notFound : found) += 1;
    }
    // Both outcomes must be common for the comparison to mean much.
    EXPECT_GT(found, 20);
    EXPECT_GT(notFound, 20);
}

// Mg2+, dNTPs and matched outer primers change the primers' Tm and texts: the funnel counts
// the design that runs with them, not the window's.
TEST(FunnelTest, TheReactionOptionsAreThoseOfTheDesign) {
    int withSets = 0;
    int differs = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Random random(seed + 5000);
        const std::string source =
            test::randomSource(random, uniformInt(random, 150, 300), uniformInt(random, 150, 300));
        ParameterTexts texts = test::randomTexts(random);
        DesignOptions options;
        // The remainders by 2, 3 and 4 together run through all eight combinations of the three
        // options in any twelve seeds in a row. Seed 12 has both concentrations and matched
        // primers, seed 6 both with mismatched ones.
        options.divalentMilliMolar = seed % 2 == 0 ? 1.5 : 0.0;
        options.dntpMilliMolar = seed % 3 == 0 ? 0.6 : 0.0;
        options.outerPrimers =
            seed % 4 < 2 ? OuterPrimerDesign::Matched : OuterPrimerDesign::Mismatched;
        const std::optional<KeptSets> kept = keptSets(source, texts, options);
        if (!kept) {
            continue;
        }
        ASSERT_EQ(kept->funnel, kept->design) << "seed " << seed;
        withSets += kept->design == 0 ? 0 : 1;
        // Compares the number of sets with a run without options, so a design whose sets change
        // but not their number isn't counted.
        differs += kept->design != runDesign(source, texts).sets.size() ? 1 : 0;
    }
    EXPECT_GT(withSets, 10);
    EXPECT_GT(differs, 3) << "the options should change some designs";
}

// Known variants to avoid take their candidates out of the funnel as out of the design.
TEST(FunnelTest, KnownVariantsAreLeftOutAsInTheDesign) {
    int withSets = 0;
    for (std::uint32_t seed = 1; seed <= 80; ++seed) {
        Random random(seed + 3000);
        const int left = uniformInt(random, 200, 300);
        const std::string source = test::randomSource(random, left, uniformInt(random, 200, 300));
        DesignOptions options;
        for (int k = uniformInt(random, 1, 12); k > 0; --k) {
            // Positions are drawn from both sides of the SNP, which stands at left + 1, and may
            // repeat.
            options.avoidPositions.push_back(
                static_cast<std::size_t>(uniformInt(random, 1, 2 * left)));
        }
        const ParameterTexts texts = test::randomTexts(random);
        const std::optional<KeptSets> kept = keptSets(source, texts, options);
        if (!kept) {
            continue;
        }
        ASSERT_EQ(kept->funnel, kept->design) << "seed " << seed;
        withSets += kept->design == 0 ? 0 : 1;
    }
    EXPECT_GT(withSets, 10);

    // Every position right of the SNP avoided: no reverse outer candidate is left.
    Random fixed(9);
    const std::string source = test::randomSource(fixed, 300, 300);
    DesignOptions everyRight;
    // Positions are 1-based: 300 bases on the left put the SNP at 301, so the right flank is 302
    // through 601.
    for (std::size_t position = 302; position <= 601; ++position) {
        everyRight.avoidPositions.push_back(position);
    }
    const Funnel funnel =
        designFunnel(std::get<PreparedDesign>(primerTables(source, checkRequest({}, everyRight))));
    EXPECT_EQ(funnel.count(FunnelStage::OuterReverseCandidates), 0u);
    // The left side keeps its candidates, which shows that the zero above comes from the avoided
    // positions and not from an empty design.
    EXPECT_GT(funnel.count(FunnelStage::OuterForwardCandidates), 0u);
}

} // namespace
} // namespace zelnor
