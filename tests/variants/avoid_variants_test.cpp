// Avoiding known variants: no primer of a set found covers an avoided position, the
// sets found are exactly the best sets of the unfiltered run that are clear of them, and
// the production search agrees with the exhaustive one on the filtered tables.
#include "design/pipeline/pipeline_testing.h"
#include "design/variants/avoid_variants.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <random>
#include <string>
#include <vector>

namespace zelnor {
namespace {

using Random = std::mt19937;

std::string randomSource(Random& random, int left, int right) {
    std::string text;
    for (int k = 0; k < left; ++k) {
        text.push_back("acgt"[random() % 4]);
    }
    text.push_back("MRWSYK"[random() % 6]);
    for (int k = 0; k < right; ++k) {
        text.push_back("acgt"[random() % 4]);
    }
    return text;
}

bool covers(const DesignedSet& set, std::size_t position) {
    return std::any_of(set.primers.begin(), set.primers.end(), [&](const DesignedPrimer& p) {
        return p.start <= position && position <= p.end;
    });
}

bool coversAny(const DesignedSet& set, const std::vector<std::size_t>& positions, std::size_t snp) {
    return std::any_of(positions.begin(), positions.end(),
                       [&](std::size_t p) { return p != snp && covers(set, p); });
}

// A set without its rank: the same primers and products wherever it stands in a list.
bool samePrimersAndProducts(const DesignedSet& a, const DesignedSet& b) {
    return a.primers == b.primers && a.forwardProduct == b.forwardProduct &&
           a.reverseProduct == b.reverseProduct && a.taDifference == b.taDifference;
}

ParameterTexts manySets() {
    ParameterTexts texts;
    texts.nop = "99";
    texts.dtm = "4";
    return texts;
}

TEST(AvoidVariantsTest, SetsFoundAreTheBestOnesClearOfTheVariants) {
    const ParameterTexts texts = manySets();
    int compared = 0;
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        Random random(seed);
        const std::string source = randomSource(random, 150 + random() % 250, 150 + random() % 250);
        const std::size_t snp = source.find_first_of("MRWSYK") + 1;
        DesignWorkspace scratch;
        const Design plain = runDesign(source, texts, scratch);
        ASSERT_NE(plain.status, DesignStatus::Refused) << "seed " << seed;

        // A few positions near the SNP, where the primers are, the SNP itself among them.
        DesignOptions options;
        options.avoidPositions.push_back(snp);
        const int count = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < count; ++k) {
            const long long offset = static_cast<long long>(random() % 401) - 200;
            const long long position = static_cast<long long>(snp) + offset;
            if (position >= 1 && position <= static_cast<long long>(source.size())) {
                options.avoidPositions.push_back(static_cast<std::size_t>(position));
            }
        }
        const Design avoided = runDesign(source, texts, options, scratch);
        const Design exhaustive =
            runDesign(source, texts, options, scratch, &exhaustivePrimerSetSearch);
        ASSERT_EQ(avoided, exhaustive) << "seed " << seed;

        std::vector<DesignedSet> clear;
        for (const DesignedSet& set : plain.sets) {
            if (!coversAny(set, options.avoidPositions, snp)) {
                clear.push_back(set);
            }
        }
        for (const DesignedSet& set : avoided.sets) {
            EXPECT_FALSE(coversAny(set, options.avoidPositions, snp)) << "seed " << seed;
        }
        // The clear sets of the unfiltered top list lead the filtered list, in order; when
        // the unfiltered list was not cut at nop they are the whole of it.
        ASSERT_LE(clear.size(), avoided.sets.size()) << "seed " << seed;
        for (std::size_t k = 0; k < clear.size(); ++k) {
            EXPECT_TRUE(samePrimersAndProducts(clear[k], avoided.sets[k])) << "seed " << seed;
        }
        if (plain.sets.size() < 99) {
            EXPECT_EQ(clear.size(), avoided.sets.size()) << "seed " << seed;
        }
        compared += clear.empty() ? 0 : 1;
    }
    EXPECT_GT(compared, 20);
}

// A position on either end of each primer of the best set takes that set away; the
// position just outside a primer that no other primer of the set covers keeps it first.
TEST(AvoidVariantsTest, PrimerEndsAreCoveredAndTheirNeighboursAreNot) {
    Random random(7);
    const std::string source = randomSource(random, 400, 400);
    const std::size_t snp = source.find_first_of("MRWSYK") + 1;
    const ParameterTexts texts;
    DesignWorkspace scratch;
    const Design plain = runDesign(source, texts, scratch);
    ASSERT_EQ(plain.status, DesignStatus::Designed);
    const DesignedSet& best = plain.sets.front();
    for (const DesignedPrimer& primer : best.primers) {
        for (const std::size_t inside : {primer.start, primer.end}) {
            if (inside == snp) {
                continue;
            }
            SCOPED_TRACE("inside " + std::to_string(inside));
            const Design avoided = runDesign(source, texts, DesignOptions{{inside}}, scratch);
            for (const DesignedSet& set : avoided.sets) {
                EXPECT_FALSE(covers(set, inside));
            }
            ASSERT_FALSE(avoided.sets.empty());
            EXPECT_FALSE(samePrimersAndProducts(avoided.sets.front(), best));
        }
        for (const std::size_t outside : {primer.start - 1, primer.end + 1}) {
            if (outside == snp || covers(best, outside)) {
                continue;
            }
            SCOPED_TRACE("outside " + std::to_string(outside));
            const Design avoided = runDesign(source, texts, DesignOptions{{outside}}, scratch);
            ASSERT_FALSE(avoided.sets.empty());
            EXPECT_TRUE(samePrimersAndProducts(avoided.sets.front(), best));
        }
    }
}

TEST(AvoidVariantsTest, TheSnpItselfAndNoPositionsLeaveTheRunUnchanged) {
    Random random(11);
    const std::string source = randomSource(random, 300, 300);
    const std::size_t snp = source.find_first_of("MRWSYK") + 1;
    const ParameterTexts texts;
    DesignWorkspace scratch;
    const Design plain = runDesign(source, texts, scratch);
    ASSERT_EQ(plain.status, DesignStatus::Designed);
    EXPECT_EQ(runDesign(source, texts, DesignOptions{{snp, snp}}, scratch), plain);
    EXPECT_EQ(runDesign(source, texts, DesignOptions{}, scratch), plain);
    // Positions outside the record are no primer's.
    EXPECT_EQ(runDesign(source, texts, DesignOptions{{source.size() + 5, 100000}}, scratch), plain);
}

} // namespace
} // namespace zelnor
