// The explanation of a run: the first empty filter of inputs blocked by one known box,
// and every suggestion checked by rerunning the design: applied it gives the sets it
// promises, one step short (toward the box's given value) it gives none.
#include "design/core/parameter_table.h"
#include "design/explain/explanation.h"
#include "design/explain/funnel_tables.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/flank_fixtures.h"
#include "tests/explain/random_inputs.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

// 300 bases, an R, 300 bases: the default input size.
const std::string& defaultSizeSource() {
    static const std::string source = test::randomFlank(300, 11) + "R" + test::randomFlank(300, 12);
    return source;
}

std::size_t setsWith(const std::string& source, ParameterTexts texts,
                     const std::vector<ParameterChange>& changes) {
    for (const ParameterChange& change : changes) {
        texts.*findParameter(change.parameter)->text = change.to;
    }
    const Design design = runDesign(source, texts);
    return design.status == DesignStatus::Designed ? design.sets.size() : 0;
}

// The box text one step of the box's resolution short of change.to, toward change.from;
// the given text itself when that step reaches it.
std::string oneStepShort(const ParameterChange& change) {
    const ParameterInfo& info = *findParameter(change.parameter);
    const double from = *readNumber(change.from);
    const double to = *readNumber(change.to);
    const double toward = from < to ? -1.0 : 1.0;
    const long long units = info.wholeNumber ? std::llround(to) : std::llround(to * 10.0);
    const long long shortUnits = units + static_cast<long long>(toward);
    const double shortValue =
        info.wholeNumber ? static_cast<double>(shortUnits) : static_cast<double>(shortUnits) / 10.0;
    if ((shortValue - from) * toward >= 0.0) {
        return change.from;
    }
    if (info.wholeNumber) {
        return std::to_string(shortUnits);
    }
    const long long magnitude = std::llabs(shortUnits);
    return (shortUnits < 0 ? "-" : "") + std::to_string(magnitude / 10) + "." +
           std::to_string(magnitude % 10);
}

// Applied, a suggestion gives its sets; each of its changes one step short (the other
// change of a pair kept) gives none.
void expectMinimal(const std::string& source, const ParameterTexts& texts,
                   const Suggestion& suggestion, const std::string& context) {
    SCOPED_TRACE(context + ": " + suggestionText(suggestion));
    ASSERT_GT(suggestion.sets, 0);
    EXPECT_EQ(setsWith(source, texts, suggestion.changes),
              static_cast<std::size_t>(suggestion.sets));
    for (std::size_t k = 0; k < suggestion.changes.size(); ++k) {
        std::vector<ParameterChange> shortOne = suggestion.changes;
        shortOne[k].to = oneStepShort(shortOne[k]);
        EXPECT_EQ(setsWith(source, texts, shortOne), 0u)
            << shortOne[k].parameter << " " << shortOne[k].to;
    }
}

// Each box at the far end of its valid range in the widening direction (far beyond any
// primer, product or input): a box that cannot help must give no set there.
std::string farEnd(std::string_view name, const ParameterTexts& texts) {
    if (name == "minfragsize")
        return "1";
    if (name == "maxfragsize")
        return "32767";
    if (name == "minfracratio")
        return "0.5";
    if (name == "maxfracratio")
        return "100000";
    if (name == "minantemp" || name == "mintm")
        return "-1000";
    if (name == "maxantmep" || name == "maxtm")
        return "1000";
    if (name == "minpl")
        return std::to_string(std::max(3, std::stoi(texts.maxpl) - 20));
    if (name == "maxpl")
        return std::to_string(std::stoi(texts.minpl) + 20);
    return "1000"; // dtm
}

void expectCannotHelp(const std::string& source, const ParameterTexts& texts,
                      const Explanation& explanation, const std::string& context) {
    for (const std::string& name : explanation.cannotHelp) {
        if (name == "maxpl") {
            continue; // the length boxes are tried value by value; the far end proves nothing
        }
        SCOPED_TRACE(context + ": " + name);
        EXPECT_EQ(setsWith(source, texts, {{name, "", farEnd(name, texts), 0.0}}), 0u);
    }
}

