// Masked positions: uncertain letters no primer may cover, soft-masked bases no primer's
// 3' end may cover.
#include "design/masks/masked_letters.h"
#include "design/pipeline/pipeline_testing.h"
#include "tests/common/random_inputs.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

using test::generatedRecord;

bool covers(const DesignedPrimer& primer, std::size_t position) {
    return primer.start <= position && position <= primer.end;
}

// The 3'-terminal five bases of a primer on the top strand.
bool endCovers(const DesignedPrimer& primer, std::size_t position) {
    if (primer.strand == Strand::Forward) {
        return position <= primer.end && position + 4 >= primer.end;
    }
    return position >= primer.start && position <= primer.start + 4;
}

TEST(MaskedLetters, EveryUncertainLetterButTheSnpGetsItsPlaceholder) {
    struct Case {
        std::string letters;
        std::size_t keep;
        std::string masked;
        std::vector<MaskedLetter> list;
    };
    const Case cases[] = {
        {"acgt", 0, "acgt", {}},
        {"acNgt", 0, "acAgt", {{3, 'N'}}},
        {"MRWSYK", 2, "ARACCG", {{1, 'M'}, {3, 'W'}, {4, 'S'}, {5, 'Y'}, {6, 'K'}}},
        {"bdhvn", 0, "caaaa", {{1, 'b'}, {2, 'd'}, {3, 'h'}, {4, 'v'}, {5, 'n'}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.letters);
        std::string letters = c.letters;
        EXPECT_EQ(maskUncertainLetters(letters, c.keep), c.list);
        EXPECT_EQ(letters, c.masked);
    }
    EXPECT_EQ(lowerCasePositions("ACgtRaC", 0), (std::vector<std::size_t>{3, 4, 6}));
    EXPECT_EQ(lowerCasePositions("ACgtrac", 5), (std::vector<std::size_t>{3, 4, 6, 7}));
}

// Every byte value against the IUPAC rule: only N and the ten codes of two or three
// bases, in ASCII either case, are uncertain letters (no byte above 0x7f, whatever the
// locale), each standing for its first base in alphabetical order in its own case; a
// soft-masked base is an ASCII lower-case letter only.
TEST(MaskedLetters, EveryByteIsClassedByTheIupacRuleInAscii) {
    const std::string codes = "NMRWSYKBDHV";
    const std::string placeholders = "AAAACCGCAAA";
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const char byte = static_cast<char>(value);
        const bool upper = value >= 'A' && value <= 'Z';
        const bool lower = value >= 'a' && value <= 'z';
        const char asUpper = lower ? static_cast<char>(value - 'a' + 'A') : byte;
        const std::size_t code = upper || lower ? codes.find(asUpper) : std::string::npos;
        EXPECT_EQ(isUncertainLetter(byte), code != std::string::npos);
        if (code != std::string::npos) {
            const char base = placeholders[code];
            EXPECT_EQ(placeholderBase(byte), lower ? static_cast<char>(base - 'A' + 'a') : base);
        }
        EXPECT_EQ(lowerCasePositions(std::string(1, byte), 0).size(), lower ? 1u : 0u);
    }
}

