// Hostile and odd input for the whole design: every case must end in one defined outcome
// (a report, possibly empty, or exactly one warning text), and that outcome is checked
// exactly, mostly by comparing with a plain input that must give the same answer.

#include "design/core/messages.h"
#include "design/core/parameter_table.h"
#include "design/core/records.h"
#include "design/core/workspace.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/select/primer_set_search.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zelnor {

// Readable failure messages for outcomes.
void PrintTo(const ReportOrWarning& outcome, std::ostream* os) {
    *os << (outcome.kind == ReportOrWarning::Kind::Report ? "report" : "warning") << " of "
        << outcome.text.size() << " bytes: \"" << outcome.text.substr(0, 200)
        << (outcome.text.size() > 200 ? "..." : "") << "\"";
}

namespace {

using Kind = ReportOrWarning::Kind;

// Deterministic pseudo-random bases (64-bit LCG, Knuth's MMIX constants).
class BaseSource {
public:
    explicit BaseSource(std::uint64_t seed) : state_(seed) {}
    std::string next(std::size_t count) {
        std::string bases(count, 'a');
        for (char& base : bases) {
            state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
            base = "acgt"[state_ >> 62];
        }
        return bases;
    }

private:
    std::uint64_t state_;
};

ReportOrWarning warning(std::string_view text) {
    return {Kind::Warning, std::string(text)};
}
ReportOrWarning report(std::string text) {
    return {Kind::Report, std::move(text)};
}

const ReportOrWarning invalidRange = warning(messages::invalidRange);
const ReportOrWarning invalidSequence = warning(messages::invalidInputSequence);
const ReportOrWarning moreNucleotides = warning(messages::addMoreNucleotides);
const ReportOrWarning emptyReport = report("");

// The report split into its sixteen-line blocks.
std::vector<std::string> blocksOf(const std::string& text) {
    const std::string end = std::string(129, '*') + "\r\n";
    std::vector<std::string> blocks;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t stop = text.find(end, start);
        if (stop == std::string::npos) {
            ADD_FAILURE() << "report text does not end with the asterisk line";
            break;
        }
        blocks.push_back(text.substr(start, stop + end.size() - start));
        start = stop + end.size();
    }
    return blocks;
}

// One of the fifteen boxes, by name, for the tables below.
std::string& box(ParameterTexts& texts, std::string_view name) {
    if (const ParameterInfo* info = findParameter(name)) {
        return texts.*info->text;
    }
    ADD_FAILURE() << "no box named " << name;
    return texts.nop;
}

ParameterTexts withBox(std::string_view name, std::string text) {
    ParameterTexts texts;
    box(texts, name) = std::move(text);
    return texts;
}

const std::vector<std::string_view> allBoxes = {
    "minfragsize", "maxfragsize", "minfracratio", "maxfracratio", "minantemp",
    "maxantmep",   "mintm",       "maxtm",        "minpl",        "maxpl",
    "cip",         "cop",         "cmc",          "dtm",          "nop"};
const std::vector<std::string_view> int16Boxes = {"minfragsize", "maxfragsize", "minpl", "maxpl",
                                                  "cip",         "cop",         "cmc",   "nop"};
// Double fields whose range check compares their 16-bit rounded values.
const std::vector<std::string_view> roundedCheckBoxes = {"minantemp", "maxantmep", "mintm",
                                                         "maxtm"};

// 150 bases, an R, 150 bases: with the defaults this gives a report of several sets.
class HostileInput : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        BaseSource bases(7);
        left = bases.next(150);
        right = bases.next(150);
        plain = left + "R" + right;
        baseline = designPrimers(plain, ParameterTexts{});
    }
    static std::string left, right, plain;
    static ReportOrWarning baseline;
};
std::string HostileInput::left, HostileInput::right, HostileInput::plain;
ReportOrWarning HostileInput::baseline;

TEST_F(HostileInput, BaselineGivesSeveralSets) {
    ASSERT_EQ(baseline.kind, Kind::Report);
    EXPECT_GE(blocksOf(baseline.text).size(), 2u);
}