struct BlockedCase {
    const char* name;
    ParameterTexts texts;
    FunnelStage firstEmpty;
    std::vector<std::string> helping; // the boxes that must be among the suggestions
};

ParameterTexts with(std::initializer_list<std::pair<const char*, const char*>> boxes) {
    ParameterTexts texts;
    for (const auto& [name, text] : boxes) {
        texts.*findParameter(name)->text = text;
    }
    return texts;
}

TEST(ExplanationTest, InputsBlockedByOneKnownBoxNameTheirFilterAndAMinimalChange) {
    const std::vector<BlockedCase> cases = {
        {"a size window too small for any product",
         with({{"maxfragsize", "100"}}),
         FunnelStage::InnerReverseProductsInSizeWindow,
         {"maxfragsize", "minfragsize"}},
        {"a primer Tm window above every primer",
         with({{"mintm", "75"}, {"maxtm", "80"}}),
         FunnelStage::InnerForwardInTmWindow,
         {"mintm"}},
        {"a ratio window no size pair is inside",
         with({{"minfracratio", "1.5"}, {"maxfracratio", "1.5"}}),
         FunnelStage::PairsInSizeRatioWindow,
         {"minfracratio", "maxfracratio"}},
        {"a dtm of 0", with({{"dtm", "0"}}), FunnelStage::InnerReverseProductsFormed, {"dtm"}},
        {"a primer length range that cannot reach the Tm window",
         with({{"minpl", "12"}, {"maxpl", "12"}}),
         FunnelStage::InnerForwardInTmWindow,
         {"maxpl"}},
        {"an annealing window above every product",
         with({{"minantemp", "70"}, {"maxantmep", "75"}}),
         FunnelStage::InnerReverseProductsInAnnealingWindow,
         {"minantemp"}},
    };
    const std::string& source = defaultSizeSource();
    for (const BlockedCase& blocked : cases) {
        SCOPED_TRACE(blocked.name);
        const Explanation explanation = explainDesign(source, checkRequest(blocked.texts));
        ASSERT_EQ(explanation.status, DesignStatus::NotFound);
        EXPECT_EQ(explanation.funnel.firstEmpty(), blocked.firstEmpty);
        ASSERT_FALSE(explanation.suggestions.empty());
        for (const std::string& name : blocked.helping) {
            EXPECT_TRUE(std::any_of(
                explanation.suggestions.begin(), explanation.suggestions.end(),
                [&](const Suggestion& s) { return s.changes.front().parameter == name; }))
                << name;
        }
        for (const Suggestion& suggestion : explanation.suggestions) {
            expectMinimal(source, blocked.texts, suggestion, blocked.name);
        }
        EXPECT_TRUE(std::is_sorted(explanation.suggestions.begin(), explanation.suggestions.end(),
                                   [](const Suggestion& a, const Suggestion& b) {
                                       return a.relativeChange < b.relativeChange;
                                   }));
        expectCannotHelp(source, blocked.texts, explanation, blocked.name);
        EXPECT_EQ(explanation.suggestions.size() + explanation.cannotHelp.size(),
                  std::size(relaxableParameters));
    }
}

