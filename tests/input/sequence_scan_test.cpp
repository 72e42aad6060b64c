#include "design/core/messages.h"
#include "design/input/sequence_scan.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

namespace zelnor {
namespace {

struct ScanFound {
    const char* name;
    std::string text;
    char code;
    std::size_t textIndex;
    std::size_t letterPos;
    std::size_t letterCount;
};

void PrintTo(const ScanFound& c, std::ostream* os) {
    *os << c.name;
}

class ScanFindsTheSnp : public testing::TestWithParam<ScanFound> {};

TEST_P(ScanFindsTheSnp, RecordsCodeIndexPositionAndCount) {
    const ScanFound& c = GetParam();
    const auto result = SourceSequenceScan(c.text);
    ASSERT_TRUE(std::holds_alternative<SequenceScan>(result)) << std::get<Warning>(result).text;
    const SequenceScan& scan = std::get<SequenceScan>(result);
    EXPECT_EQ(scan.snpSite.code, c.code);
    EXPECT_EQ(scan.snpSite.textIndex, c.textIndex);
    EXPECT_EQ(scan.snpSite.letterPos, c.letterPos);
    EXPECT_EQ(scan.letterCount, c.letterCount);
    // The alleles belong to a later stage.
    EXPECT_EQ(scan.snpSite.forwardAllele, '\0');
    EXPECT_EQ(scan.snpSite.reverseAllele, '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanFindsTheSnp,
    testing::Values(ScanFound{"PlainText", "acgtRacgt", 'R', 5, 5, 9},
                    // Position numbers, spaces and a CR LF line break are skipped but indexed.
                    ScanFound{"NumberedLines", "1 acgt\r\n61 acYg", 'Y', 14, 7, 8},
                    ScanFound{"LowerCaseCode", "acgtyacgt", 'y', 5, 5, 9},
                    ScanFound{"CodeFirst", "Kacgt", 'K', 1, 1, 5},
                    ScanFound{"CodeLast", "ACGTm", 'm', 5, 5, 5},
                    ScanFound{"CodeAlone", "W", 'W', 1, 1, 1},
                    ScanFound{"TabsAndDigits", "\t0a9\tsC", 's', 6, 2, 3}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SourceSequenceScan, EachAmbiguityCodeInBothCasesIsTheSnp) {
    for (const char code : std::string("mrwsykMRWSYK")) {
        const auto result = SourceSequenceScan(std::string("ac") + code + "gt");
        ASSERT_TRUE(std::holds_alternative<SequenceScan>(result)) << code;
        EXPECT_EQ(std::get<SequenceScan>(result).snpSite.code, code);
    }
}

struct ScanRefused {
    const char* name;
    std::string text;
    std::string_view warning;
};

void PrintTo(const ScanRefused& c, std::ostream* os) {
    *os << c.name;
}

class ScanRefusesTheText : public testing::TestWithParam<ScanRefused> {};

TEST_P(ScanRefusesTheText, WithTheFirstFaultsMessage) {
    const ScanRefused& c = GetParam();
    const auto result = SourceSequenceScan(c.text);
    ASSERT_TRUE(std::holds_alternative<Warning>(result));
    EXPECT_EQ(std::get<Warning>(result).text, c.warning);
}

using namespace std::string_literals;

INSTANTIATE_TEST_SUITE_P(
    Cases, ScanRefusesTheText,
    testing::Values(ScanRefused{"Empty", "", messages::addOneSnp},
                    ScanRefused{"DigitsAndSpacesOnly", "12 34\r\n 5", messages::addOneSnp},
                    ScanRefused{"BasesOnly", "acgtACGT", messages::addOneSnp},
                    ScanRefused{"FastaHeader", ">chr1\nacgtRacgt", messages::invalidInputSequence},
                    ScanRefused{"Hyphen", "acg-tRacgt", messages::invalidInputSequence},
                    ScanRefused{"N", "acgtRacNgt", messages::invalidInputSequence},
                    ScanRefused{"U", "acguRacgt", messages::invalidInputSequence},
                    ScanRefused{"OtherIupacCode", "acgtBacgt", messages::invalidInputSequence},
                    // Bases are not lower-cased: an invalid letter stays invalid in either case.
                    ScanRefused{"LowerCaseN", "acgtRacngt", messages::invalidInputSequence},
                    // A second code before an invalid character, and the reverse.
                    ScanRefused{"SecondCodeFirst", "acRgtYx", messages::moreThanOneSnp},
                    ScanRefused{"InvalidFirst", "acRgxtY", messages::invalidInputSequence},
                    ScanRefused{"TwoCodesNoOtherFault", "RY", messages::moreThanOneSnp},
                    ScanRefused{"InvalidWithoutCode", "acgt.", messages::invalidInputSequence},
                    ScanRefused{"NulByte", "acg\0tRacgt"s, messages::invalidInputSequence},
                    ScanRefused{"LoneFormFeed", "acgtR\facgt", messages::invalidInputSequence},
                    ScanRefused{"ByteAbove127", "acgtR\xC3\xA9", messages::invalidInputSequence}),
    [](const auto& info) { return std::string(info.param.name); });

// A text of endless codes: the refusal lists the first codes and says that more follow,
// and the reading ends at the first code beyond those listed.
TEST(SequenceScanner, StopsAtTheFirstCodeBeyondThoseListed) {
    SequenceScanner scanner;
    EXPECT_TRUE(scanner.feed("a r\n"));
    std::size_t pieces = 0;
    while (pieces < 1000 && scanner.feed("R\n")) {
        ++pieces;
    }
    EXPECT_EQ(pieces, listedSnpCodes - 1); // the second to the tenth code each in a piece
    EXPECT_FALSE(scanner.feed("R"));       // nothing more is read
    const auto result = scanner.result();
    ASSERT_TRUE(std::holds_alternative<Warning>(result));
    const RefusalDetail& detail = std::get<Warning>(result).detail;
    EXPECT_EQ(detail.snpPositions, (std::vector<std::size_t>{2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(detail.moreSnpCodes);

    // One code fewer: all are listed, and a later invalid character changes nothing.
    SequenceScanner listed;
    EXPECT_TRUE(listed.feed(std::string(listedSnpCodes, 'K')));
    EXPECT_FALSE(listed.feed("x"));
    EXPECT_EQ(std::get<Warning>(listed.result()).detail.snpPositions.size(), listedSnpCodes);
    EXPECT_FALSE(std::get<Warning>(listed.result()).detail.moreSnpCodes);
}

TEST(SourceSequenceScan, CountsLettersBeyondSixteenBits) {
    const std::string text = std::string(40000, 'a') + "R" + std::string(40000, 'c');
    const auto result = SourceSequenceScan(text);
    ASSERT_TRUE(std::holds_alternative<SequenceScan>(result));
    const SequenceScan& scan = std::get<SequenceScan>(result);
    EXPECT_EQ(scan.snpSite.textIndex, 40001u);
    EXPECT_EQ(scan.snpSite.letterPos, 40001u);
    EXPECT_EQ(scan.letterCount, 80001u);
}

// Every byte value against the rule: a c g t in ASCII either case are bases, m r w s y k
// codes, digits, space, CR, LF and TAB skipped, anything else (every byte above 0x7f
// among them) invalid.
TEST(ScanClasses, EveryByteIsClassedByTheRule) {
    for (int value = 0; value < 256; ++value) {
        SCOPED_TRACE(value);
        const char byte = static_cast<char>(value);
        const bool base =
            value < 0x80 && std::string_view("acgtACGT").find(byte) != std::string_view::npos;
        const bool code =
            value < 0x80 && std::string_view("mrwsykMRWSYK").find(byte) != std::string_view::npos;
        const bool skipped = (value >= '0' && value <= '9') || value == ' ' || value == '\r' ||
                             value == '\n' || value == '\t';
        EXPECT_EQ(isBaseLetter(byte), base);
        EXPECT_EQ(isAmbiguityCode(byte), code);
        EXPECT_EQ(isSkippedCharacter(byte), skipped);
        EXPECT_EQ(scanClassOf(byte) == ScanClass::Invalid, !base && !code && !skipped);
    }
}

// A run of bases (of sequence letters) ends at the first byte that is not one, wherever
// it falls among the eight the run takes at a time: every byte value at every place of a
// 20-letter run.
TEST(BaseLetterRun, EndsAtTheFirstByteThatIsNotABase) {
    const std::string bases = "acgtACGT";
    const std::string letters = bases + "mrwsykMRWSYK";
    EXPECT_EQ(baseLetterRun(""), 0u);
    EXPECT_EQ(sequenceLetterRun(""), 0u);
    for (int value = 0; value < 256; ++value) {
        const char byte = static_cast<char>(value);
        const bool base = bases.find(byte) != std::string::npos;
        const bool letter = letters.find(byte) != std::string::npos;
        for (std::size_t at = 0; at < 20; ++at) {
            std::string text = "acgtACGTacgtACGTacgt";
            text[at] = byte;
            EXPECT_EQ(baseLetterRun(text), base ? 20u : at) << value << " at " << at;
            EXPECT_EQ(baseLetterRun(std::string_view(text).substr(0, at)), at);
            std::string codes = "acgRACGTmcgtACGTykSW";
            codes[at] = byte;
            EXPECT_EQ(sequenceLetterRun(codes), letter ? 20u : at) << value << " at " << at;
            EXPECT_EQ(sequenceLetterRun(std::string_view(codes).substr(0, at)), at);
        }
    }
}

// Fed in two pieces split anywhere, the scan gives the whole text's result: the run of
// bases taken at once keeps the text index, letter count and positions of the codes.
TEST(SequenceScanner, TwoPiecesGiveTheWholeTextsResult) {
    const std::vector<std::string> texts = {
        "acgtacgtacgtacgRacgtacgtacgtacgtacgt", "acgt acgt\nacgtacgt12acgRtacgtacgtacgtac",
        "acgtacgtacgtacgtRacgtacgtacgtYacgtacgtacgtacgtacgtKacgtacg",
        "acgtacgtacgtacgtacgtacgtacgtacgtacgtacgt", "acgtacgtacRgtac.gtacgtacgtacgt"};
    for (const std::string& text : texts) {
        const auto whole = SourceSequenceScan(text);
        for (std::size_t cut = 0; cut <= text.size(); ++cut) {
            SequenceScanner scanner;
            if (scanner.feed(std::string_view(text).substr(0, cut))) {
                scanner.feed(std::string_view(text).substr(cut));
            }
            const auto pieces = scanner.result();
            const std::string label = text + " cut at " + std::to_string(cut);
            ASSERT_EQ(pieces.index(), whole.index()) << label;
            if (const auto* scan = std::get_if<SequenceScan>(&whole)) {
                const SequenceScan& fed = std::get<SequenceScan>(pieces);
                EXPECT_EQ(fed.letterCount, scan->letterCount) << label;
                EXPECT_EQ(fed.snpSite.textIndex, scan->snpSite.textIndex) << label;
                EXPECT_EQ(fed.snpSite.letterPos, scan->snpSite.letterPos) << label;
            } else {
                const Warning& w = std::get<Warning>(whole);
                const Warning& fed = std::get<Warning>(pieces);
                EXPECT_EQ(fed.text, w.text) << label;
                EXPECT_EQ(fed.detail.textIndex, w.detail.textIndex) << label;
                EXPECT_EQ(fed.detail.snpPositions, w.detail.snpPositions) << label;
            }
        }
    }
}

// The code of every pair of letters: the six IUPAC pairs in either order and either case,
// nothing for the same base twice or for a letter that is not a base.
TEST(AmbiguityCodeOf, WritesExactlyTheSixPairsOfDistinctBases) {
    const std::string codes = "MRWSYK";
    const char* const pairs[] = {"AC", "AG", "AT", "CG", "CT", "GT"};
    const std::string letters = "acgtACGTnNuUrR-*";
    for (const char a : letters) {
        for (const char b : letters) {
            const std::string pair{static_cast<char>(std::toupper(a)),
                                   static_cast<char>(std::toupper(b))};
            char expected = '\0';
            for (std::size_t k = 0; k < codes.size(); ++k) {
                const std::string known = pairs[k];
                if (pair == known || pair == std::string(known.rbegin(), known.rend())) {
                    expected = codes[k];
                }
            }
            EXPECT_EQ(ambiguityCodeOf(a, b), expected) << a << b;
        }
    }
}

} // namespace
} // namespace zelnor