// --- The source text ---------------------------------------------------------------

TEST_F(HostileInput, ForeignBytesAnywhereAreInvalid) {
    using namespace std::string_literals;
    const std::vector<std::string> foreign = {
        "\0"s,           // NUL
        "\x7f"s,         // DEL
        "\x80"s,         // lowest byte above 127
        "\xff"s,         // highest byte
        "\xc3\xa9"s,     // UTF-8 e acute
        "\xc2\xa0"s,     // UTF-8 no-break space
        "\xef\xbc\xa1"s, // UTF-8 fullwidth A, which looks like a base
        "\xef\xbb\xbf"s, // UTF-8 byte order mark
        "\f"s,           // form feed: not one of the skipped characters
        "\v"s,           // vertical tab
    };
    for (const std::string& bytes : foreign) {
        for (const std::string& source :
             {bytes + plain, left + bytes + "R" + right, plain + bytes, bytes}) {
            EXPECT_EQ(designPrimers(source, ParameterTexts{}), invalidSequence)
                << "bytes of length " << bytes.size() << " starting with "
                << static_cast<int>(static_cast<unsigned char>(bytes[0]));
        }
    }
}

TEST_F(HostileInput, FastaHeaderIsInvalid) {
    EXPECT_EQ(designPrimers(">chr7 sample\n" + plain, ParameterTexts{}), invalidSequence);
    EXPECT_EQ(designPrimers(">\r\n" + plain, ParameterTexts{}), invalidSequence);
}

TEST_F(HostileInput, LineBreaksOfEveryKindAreSkipped) {
    for (std::string_view lineEnd : {"\r", "\n", "\r\n", "\n\r", "\t", " "}) {
        std::string source;
        for (std::size_t i = 0; i < plain.size(); i += 60) {
            source += plain.substr(i, 60);
            source += lineEnd;
        }
        EXPECT_EQ(designPrimers(source, ParameterTexts{}), baseline)
            << "line end of " << lineEnd.size() << " characters";
    }
}

TEST_F(HostileInput, ProblemOfTheWholeTextDecidesTheScan) {
    // An invalid byte far behind the SNP, or a second code, still stops the run.
    EXPECT_EQ(designPrimers(plain + std::string(1, '\0'), ParameterTexts{}), invalidSequence);
    EXPECT_EQ(designPrimers(plain + "y", ParameterTexts{}), warning(messages::moreThanOneSnp));
    EXPECT_EQ(designPrimers(std::string(1, '\0') + "R", ParameterTexts{}), invalidSequence);
    EXPECT_EQ(designPrimers(std::string_view("\0", 1), ParameterTexts{}), invalidSequence);
}

TEST_F(HostileInput, SnpAtEitherEndNeedsMoreNucleotides) {
    EXPECT_EQ(designPrimers("R" + left + right, ParameterTexts{}), moreNucleotides);
    EXPECT_EQ(designPrimers(left + right + "R", ParameterTexts{}), moreNucleotides);
}

// Ten million characters: numbered sequence lines of 60 bases, the SNP in the middle.
// Only maxfragsize bases on each side are used, so the answer is that of the few hundred
// bases around the SNP; the flank walks stop there instead of visiting the whole text.
TEST_F(HostileInput, TenMillionCharactersGiveTheAnswerOfTheBasesNearTheSnp) {
    BaseSource bases(11);
    const std::size_t half = 5'000'000;
    std::string source;
    source.reserve(2 * half + 200);
    std::string leftBases;  // every base left of the SNP, in order
    std::string rightBases; // the first bases right of the SNP
    std::size_t number = 1;
    while (source.size() < half) {
        const std::string line = bases.next(60);
        source += std::to_string(number) + " " + line + "\r\n";
        leftBases += line;
        number += 60;
    }
    source += "R";
    while (source.size() < 2 * half) {
        const std::string line = bases.next(60);
        source += line + "\r\n" + std::to_string(number) + " ";
        if (rightBases.size() < 1000) {
            rightBases += line;
        }
        number += 60;
    }
    ASSERT_GE(source.size(), 10'000'000u);

    const ParameterTexts texts; // maxfragsize 400
    const std::string near =
        leftBases.substr(leftBases.size() - 400) + "R" + rightBases.substr(0, 400);
    const ReportOrWarning expected = designPrimers(near, texts);
    ASSERT_EQ(expected.kind, Kind::Report);
    EXPECT_FALSE(expected.text.empty());
    EXPECT_EQ(designPrimers(source, texts), expected);

    // The same text with a fault at its very end is refused as a whole.
    source += "x";
    EXPECT_EQ(designPrimers(source, texts), invalidSequence);
}