// The run store: letters at consecutive positions with one base join a run, anything
// else starts one; dropping and listing cut runs at any position.
TEST(MaskedRuns, JoinsConsecutiveLettersAndCutsRunsWhereAsked) {
    struct Add {
        std::size_t position;
        char base;
        std::size_t count;
    };
    struct Case {
        const char* what;
        std::vector<Add> adds;
        std::vector<MaskedRun> runs;
    };
    const Case cases[] = {
        {"nothing", {}, {}},
        {"one letter", {{5, 'N', 1}}, {{5, 1, 'N'}}},
        {"a run letter by letter", {{5, 'N', 1}, {6, 'N', 1}, {7, 'N', 1}}, {{5, 3, 'N'}}},
        {"a run and its continuation", {{5, 'N', 4}, {9, 'N', 2}}, {{5, 6, 'N'}}},
        {"a gap", {{5, 'N', 1}, {7, 'N', 1}}, {{5, 1, 'N'}, {7, 1, 'N'}}},
        {"another base", {{5, 'N', 1}, {6, 'R', 1}, {7, 'R', 1}}, {{5, 1, 'N'}, {6, 2, 'R'}}},
        {"the same code in the other case", {{5, 'n', 1}, {6, 'N', 1}}, {{5, 1, 'n'}, {6, 1, 'N'}}},
        {"nothing added", {{5, 'N', 0}}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MaskedRuns runs;
        for (const Add& a : c.adds) {
            runs.add(a.position, a.base, a.count);
        }
        EXPECT_EQ(std::vector<MaskedRun>(runs.runs().begin(), runs.runs().end()), c.runs);
    }

    // N at 10..14, R at 20, n at 21..22.
    const auto sample = [] {
        MaskedRuns runs;
        runs.add(10, 'N', 5);
        runs.add(20, 'R');
        runs.add(21, 'n', 2);
        return runs;
    };
    const struct {
        std::size_t before;
        std::vector<MaskedRun> runs;
    } drops[] = {
        {1, {{10, 5, 'N'}, {20, 1, 'R'}, {21, 2, 'n'}}},
        {10, {{10, 5, 'N'}, {20, 1, 'R'}, {21, 2, 'n'}}},
        {12, {{12, 3, 'N'}, {20, 1, 'R'}, {21, 2, 'n'}}},
        {15, {{20, 1, 'R'}, {21, 2, 'n'}}},
        {22, {{22, 1, 'n'}}},
        {23, {}},
        {1000, {}},
    };
    for (const auto& d : drops) {
        SCOPED_TRACE(d.before);
        MaskedRuns runs = sample();
        runs.dropBefore(d.before);
        EXPECT_EQ(std::vector<MaskedRun>(runs.runs().begin(), runs.runs().end()), d.runs);
    }

    const struct {
        std::size_t first;
        std::size_t last;
        std::vector<MaskedLetter> letters;
    } lists[] = {
        {1,
         100,
         {{10, 'N'}, {11, 'N'}, {12, 'N'}, {13, 'N'}, {14, 'N'}, {20, 'R'}, {21, 'n'}, {22, 'n'}}},
        {13, 21, {{13, 'N'}, {14, 'N'}, {20, 'R'}, {21, 'n'}}},
        {15, 19, {}},
        {22, 22, {{22, 'n'}}},
        {1, 9, {}},
        {23, 100, {}},
    };
    for (const auto& l : lists) {
        SCOPED_TRACE(std::to_string(l.first) + ".." + std::to_string(l.last));
        EXPECT_EQ(sample().lettersBetween(l.first, l.last), l.letters);
    }
}

// An N under a reported primer: the design around it covers it with no primer, and the
// run is that of the same record with the position avoided.
TEST(MaskedLetters, AMaskedLetterUnderAPrimerMovesEveryPrimerOffIt) {
    const std::string source = generatedRecord(7);
    DesignWorkspace scratch;
    const Design plain = runDesign(source, ParameterTexts{});
    ASSERT_EQ(plain.status, DesignStatus::Designed);
    // Under an inner primer the N may leave no inner primer of that side at all.
    const struct {
        PrimerRole role;
        int fromStart; // where in the primer the N goes
        bool designed;
    } cases[] = {{PrimerRole::OuterForward, 3, true},
                 {PrimerRole::OuterReverse, 10, true},
                 {PrimerRole::InnerForward, 0, false},
                 {PrimerRole::InnerReverse, 20, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.role));
        const std::size_t position = plain.sets.front().primer(c.role).start + c.fromStart;
        std::string letters = source;
        letters[position - 1] = 'N';
        const std::vector<MaskedLetter> masked = maskUncertainLetters(letters, 301);
        ASSERT_EQ(masked, (std::vector<MaskedLetter>{{position, 'N'}}));
        DesignOptions options;
        options.avoidPositions = {position};
        const Design design = runDesign(letters, ParameterTexts{}, options, scratch);
        if (!c.designed && design.status == DesignStatus::NotFound) {
            continue;
        }
        ASSERT_EQ(design.status, DesignStatus::Designed);
        for (const DesignedSet& set : design.sets) {
            for (const DesignedPrimer& primer : set.primers) {
                EXPECT_FALSE(covers(primer, position));
            }
        }
        EXPECT_NE(design.sets.front().primers, plain.sets.front().primers);
    }
}

// Soft-masked bases: a primer may lie over one with its 5' part, not with its 3'-terminal
// five bases.
TEST(MaskedLetters, ASoftMaskedBaseKeepsOnlyPrimersWhoseThreePrimeEndIsClearOfIt) {
    const std::string source = generatedRecord(7);
    DesignWorkspace scratch;
    ParameterTexts texts;
    texts.nop = "99";
    const Design plain = runDesign(source, texts);
    ASSERT_EQ(plain.status, DesignStatus::Designed);
    const DesignedPrimer& outerForward = plain.sets.front().primer(PrimerRole::OuterForward);
    const DesignedPrimer& outerReverse = plain.sets.front().primer(PrimerRole::OuterReverse);
    const struct {
        const char* what;
        std::size_t position;
        bool keepsSetOne;
    } cases[] = {
        {"outer forward 5' end", outerForward.start, true},
        {"outer forward 3'-terminal base", outerForward.end, false},
        {"outer forward fifth base from the 3' end", outerForward.end - 4, false},
        {"outer forward sixth base from the 3' end", outerForward.end - 5, true},
        {"outer reverse 3'-terminal base", outerReverse.start, false},
        {"outer reverse 5' end", outerReverse.end, true},
        {"next to the SNP", 300, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DesignOptions options;
        options.endMaskPositions = {c.position};
        const Design design = runDesign(source, texts, options, scratch);
        if (design.status != DesignStatus::Designed) {
            EXPECT_FALSE(c.keepsSetOne);
            continue;
        }
        for (const DesignedSet& set : design.sets) {
            for (const DesignedPrimer& primer : set.primers) {
                EXPECT_FALSE(endCovers(primer, c.position));
            }
        }
        EXPECT_EQ(design.sets.front().primers == plain.sets.front().primers, c.keepsSetOne);
    }
}

} // namespace
} // namespace zelnor
