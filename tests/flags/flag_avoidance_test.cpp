// Avoiding flagged sets: on generated records, the sets of --avoid-flags are the best sets
// without a flag that a wide run of the search finds (the first ones of its 99 that carry
// no flag), a record without such a set gets the run without the option unchanged, and
// the sequence helpers by hand.
#include "design/flags/flag_avoidance.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/select/windows.h"
#include "tests/common/random_inputs.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

using test::generatedRecord;

std::vector<std::string> primerTexts(const DesignedSet& set) {
    std::vector<std::string> out;
    for (const DesignedPrimer& primer : set.primers) {
        out.push_back(primer.sequence);
    }
    return out;
}

bool carriesFlag(const DesignedSet& set) {
    return (set.structure && set.structure->flagCount > 0) || set.benchFlagCount > 0;
}

TEST(SequenceFlags, RunOfFiveOrMoreThanThreeEndGc) {
    const BenchLimits limits;
    const struct {
        const char* primer;
        bool flagged;
    } primers[] = {{"acgtacgtacgtaacgt", false},
                   {"acgtaaaaacgtacgt", true},   // a run of 5
                   {"acgtaaaacgtacgt", false},   // 4
                   {"acgtacgtacgtagcgc", true},  // 4 G/C of the last five
                   {"acgtacgtacgtagcgt", false}, // 3
                   {"", false}};
    for (const auto& p : primers) {
        SCOPED_TRACE(p.primer);
        EXPECT_EQ(sequenceFlagged(p.primer, limits), p.flagged);
    }
}

// The options of a checked run, with or without avoidFlags.
DesignOptions checkedOptions(bool avoidFlags, bool bothOrientations, OuterPrimerDesign outer) {
    DesignOptions options;
    options.checkStructure = true;
    options.avoidFlags = avoidFlags;
    options.bothOrientations = bothOrientations;
    options.outerPrimers = outer;
    return options;
}

// What each generated record shows under avoidFlags, against the run without it at the
// same boxes and a run with nop at the list's capacity: when the wide run holds nop sets
// without a flag, they are exactly those (in the same order); when it holds none and
// cannot have missed one (fewer sets than the capacity), the record is the run without
// the option, unchanged.
struct Outcome {
    int clean = 0;    // records whose sets are the wide run's clean ones
    int fallBack = 0; // records reported as without the option
    int improved = 0; // of the clean: set 1 without the option carried a flag
};

Outcome compareWithWideRun(const DesignOptions& avoiding, const DesignOptions& plain) {
    ParameterTexts texts;
    texts.nop = "3";
    ParameterTexts wide = texts;
    wide.nop = std::to_string(resultCapacity);
    Outcome outcome;
    DesignWorkspace workspace;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const std::string source = generatedRecord(seed);
        const Design avoided = runDesign(source, texts, avoiding, workspace);
        const Design usual = runDesign(source, texts, plain, workspace);
        const Design all = runDesign(source, wide, plain, workspace);
        std::vector<DesignedSet> clean;
        for (const DesignedSet& set : all.sets) {
            if (!carriesFlag(set) && clean.size() < 3) {
                clean.push_back(set);
            }
        }
        if (avoided.status != DesignStatus::Designed) {
            EXPECT_EQ(usual.status, avoided.status);
            continue;
        }
        if (!carriesFlag(avoided.sets.front())) {
            EXPECT_LE(avoided.sets.size(), 3U);
            for (const DesignedSet& set : avoided.sets) {
                EXPECT_FALSE(carriesFlag(set)) << set.rank;
            }
            if (clean.size() == 3) {
                EXPECT_EQ(avoided.sets.size(), clean.size());
                for (std::size_t k = 0; k < std::min(clean.size(), avoided.sets.size()); ++k) {
                    SCOPED_TRACE(k);
                    EXPECT_EQ(primerTexts(avoided.sets[k]), primerTexts(clean[k]));
                    EXPECT_EQ(avoided.sets[k].swapped, clean[k].swapped);
                }
            }
            ++outcome.clean;
            outcome.improved += carriesFlag(usual.sets.front()) ? 1 : 0;
        } else {
            // No set without a flag: the record loses nothing and gains nothing.
            EXPECT_EQ(avoided, usual);
            if (all.sets.size() < static_cast<std::size_t>(resultCapacity)) {
                EXPECT_TRUE(clean.empty());
            }
            ++outcome.fallBack;
        }
    }
    return outcome;
}

TEST(AvoidFlags, BestCleanSetsOrTheUsualRunOnGeneratedRecords) {
    const struct {
        const char* name;
        bool both;
        OuterPrimerDesign outer;
    } cases[] = {{"standard, mismatched outer primers", false, OuterPrimerDesign::Mismatched},
                 {"both orientations, matched outer primers", true, OuterPrimerDesign::Matched}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = compareWithWideRun(checkedOptions(true, c.both, c.outer),
                                                   checkedOptions(false, c.both, c.outer));
        // The fixture shows both paths, and records whose usual set 1 is flagged and gets
        // a clean one.
        EXPECT_GT(outcome.clean, 0);
        EXPECT_GT(outcome.fallBack, 0);
        EXPECT_GT(outcome.improved, 0);
    }
}

TEST(AvoidFlags, WithoutTheStructureCheckTheSetsCarryNoFigures) {
    DesignOptions options;
    options.avoidFlags = true;
    DesignWorkspace workspace;
    ParameterTexts texts;
    texts.nop = "3";
    for (unsigned seed = 1; seed <= 5; ++seed) {
        const Design design = runDesign(generatedRecord(seed), texts, options, workspace);
        for (const DesignedSet& set : design.sets) {
            EXPECT_FALSE(set.structure.has_value());
            EXPECT_TRUE(set.benchFlags.empty());
        }
        EXPECT_FALSE(design.flaggedSets.has_value());
    }
}

} // namespace
} // namespace zelnor