// --- The parameter boxes -----------------------------------------------------------

TEST_F(HostileInput, TextsThatAreNotNumbersAreRefusedInEveryBox) {
    for (std::string_view name : allBoxes) {
        for (const char* text :
             {"",    " ",   "     ", "5e",  "e5",   "5e+", "E",     ".",
              "+",   "-",   "+-5",   "1,5", "1.5.", "\t5", "5\n",   "0x10",
              "inf", "nan", "5 5",   "- 5", "..5",  "5..", "1e5.5", "\xef\xbc\x95"}) {
            EXPECT_EQ(designPrimers(plain, withBox(name, text)), invalidRange)
                << name << " = [" << text << "]";
        }
    }
}

TEST_F(HostileInput, NumbersBeyondTheDoubleRangeAreRefusedInEveryDoubleBox) {
    for (std::string_view name : {"minfracratio", "maxfracratio", "dtm"}) {
        for (const char* text : {"1e309", "-1e309", "1E400", "-1e99999999999999999999"}) {
            EXPECT_EQ(designPrimers(plain, withBox(name, text)), invalidRange)
                << name << " = " << text;
        }
    }
}

TEST_F(HostileInput, NumbersOutside16BitsAreRefusedInEvery16BitBox) {
    std::vector<std::string_view> boxes = int16Boxes;
    boxes.insert(boxes.end(), roundedCheckBoxes.begin(), roundedCheckBoxes.end());
    for (std::string_view name : boxes) {
        for (const char* text : {"32768", "-32769", "32767.5", "-32768.51", "1e5", "-1E5", "1e308",
                                 "-1e308", "1e309", "99999999999999999999999"}) {
            EXPECT_EQ(designPrimers(plain, withBox(name, text)), invalidRange)
                << name << " = " << text;
        }
    }
}

// Equivalent spellings: each row's text must give exactly the outcome of its plain form.
TEST_F(HostileInput, NumberSpellingsGiveTheOutcomeOfTheirPlainForm) {
    struct Row {
        const char* box;
        const char* text;
        const char* plainText;
    };
    const Row rows[] = {
        {"minfragsize", " 70 ", "70"},
        {"minfragsize", "+70", "70"},
        {"minfragsize", "70.", "70"},
        {"minfragsize", "7e1", "70"},
        {"minfragsize", "700E-1", "70"},
        {"minfragsize", "69.5", "70"}, // halves to even
        {"maxfragsize", "32767", "400"},
        {"maxfragsize", "32766.5", "400"},
        {"minfracratio", ".5", "0.5"},
        {"minfracratio", "-0", "0"},
        {"maxfracratio", "1e308", "1000"},
        {"maxfracratio", "5.", "5"},
        {"minantemp", "-32768", "-1000"},
        {"minantemp", "-32768.5", "-1000"}, // -32768 is even

        {"minantemp", "-0", "0"},
        {"mintm", "-0", "0"},
        {"mintm", "+5", "5"},
        {"dtm", "1e308", "1000"},
        {"dtm", "1E308", "1000"},
        {"dtm", "-0", "0"},
        {"dtm", "+5", "5"},
        {"dtm", "5.", "5"},
        {"dtm", ".5", "0.5"},
        {"minpl", "+22", "22"},
        {"minpl", "22.5", "22"},
        {"maxpl", "27.5", "28"},
        {"cip", "1.5", "2"},
        // Below the double range: zero.
        {"minfracratio", "1e-400", "0"},
        {"dtm", "-1e-400", "0"},
        {"nop", "+5", "5"},
        {"nop", "5.", "5"},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(designPrimers(plain, withBox(row.box, row.text)),
                  designPrimers(plain, withBox(row.box, row.plainText)))
            << row.box << " = [" << row.text << "] against [" << row.plainText << "]";
    }
    // A number of a thousand digits is read like any other: beyond the double range it is
    // refused (no output could state it), below it zero.
    EXPECT_EQ(designPrimers(plain, withBox("dtm", "1" + std::string(1000, '0'))), invalidRange);
    EXPECT_EQ(designPrimers(plain, withBox("dtm", "0." + std::string(1000, '0') + "1")),
              designPrimers(plain, withBox("dtm", "0")));
    EXPECT_EQ(designPrimers(plain, withBox("minpl", std::string(1000, '0') + "22")),
              designPrimers(plain, withBox("minpl", "22")));
}

