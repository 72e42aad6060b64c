/*
 * Tests the step that cuts the bases on either side of a SNP out of a source text. A case joins
 * two generated base strings around an ambiguity code, scans the text with SourceSequenceScan and
 * passes the same text and its scan to FlankExtraction. Expected flanks are substrings of the
 * strings the test built itself, so no expected sequence is typed out. Length cases come from a
 * table; the last test skips the scan and fills in a mismatched one by hand.
 */
#include "design/core/messages.h"
#include "design/input/flank_extraction.h"
#include "design/input/sequence_scan.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <variant>

namespace zelnor {
namespace {

// A reproducible base string whose every window differs, so that taking the wrong
// bases shows.
std::string bases(std::size_t count, std::uint32_t seed) {
    // The 32-bit state wraps on overflow, and its top two bits (0 to 3) index "acgt". The low bits
    // of such a generator repeat after a few steps and would give a short cycle. With seed 1 the
    // first state is 1015568748, below 2^30, so the first letter is 'a'.
    std::string out;
    out.reserve(count);
    std::uint32_t state = seed;
    for (std::size_t i = 0; i < count; ++i) {
        state = state * 1664525u + 1013904223u; // Numerical Recipes LCG
        out.push_back("acgt"[state >> 30]);
    }
    return out;
}

DesignParameters defaults() {
    DesignParameters p;
    p.minfragsize = 70;
    p.maxfragsize = 400;
    p.minpl = 22;
    return p;
}

StageResult<SnpFlanks> extract(const std::string& text, const DesignParameters& p) {
    const auto scanned = SourceSequenceScan(text);
    EXPECT_TRUE(std::holds_alternative<SequenceScan>(scanned));
    // EXPECT_TRUE does not stop the helper, so after a refused scan std::get throws and ends the
    // test here. The text must be the scanned one, because the scan holds an index into it.
    return FlankExtraction(text, std::get<SequenceScan>(scanned), p);
}

// For tests that expect success: a refusal is recorded as a failure and empty flanks come back, so
// the caller's comparisons run without a throw.
SnpFlanks extracted(const std::string& text, const DesignParameters& p) {
    const auto result = extract(text, p);
    EXPECT_TRUE(std::holds_alternative<SnpFlanks>(result));
    return std::holds_alternative<SnpFlanks>(result) ? std::get<SnpFlanks>(result) : SnpFlanks{};
}

struct LengthCase {
    const char* name;
    int left;
    int right;
    std::int16_t minfragsize;
    std::int16_t maxfragsize;
    std::int16_t minpl;
    bool passes;
};

void PrintTo(const LengthCase& c, std::ostream* os) {
    *os << c.name;
}

class FlankLengths : public testing::TestWithParam<LengthCase> {};

TEST_P(FlankLengths, TakeTheBasesNextToTheSnpOrRefuse) {
    const LengthCase& c = GetParam();
    // Separate seeds make the two sides differ, so swapped flanks would show.
    const std::string left = bases(static_cast<std::size_t>(c.left), 1);
    const std::string right = bases(static_cast<std::size_t>(c.right), 2);
    DesignParameters p;
    p.minfragsize = c.minfragsize;
    p.maxfragsize = c.maxfragsize;
    p.minpl = c.minpl;
    const auto result = extract(left + "R" + right, p);
    if (!c.passes) {
        ASSERT_TRUE(std::holds_alternative<Warning>(result));
        EXPECT_EQ(std::get<Warning>(result).text, messages::addMoreNucleotides);
        return;
    }
    ASSERT_TRUE(std::holds_alternative<SnpFlanks>(result));
    const SnpFlanks& f = std::get<SnpFlanks>(result);
    const int n = std::min(c.left, int{c.maxfragsize});
    const int m = std::min(c.right, int{c.maxfragsize});
    EXPECT_EQ(f.leftLength, n);
    EXPECT_EQ(f.rightLength, m);
    // The left flank is the end of its string and the right flank the start of its own. With 1000
    // letters and a cap of 400, the left one begins at index 600.
    EXPECT_EQ(f.leftFlank, left.substr(static_cast<std::size_t>(c.left - n)));
    EXPECT_EQ(f.rightFlank, right.substr(0, static_cast<std::size_t>(m)));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FlankLengths,
    testing::Values(
        // The defaults: minfragsize 70, maxfragsize 400, minpl 22.
        LengthCase{"Defaults69Left", 69, 70, 70, 400, 22, false},
        LengthCase{"Defaults70Each", 70, 70, 70, 400, 22, true},
        LengthCase{"Defaults69Right", 70, 69, 70, 400, 22, false},
        LengthCase{"Thousand400", 1000, 1000, 70, 400, 22, true},
        LengthCase{"ExactlyMaxLeft", 400, 1000, 70, 400, 22, true},
        LengthCase{"ExactlyMaxRight", 1000, 400, 70, 400, 22, true},
        LengthCase{"OneBeyondMax", 401, 401, 70, 400, 22, true},
        // The right side is also held against the primer length.
        LengthCase{"RightBelowPrimerLength", 100, 21, 10, 400, 22, false},
        LengthCase{"RightAtPrimerLength", 100, 22, 10, 400, 22, true},
        // minfragsize below minpl: the left side is held against minfragsize only.
        LengthCase{"LeftBetweenSizeAndPrimerLength", 15, 100, 10, 400, 22, true},
        LengthCase{"RightBetweenSizeAndPrimerLength", 100, 15, 10, 400, 22, false},
        LengthCase{"LeftBelowSize", 9, 100, 10, 400, 22, false},
        // maxfragsize caps the length before it is checked against minfragsize.
        LengthCase{"CapBelowMinimum", 100, 100, 70, 69, 22, false},
        LengthCase{"NoLeftBases", 0, 100, 1, 400, 3, false},
        LengthCase{"OneBaseEachSide", 1, 3, 1, 400, 3, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(FlankExtraction, LowerCasesAndSkipsFormattingCharacters) {
    // 72 letters left (two upper case), 70 right, with numbers, spaces, tabs and line
    // breaks between them and right next to the SNP.
    const std::string left = bases(70, 3);
    // Exactly the minimum of 70 letters, so losing a single one would turn the result into a
    // refusal.
    const std::string right = bases(70, 4);
    std::string text = "1 AC" + left.substr(0, 30) + "\r\n31\t" + left.substr(30) + " 12\n";
    text += "y\r\n";
    std::string upperRight = right;
    for (char& c : upperRight) {
        c = static_cast<char>(c - 'a' + 'A');
    }
    text += upperRight.substr(0, 35) + "\n  36 " + upperRight.substr(35) + "9\r\n";
    const SnpFlanks f = extracted(text, defaults());
    EXPECT_EQ(f.leftLength, 72);
    EXPECT_EQ(f.rightLength, 70);
    EXPECT_EQ(f.leftFlank, "ac" + left);
    EXPECT_EQ(f.rightFlank, right);
}

TEST(FlankExtraction, WalksStopAtTheirLengthInAVeryLongText) {
    const std::string left = bases(5'000'000, 5);
    const std::string right = bases(5'000'000, 6);
    const SnpFlanks f = extracted(left + "K" + right, defaults());
    EXPECT_EQ(f.leftFlank, left.substr(left.size() - 400));
    EXPECT_EQ(f.rightFlank, right.substr(0, 400));
}

// A scan that does not belong to the text never makes the walks leave it.
TEST(FlankExtraction, ScanBeyondTheTextReadsNothingOutsideIt) {
    // Index 500 lies past the 100-letter text, while the counts promise enough letters on both
    // sides to meet the minimum lengths. The left walk must therefore yield the 100 letters that
    // exist and the right walk none.
    SequenceScan scan;
    scan.snpSite.code = 'R';
    scan.snpSite.textIndex = 500;
    scan.snpSite.letterPos = 200;
    scan.letterCount = 400;
    DesignParameters p = defaults();
    const std::string text = bases(100, 7);
    const auto result = FlankExtraction(text, scan, p);
    ASSERT_TRUE(std::holds_alternative<SnpFlanks>(result));
    const SnpFlanks& f = std::get<SnpFlanks>(result);
    EXPECT_EQ(f.leftFlank, text);
    EXPECT_EQ(f.rightFlank, "");
}

} // namespace
} // namespace zelnor