// Boxes the checks accept however far out they are typed: the walk back is still exact.
TEST(ExplanationTest, BoxesTypedFarOutAreWalkedBackExactly) {
    const std::vector<BlockedCase> cases = {
        {"a negative dtm", with({{"dtm", "-1"}}), FunnelStage::InnerReverseProductsFormed, {"dtm"}},
        {"a ratio window far above every size ratio",
         with({{"minfracratio", "1e300"}, {"maxfracratio", "1e301"}}),
         FunnelStage::PairsInSizeRatioWindow,
         {"minfracratio"}},
        {"a ratio window below 1",
         with({{"minfracratio", "-5"}, {"maxfracratio", "0.5"}}),
         FunnelStage::PairsInSizeRatioWindow,
         {"maxfracratio"}},
        {"an annealing window at the lowest whole number",
         with({{"minantemp", "-32768"}, {"maxantmep", "-32768"}}),
         FunnelStage::InnerReverseProductsInAnnealingWindow,
         {"maxantmep"}},
        {"a primer Tm window at the highest whole number",
         with({{"mintm", "32767"}, {"maxtm", "32767"}}),
         FunnelStage::InnerForwardInTmWindow,
         {"mintm"}},
    };
    const std::string& source = defaultSizeSource();
    for (const BlockedCase& blocked : cases) {
        SCOPED_TRACE(blocked.name);
        const Explanation explanation = explainDesign(source, checkRequest(blocked.texts));
        ASSERT_EQ(explanation.status, DesignStatus::NotFound);
        EXPECT_EQ(explanation.funnel.firstEmpty(), blocked.firstEmpty);
        ASSERT_FALSE(explanation.suggestions.empty());
        EXPECT_EQ(explanation.suggestions.front().changes.front().parameter,
                  blocked.helping.front());
        for (const Suggestion& suggestion : explanation.suggestions) {
            expectMinimal(source, blocked.texts, suggestion, blocked.name);
        }
    }
}

TEST(ExplanationTest, TwoBlockingBoxesGiveAMinimalPair) {
    const struct {
        const char* name;
        ParameterTexts texts;
    } cases[] = {
        // No primer pair has equal Tm, and no size pair is inside an empty ratio window.
        {"dtm and ratio", with({{"dtm", "0"}, {"minfracratio", "1.5"}, {"maxfracratio", "1.5"}})},
        // No primer in the Tm window, so the run as given forms no product and has no
        // annealing range; with the Tm window wider the products miss the annealing window.
        {"Tm before annealing",
         with({{"mintm", "64.5"}, {"minantemp", "70"}, {"maxantmep", "70.1"}})},
    };
    const std::string& source = defaultSizeSource();
    for (const auto& blocked : cases) {
        SCOPED_TRACE(blocked.name);
        const Explanation explanation = explainDesign(source, checkRequest(blocked.texts));
        ASSERT_EQ(explanation.status, DesignStatus::NotFound);
        EXPECT_TRUE(explanation.suggestions.empty());
        ASSERT_TRUE(explanation.pair.has_value());
        ASSERT_EQ(explanation.pair->changes.size(), 2u);
        expectMinimal(source, blocked.texts, *explanation.pair, "pair");
        EXPECT_NE(explainText(explanation).find("No single change helps; "), std::string::npos);
    }
}

// A generated sequence and parameters (from the seed) for which the design finds no set;
// nothing when it finds one.
struct GeneratedInput {
    std::string source;
    ParameterTexts texts;
};
std::optional<GeneratedInput> generatedNotFound(std::uint32_t seed) {
    test::Random random(seed + 5000);
    GeneratedInput input;
    input.source = test::randomSource(random, test::uniformInt(random, 150, 300),
                                      test::uniformInt(random, 150, 300));
    input.texts = test::randomTexts(random);
    if (runDesign(input.source, input.texts).status != DesignStatus::NotFound) {
        return std::nullopt;
    }
    return input;
}

TEST(ExplanationTest, GeneratedNotFoundInputsGetMinimalSuggestions) {
    int explained = 0;
    int withSuggestion = 0;
    for (std::uint32_t seed = 1; explained < 40 && seed <= 400; ++seed) {
        const std::optional<GeneratedInput> input = generatedNotFound(seed);
        if (!input) {
            continue;
        }
        const auto& [source, texts] = *input;
        ++explained;
        const Explanation explanation = explainDesign(source, checkRequest(texts));
        const std::string context = "seed " + std::to_string(seed);
        ASSERT_EQ(explanation.status, DesignStatus::NotFound) << context;
        ASSERT_TRUE(explanation.funnel.firstEmpty().has_value()) << context;
        for (const Suggestion& suggestion : explanation.suggestions) {
            expectMinimal(source, texts, suggestion, context);
        }
        if (explanation.pair) {
            expectMinimal(source, texts, *explanation.pair, context);
        }
        expectCannotHelp(source, texts, explanation, context);
        withSuggestion += explanation.suggestions.empty() ? 0 : 1;
    }
    EXPECT_EQ(explained, 40);
    EXPECT_GT(withSuggestion, 30);
}