TEST_F(HostileInput, ExtremeAcceptedValuesRun) {
    // Every window as wide as the boxes allow, the largest concentrations.
    ParameterTexts texts;
    texts.minfragsize = "1";
    texts.maxfragsize = "32767";
    texts.minfracratio = "-1.7976931348623157e308";
    texts.maxfracratio = "1.7976931348623157e308";
    texts.minantemp = "-32768";
    texts.maxantmep = "32767";
    texts.mintm = "-32768";
    texts.maxtm = "32767";
    texts.cip = "32767";
    texts.cop = "32767";
    texts.cmc = "32767";
    texts.dtm = "1.7976931348623157e308";
    texts.nop = "99";
    const ReportOrWarning outcome = designPrimers(plain, texts);
    ASSERT_EQ(outcome.kind, Kind::Report);
    EXPECT_EQ(blocksOf(outcome.text).size(), 99u);
}

// Values that pass the numeric and pair checks but for which no design is defined.
TEST_F(HostileInput, ValuesWithoutADesignAreRefused) {
    struct Row {
        const char* box;
        const char* text;
    };
    const Row rows[] = {
        {"minpl", "2"},       {"minpl", "2.5"},      {"minpl", "0"},         {"minpl", "-22"},
        {"minfragsize", "0"}, {"minfragsize", "-0"}, {"minfragsize", "0.5"}, {"minfragsize", "-70"},
        {"cip", "0"},         {"cip", "-0"},         {"cip", ".5"},          {"cip", "-200"},
        {"cop", "0"},         {"cop", "-1"},         {"cmc", "0"},           {"cmc", "0.4"},
        {"cmc", "-32768"},    {"nop", "100"},        {"nop", "99.5"},        {"nop", "32767"},
    };
    for (const Row& row : rows) {
        ParameterTexts texts = withBox(row.box, row.text);
        if (std::string_view(row.box) == "minpl") {
            texts.maxpl = "10"; // keep the span within 20 so only the length itself fails
        }
        EXPECT_EQ(designPrimers(plain, texts), invalidRange) << row.box << " = " << row.text;
    }
}

TEST_F(HostileInput, SmallestAcceptedValuesRun) {
    ParameterTexts texts;
    texts.minpl = "3";
    texts.maxpl = "10";
    EXPECT_EQ(designPrimers(plain, texts).kind, Kind::Report);
    for (std::string_view name : {"cip", "cop", "cmc"}) {
        EXPECT_EQ(designPrimers(plain, withBox(name, "1")).kind, Kind::Report) << name;
    }
    EXPECT_EQ(designPrimers(plain, withBox("minfragsize", "1")).kind, Kind::Report);
}

TEST_F(HostileInput, NopZeroOrBelowGivesAnEmptyReport) {
    for (const char* text : {"0", "-0", "0.5", "-1", "-99", "-32768"}) {
        EXPECT_EQ(designPrimers(plain, withBox("nop", text)), emptyReport) << text;
    }
}