// The search for the smallest change alone (--relax) finds the first suggestion of the
// whole explanation, with fewer design runs, and claims nothing about the other boxes.
TEST(ExplanationTest, SmallestOnlyFindsTheFirstSuggestionInFewerRuns) {
    ExplainOptions smallestOnly;
    smallestOnly.smallestOnly = true;
    smallestOnly.pairRunBudget = 0;
    int compared = 0;
    int fewerRuns = 0;
    for (std::uint32_t seed = 1; compared < 25 && seed <= 400; ++seed) {
        const std::optional<GeneratedInput> input = generatedNotFound(seed);
        if (!input) {
            continue;
        }
        const auto& [source, texts] = *input;
        const Explanation whole = explainDesign(source, checkRequest(texts));
        if (whole.suggestions.empty()) {
            continue;
        }
        ++compared;
        const Explanation quick = explainDesign(source, checkRequest(texts), smallestOnly);
        const std::string context = "seed " + std::to_string(seed);
        ASSERT_FALSE(quick.suggestions.empty()) << context;
        EXPECT_EQ(quick.suggestions.front().changes, whole.suggestions.front().changes) << context;
        EXPECT_TRUE(quick.cannotHelp.empty()) << context;
        EXPECT_LE(quick.designRuns, whole.designRuns) << context;
        fewerRuns += quick.designRuns < whole.designRuns ? 1 : 0;
    }
    EXPECT_EQ(compared, 25);
    EXPECT_GT(fewerRuns, 0);
}

TEST(ExplanationTest, DesignedAndRefusedRunsGetNoSuggestions) {
    const std::string& source = defaultSizeSource();
    const Explanation designed = explainDesign(source, checkRequest(ParameterTexts{}));
    EXPECT_EQ(designed.status, DesignStatus::Designed);
    EXPECT_EQ(designed.sets, runDesign(source, ParameterTexts{}).sets.size());
    EXPECT_EQ(designed.funnel.count(FunnelStage::SetsKept), designed.sets);
    EXPECT_TRUE(designed.suggestions.empty());
    EXPECT_TRUE(designed.cannotHelp.empty());
    EXPECT_EQ(designed.designRuns, 1);

    const Explanation refused = explainDesign("acgtRacgt", checkRequest(ParameterTexts{}));
    EXPECT_EQ(refused.status, DesignStatus::Refused);
    EXPECT_TRUE(refused.funnel.counts.empty());
    EXPECT_TRUE(refused.suggestions.empty());

    // nop 0 keeps no set whatever the windows: nothing to suggest, no run wasted on it.
    const Explanation noSlots = explainDesign(source, checkRequest(with({{"nop", "0"}})));
    EXPECT_EQ(noSlots.funnel.firstEmpty(), FunnelStage::SetsKept);
    EXPECT_TRUE(noSlots.suggestions.empty());
    EXPECT_EQ(noSlots.cannotHelp.size(), std::size(relaxableParameters));
    EXPECT_EQ(noSlots.designRuns, 1);
}

// A run with known variants to avoid is explained with them: the same outcome, and the
// suggestions hold for that run.
TEST(ExplanationTest, ARunWithVariantsToAvoidIsExplainedWithThem) {
    const std::string& source = defaultSizeSource();
    DesignOptions options;
    // Every base more than about 100 bases from the SNP (at 301) avoided: the outer primers
    // must sit close to it, where the products fall short of minfragsize 90.
    for (std::size_t position = 1; position <= 601; ++position) {
        if (position < 200 || position > 402) {
            options.avoidPositions.push_back(position);
        }
    }
    const ParameterTexts texts = with({{"minfragsize", "90"}});
    DesignWorkspace workspace;
    ASSERT_EQ(runDesign(source, texts, options, workspace).status, DesignStatus::NotFound);
    ASSERT_EQ(runDesign(source, texts).status, DesignStatus::Designed);
    const Explanation explanation = explainDesign(source, checkRequest(texts, options));
    EXPECT_EQ(explanation.status, DesignStatus::NotFound);
    ASSERT_FALSE(explanation.suggestions.empty());
    for (const Suggestion& suggestion : explanation.suggestions) {
        SCOPED_TRACE(suggestionText(suggestion));
        ParameterTexts applied = texts;
        for (const ParameterChange& change : suggestion.changes) {
            applied.*findParameter(change.parameter)->text = change.to;
        }
        EXPECT_EQ(runDesign(source, applied, options, workspace).sets.size(),
                  static_cast<std::size_t>(suggestion.sets));
    }
}

// The trial runs of an explanation count sets without the structure check; the counts
// they promise are those of the caller's own runs, with the check, the order by
// structure, and near duplicates thinned in that order.
TEST(ExplanationTest, SuggestionsHoldForRunsWithTheCallersOptions) {
    struct OptionCase {
        const char* name;
        DesignOptions options;
    };
    std::vector<OptionCase> cases(4);
    cases[0].name = "check";
    cases[0].options.checkStructure = true;
    cases[1].name = "rank by structure";
    cases[1].options.ranking = SetRanking::Structure;
    cases[2].name = "check, rank by structure, distinct";
    cases[2].options.checkStructure = true;
    cases[2].options.ranking = SetRanking::Structure;
    cases[2].options.distinct = true;
    cases[3].name = "distinct 12";
    cases[3].options.distinct = true;
    cases[3].options.distinctBases = 12;
    int explained = 0;
    DesignWorkspace workspace;
    for (std::uint32_t seed = 1; explained < 8 && seed <= 200; ++seed) {
        test::Random random(seed + 9000);
        const std::string source = test::randomSource(random, test::uniformInt(random, 150, 300),
                                                      test::uniformInt(random, 150, 300));
        const ParameterTexts texts = test::randomTexts(random);
        if (runDesign(source, texts).status != DesignStatus::NotFound) {
            continue;
        }
        ++explained;
        const Explanation plain = explainDesign(source, checkRequest(texts));
        for (const OptionCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + ", seed " + std::to_string(seed));
            const Explanation explanation = explainDesign(source, checkRequest(texts, c.options));
            if (!c.options.distinct) {
                EXPECT_EQ(explanation, plain); // nothing here changes a count
            }
            std::vector<const Suggestion*> all;
            for (const Suggestion& suggestion : explanation.suggestions) {
                all.push_back(&suggestion);
            }
            if (explanation.pair) {
                all.push_back(&*explanation.pair);
            }
            for (const Suggestion* suggestion : all) {
                ParameterTexts applied = texts;
                for (const ParameterChange& change : suggestion->changes) {
                    applied.*findParameter(change.parameter)->text = change.to;
                }
                const Design design = runDesign(source, applied, c.options, workspace);
                EXPECT_EQ(design.sets.size(), static_cast<std::size_t>(suggestion->sets))
                    << suggestionText(*suggestion);
            }
        }
    }
    EXPECT_EQ(explained, 8);
}