TEST_F(HostileInput, NopCutsTheRankedListAtAnyCount) {
    const std::vector<std::string> all = blocksOf(designPrimers(plain, withBox("nop", "99")).text);
    ASSERT_GE(all.size(), 2u);
    for (std::size_t nop : {std::size_t{1}, std::size_t{2}, all.size()}) {
        const std::vector<std::string> cut =
            blocksOf(designPrimers(plain, withBox("nop", std::to_string(nop))).text);
        ASSERT_EQ(cut.size(), nop);
        EXPECT_TRUE(std::equal(cut.begin(), cut.end(), all.begin())) << "nop " << nop;
    }
}

// --- What the later stages see -----------------------------------------------------

// A set search that keeps a copy of the tables it was given, then runs the production
// search, so a test sees the candidates behind an outcome without changing it.
DesignWorkspace seen;
void recordingSearch(DesignWorkspace& workspace, const DesignParameters& parameters) {
    PrimerSetSearch(workspace, parameters);
    seen = workspace;
}

TEST_F(HostileInput, SpanOfExactlyTwentyGivesAllTwentyOneLengths) {
    ParameterTexts texts;
    texts.minpl = "18";
    texts.maxpl = "38";
    const ReportOrWarning outcome = designPrimers(plain, texts, &recordingSearch);
    EXPECT_EQ(outcome, designPrimers(plain, texts));
    EXPECT_EQ(outcome.kind, Kind::Report);
    ASSERT_EQ(seen.innerForwardPrimers.size(), 21u);
    ASSERT_EQ(seen.innerReversePrimers.size(), 21u);
    for (std::size_t k = 0; k < 21; ++k) {
        EXPECT_EQ(seen.innerForwardPrimers[k].size(), 18 + k);
        EXPECT_EQ(seen.innerReversePrimers[k].size(), 18 + k);
    }
    EXPECT_EQ(seen.innerForwardTm.size(), 21u);
    EXPECT_EQ(seen.innerReverseTm.size(), 21u);

    texts.maxpl = "39";
    EXPECT_EQ(designPrimers(plain, texts), invalidRange);
}

struct ShortLeftCase {
    const char* name;
    std::size_t leftBases;
    const char* minfragsize;
    const char* minpl;
    const char* maxpl;
    std::size_t forwardInner; // forward inner primers kept
};

TEST_F(HostileInput, ShortLeftFlankLeavesOutWhatDoesNotFit) {
    const ShortLeftCase cases[] = {
        // n = 10: lengths 5..11 need at most n + 1 bases and are kept, 12..25 left out.
        {"ten bases", 10, "5", "5", "25", 7},
        // n = 1: no forward inner primer at all (the mismatch place is missing).
        {"one base", 1, "1", "5", "8", 0},
        // n = 4 < minpl: the length-5 inner primer fits, no outer candidate does.
        {"shorter than minpl", 4, "3", "5", "6", 1},
        // n = 21 = len - 1 for the longest length: every length fits.
        {"just long enough", 21, "10", "20", "22", 3},
    };
    for (const ShortLeftCase& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterTexts texts;
        texts.minfragsize = c.minfragsize;
        texts.maxfragsize = "100";
        texts.minpl = c.minpl;
        texts.maxpl = c.maxpl;
        const std::string source = left.substr(left.size() - c.leftBases) + "R" + right;
        const ReportOrWarning outcome = designPrimers(source, texts, &recordingSearch);
        EXPECT_EQ(outcome, designPrimers(source, texts));
        ASSERT_EQ(outcome.kind, Kind::Report);
        ASSERT_EQ(seen.innerForwardPrimers.size(), c.forwardInner);
        for (std::size_t k = 0; k < c.forwardInner; ++k) {
            EXPECT_EQ(seen.innerForwardPrimers[k].size(), std::stoul(c.minpl) + k);
        }
        EXPECT_EQ(seen.innerForwardTm.size(), c.forwardInner);
        for (const OuterForwardPrimer& outer : seen.outerForwardPrimers) {
            // Fits: it starts at position 1 or later and ends at L[n] or before.
            EXPECT_LE(outer.endPosition, static_cast<int>(c.leftBases) + 1);
            EXPECT_GE(outer.endPosition - outer.length, 1);
        }
        if (c.forwardInner == 0) {
            EXPECT_TRUE(seen.innerForwardProducts.empty());
            EXPECT_EQ(outcome, emptyReport);
        }
        if (c.leftBases < std::stoul(c.minpl)) {
            EXPECT_TRUE(seen.outerForwardPrimers.empty());
            EXPECT_TRUE(seen.innerReverseProducts.empty());
            EXPECT_EQ(outcome, emptyReport);
        }
    }
}