// Under both orientations the explanation is the run's: a record whose sets all need the
// other allele on the forward inner primer (found with a narrow Tm difference) is
// explained as designed, its funnel the two orientations' summed (the sets kept those of
// both, at most nop), and each orientation's funnel kept beside it.
TEST(ExplanationTest, BothOrientationsAreExplainedTogetherAndEachAlone) {
    const std::string source =
        "AGGAGTTAAATCGATGTCTCCTTCTGGCTTCGGTTAGCGCGATCTTTGCGCGAATTCTCGAAAGAAAAACCTGCAACGTACCACATC"
        "CCCGCAAGGCTAGTGCGTATATTTAGTCCCGTTAGCTATCCTCGCCATATGAAGCGCACCCAGRGGACGCCTCGGGGTTGCACAGAA"
        "CCCAGGGAGAGTGAGGAGCCATCGCTCCTTTACCTGGGCGCCCCCCTGAATCAGGTGACAAAGCCTGCTCAGCAATCTAATTCGCAG"
        "GAAGGAAGCTCGGCCGCGCCATCGGAGACTTCAGCACGAG";
    const ParameterTexts texts = with({{"dtm", "0.3"}});
    const Explanation standard = explainDesign(source, checkRequest(texts));
    ASSERT_EQ(standard.status, DesignStatus::NotFound);
    ASSERT_TRUE(standard.funnel.firstEmpty());
    EXPECT_TRUE(standard.orientationFunnels.empty());

    DesignOptions options;
    options.bothOrientations = true;
    const Explanation both = explainDesign(source, checkRequest(texts, options));
    DesignWorkspace workspace;
    const Design design = runDesign(source, texts, options, workspace);
    ASSERT_EQ(both.status, DesignStatus::Designed);
    EXPECT_EQ(both.sets, design.sets.size());
    EXPECT_TRUE(both.suggestions.empty());
    ASSERT_EQ(both.orientationFunnels.size(), 2u);
    const Funnel& alone = both.orientationFunnels[0];
    const Funnel& swapped = both.orientationFunnels[1];
    EXPECT_EQ(alone, standard.funnel);
    EXPECT_FALSE(swapped.firstEmpty());
    EXPECT_FALSE(both.funnel.firstEmpty());
    for (const FunnelCount& entry : both.funnel.counts) {
        if (entry.stage == FunnelStage::SetsKept) {
            EXPECT_EQ(entry.count, design.sets.size());
        } else {
            EXPECT_EQ(entry.count, alone.count(entry.stage) + swapped.count(entry.stage))
                << funnelStageKey(entry.stage);
        }
    }
    // nop caps the sets kept of both together, not of each.
    EXPECT_EQ(combinedFunnel(swapped, swapped, 3).count(FunnelStage::SetsKept), 3u);

    const std::string text = explainText(both);
    EXPECT_EQ(text.rfind("Funnel (both orientations, ranked together):\n", 0), 0u) << text;
    EXPECT_NE(text.find("\n  sets kept (nop): " + std::to_string(design.sets.size()) +
                        " (standard 0, swapped " +
                        std::to_string(swapped.count(FunnelStage::SetsKept)) + ")\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("First empty filter"), std::string::npos) << text;
    EXPECT_EQ(explainSummary(both), "");
}

TEST(ExplanationTest, TextLines) {
    Suggestion single{{{"maxfragsize", "400", "455", 0.17}}, 3, 0.17};
    EXPECT_EQ(suggestionText(single), "maxfragsize 400 -> 455 gives 3 sets");
    Suggestion pair{{{"dtm", "0", "0.4", 4.0}, {"minfracratio", "1.5", "1.4", 1.0}}, 1, 4.0};
    EXPECT_EQ(suggestionText(pair), "dtm 0 -> 0.4 and minfracratio 1.5 -> 1.4 gives 1 set");

    Explanation explanation =
        explainDesign(defaultSizeSource(), checkRequest(with({{"maxfragsize", "100"}})));
    const std::string text = explainText(explanation);
    EXPECT_EQ(text.rfind("Funnel:\n  forward inner primers: ", 0), 0u) << text;
    EXPECT_NE(
        text.find("\nFirst empty filter: reverse inner products in the product size window\n"),
        std::string::npos)
        << text;
    EXPECT_NE(text.find("\n" + suggestionText(explanation.suggestions.front()) + "\n"),
              std::string::npos);
    // At most five suggestions are shown.
    explanation.suggestions.assign(7, single);
    const std::string many = explainText(explanation);
    std::size_t shown = 0;
    for (std::size_t at = many.find("gives 3 sets"); at != std::string::npos;
         at = many.find("gives 3 sets", at + 1)) {
        ++shown;
    }
    EXPECT_EQ(shown, shownSuggestions);
}

} // namespace
} // namespace zelnor