// 1000 bases a side with the default lengths and minfragsize: more than 5000 outer
// candidates on each side, and all of them are kept.
TEST_F(HostileInput, MoreThanFiveThousandOuterCandidatesAreAllKept) {
    BaseSource bases(5);
    const std::string source = bases.next(1000) + "K" + bases.next(1000);
    ParameterTexts texts;
    texts.maxfragsize = "1000";
    // A narrow dtm keeps the product tables, and so the set search, small (a Tm window
    // without an inner primer of each direction would leave out the outer primers).
    texts.dtm = "0.5";
    const ReportOrWarning outcome = designPrimers(source, texts, &recordingSearch);
    EXPECT_EQ(outcome, designPrimers(source, texts));
    EXPECT_EQ(outcome.kind, Kind::Report);
    ASSERT_EQ(seen.outerForwardPrimers.size(), 6321u);
    ASSERT_EQ(seen.outerReversePrimers.size(), 6328u);
    EXPECT_EQ(seen.outerForwardPrimers.back().endPosition, 931);
    EXPECT_EQ(seen.outerReversePrimers.back().snpGap, 69);
    // Every candidate got its Tm, the last ones included.
    EXPECT_GT(seen.outerForwardPrimers.back().tm, 0.0);
    EXPECT_GT(seen.outerReversePrimers.back().tm, 0.0);
}

// A run in which no set can exist stops before the outer primers: long flanks whose
// products would number in the millions, and each time one reason that no set exists.
TEST_F(HostileInput, RunsThatCannotFindASetBuildNoOuterPrimers) {
    BaseSource bases(11);
    const std::string left = bases.next(5000);
    const std::string right = bases.next(5000);
    struct Case {
        const char* name;
        std::string source;
        const char* minfracratio;
        const char* maxfracratio;
        const char* nop;
    };
    std::string atRich;
    for (int k = 0; k < 30; ++k) {
        atRich += "at";
    }
    const std::vector<Case> cases = {
        // Every reverse inner primer pairs with the a/t stretch next to the SNP: all far
        // below the Tm window.
        {"no reverse inner primer in the Tm window", left + "R" + atRich + right, "1.1", "3", "20"},
        {"a ratio window nothing lies strictly inside", left + "R" + right, "3", "3", "20"},
        {"no set asked for", left + "R" + right, "1.1", "3", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ParameterTexts texts;
        texts.maxfragsize = "5000";
        texts.maxpl = "40";
        texts.minfracratio = c.minfracratio;
        texts.maxfracratio = c.maxfracratio;
        texts.nop = c.nop;
        seen = DesignWorkspace{};
        const ReportOrWarning outcome = designPrimers(c.source, texts, &recordingSearch);
        EXPECT_EQ(outcome, emptyReport);
        EXPECT_FALSE(seen.innerReversePrimers.empty());
        EXPECT_TRUE(seen.outerForwardPrimers.empty());
        EXPECT_TRUE(seen.outerReversePrimers.empty());
        EXPECT_TRUE(seen.innerReverseProducts.empty());
        EXPECT_TRUE(seen.innerForwardProducts.empty());
    }
}

} // namespace
} // namespace zelnor
