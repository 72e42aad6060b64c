/*
 * Checks the text that the report prints, from a single number up to a list of whole sets. Two
 * parameterised suites test the number formatters on their own, so a failure there points at the
 * digits rather than at the layout. The report tests build a fresh workspace with
 * exampleWorkspace(), alter the list, the limit or one base, and compare the text with
 * exampleBlock or with pieces of it. The workspace and the block must be kept in step: a result
 * names its products by index, a product names its primers by index, and the printed figures
 * follow from those entries.
 */
#include "design/report/results_report.h"
#include "tests/common/flank_fixtures.h"
#include "tests/common/test_names.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <string>
#include <vector>

namespace zelnor {
namespace {

// ---- Numbers ------------------------------------------------------------------------

struct NumberCase {
    double value;
    // The first character is a sign column: a space for zero and positive values, a minus sign for
    // negative ones that do not round to zero.
    const char* text;
};

std::string byValue(const testing::TestParamInfo<NumberCase>& info) {
    // GoogleTest wants names of letters, digits and underscores, with no two alike in a suite, so
    // 0.0 and -0.0, which compare equal, must still be spelled differently.
    return test::spelledName(info.param.value);
}

class NumberText : public testing::TestWithParam<NumberCase> {};

// Fifteen digits hide binary noise: 0.1 + 0.2 is stored as about 0.30000000000000004 and prints as
// 0.3. A whole number of 15 digits prints in full, while 1234567890123456 has 16, so it is rounded
// to 1.23456789012346 and takes an exponent.
TEST_P(NumberText, SignThenAtMostFifteenSignificantDigits) {
    EXPECT_EQ(numberText(GetParam().value), GetParam().text) << GetParam().value;
}

INSTANTIATE_TEST_SUITE_P(Cases, NumberText,
                         testing::Values(NumberCase{62.0, " 62"}, NumberCase{245.0, " 245"},
                                         NumberCase{61.2, " 61.2"}, NumberCase{0.0, " 0"},
                                         NumberCase{-0.0, " 0"}, NumberCase{-3.5, "-3.5"},
                                         NumberCase{-383.0, "-383"}, NumberCase{0.1 + 0.2, " 0.3"},
                                         NumberCase{1.0 / 3.0, " 0.333333333333333"},
                                         NumberCase{123456789012345.0, " 123456789012345"},
                                         NumberCase{1234567890123456.0, " 1.23456789012346e+15"},
                                         NumberCase{0.00001, " 1e-05"}),
                         byValue);

class RoundedText : public testing::TestWithParam<NumberCase> {};

// The stored binary value decides, not the decimal written in the source. 61.25 is stored exactly,
// so the tie goes to the even digit, 61.2. 0.15 is stored slightly low and gives 0.1; multiplying
// by ten first would round the product to 1.5 and end at 0.2.
TEST_P(RoundedText, RoundsTheExactValueToOneDecimalTiesToEven) {
    EXPECT_EQ(roundedText(GetParam().value), GetParam().text) << GetParam().value;
}

// Further edges: 99.96 carries into a new digit and drops the decimal zero, -0.04 rounds to zero
// and must lose its minus sign, and 1e20 has more than fifteen digits, so it takes the exponent
// form.
INSTANTIATE_TEST_SUITE_P(Cases, RoundedText,
                         testing::Values(NumberCase{62.0, " 62"}, NumberCase{62.04, " 62"},
                                         NumberCase{60.96, " 61"},
                                         // 61.25 and 0.25 are exact ties; 61.35 lies just above its
                                         // half, 0.15 and 0.35 just below theirs.
                                         NumberCase{61.25, " 61.2"}, NumberCase{0.25, " 0.2"},
                                         NumberCase{61.35, " 61.4"}, NumberCase{0.15, " 0.1"},
                                         NumberCase{0.35, " 0.3"}, NumberCase{58.149, " 58.1"},
                                         NumberCase{59.87, " 59.9"}, NumberCase{99.96, " 100"},
                                         NumberCase{-61.25, "-61.2"}, NumberCase{-2.36, "-2.4"},
                                         NumberCase{-0.04, " 0"}, NumberCase{-0.0, " 0"},
                                         NumberCase{1e20, " 1e+20"}),
                         byValue);

// ---- The report ---------------------------------------------------------------------

constexpr const char* exampleBlock =
    "Forward Inner Primer (Allele 'a'):\r\n"
    "5'-3': ctgaagtcaacgtgaggtcatcgta\t\tTm= 61.2\r\n"
    "\r\n"
    "Reverse Inner Primer (Allele 'g'):\r\n"
    "5'-3': tgcaatgcttaggcatcgatgtgtc\t\tTm= 61\r\n"
    "\r\n"
    "Forward Outer Primer:\r\n"
    "5'-3': agctgatccagtaggtcaacgtta\t\tTm= 62\r\n"
    "\r\n"
    "Reverse Outer Primer:\r\n"
    "5'-3': ggtcaatcgcatttgacctgatgc\t\tTm= 59.9\r\n"
    "\r\n"
    "Product for allele 'a'           Size:  187           Product Tm:  82.4           "
    "Annealing Temperature:  58.1\r\n"
    "Product for allele 'g'           Size:  245           Product Tm:  84           "
    "Annealing Temperature:  58.6\r\n"
    "Product size of two outer primers:  383\r\n"
    "*********************************************************************************"
    "************************************************\r\n";

// The example set, with every primer and product in a different slot so that a mix-up
// of the tables or of the slot fields shows. Filler entries carry other texts.
DesignWorkspace exampleWorkspace() {
    DesignWorkspace ws;
    ws.innerForwardPrimers = {"wrongforwardinner", "ctgaagtcaacgtgaggtcatcgta"};
    // A primer and its temperature share an index across two tables, so both lists must grow
    // together. Index 1 is the entry in use here, and its 61.25 prints as 61.2.
    ws.innerForwardTm = {10.0, 61.25};
    ws.innerReversePrimers = {"wrongreverseinnerone", "wrongreverseinnertwo",
                              "tgcaatgcttaggcatcgatgtgtc"};
    ws.innerReverseTm = {11.0, 12.0, 60.96};
    // Call order gives the index: the fourth call fills slot 3, which a reverse product below
    // refers to. Adding or moving a call shifts the slots and breaks the product entries.
    test::addOuterForward(ws, "wrongforwardouter", 13.0);
    test::addOuterForward(ws, "wrongforwardoutertoo", 14.0);
    test::addOuterForward(ws, "wrongforwardouterthree", 15.0);
    test::addOuterForward(ws, "agctgatccagtaggtcaacgtta", 62.04);
    test::addOuterReverse(ws, "ggtcaatcgcatttgacctgatgc", 59.87);
    test::addOuterReverse(ws, "wrongreverseouter", 16.0);
    // Reverse inner primer 2 with forward outer primer 3.
    ws.innerReverseProducts = {{1.0, 0, 0, 1, 2.0}, {58.61, 2, 3, 245, 84.01}};
    // Forward inner primer 1 with reverse outer primer 0.
    ws.innerForwardProducts = {
        {3.0, 0, 1, 3, 4.0}, {5.0, 0, 1, 5, 6.0}, {58.149, 1, 0, 187, 82.36}};
    // The fields are the difference of the two annealing temperatures, then an index into the
    // reverse products, then one into the forward products. The products overlap where the inner
    // primers meet, 25 + 25 - 1 = 49 bases, so the outer size is 187 + 245 - 49 = 383.
    ws.resultList = {{58.61 - 58.149, 1, 2}};
    return ws;
}

DesignParameters withNop(int nop) {
    DesignParameters p;
    // The field is narrower than int, so the argument has to fit 16 bits; the tests pass -1 to 20.
    p.nop = static_cast<std::int16_t>(nop);
    return p;
}

std::string repeated(const std::string& block, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += block;
    }
    return out;
}

TEST(ResultsReport, ExampleBlockByteForByte) {
    EXPECT_EQ(ResultsReport(exampleWorkspace(), withNop(20)), exampleBlock);
}

// The last two calls use a workspace that still holds a printable set, so the empty text comes
// from the limit alone. A negative limit means no results, not unlimited ones.
TEST(ResultsReport, EmptyListOrNoResultsAskedForGivesEmptyText) {
    DesignWorkspace empty = exampleWorkspace();
    empty.resultList.clear();
    EXPECT_EQ(ResultsReport(empty, withNop(20)), "");
    EXPECT_EQ(ResultsReport(exampleWorkspace(), withNop(0)), "");
    EXPECT_EQ(ResultsReport(exampleWorkspace(), withNop(-1)), "");
}

// The limit is an upper bound: three sets under 20 give three blocks, five under 5 give five, and
// five under 2 give two. The sets are identical and still printed separately, so equal entries are
// not merged.
TEST(ResultsReport, OneBlockPerSetAtMostNop) {
    DesignWorkspace ws = exampleWorkspace();
    ws.resultList.assign(3, ws.resultList.front());
    EXPECT_EQ(ResultsReport(ws, withNop(20)), repeated(exampleBlock, 3));
    ws.resultList.assign(5, ws.resultList.front());
    EXPECT_EQ(ResultsReport(ws, withNop(5)), repeated(exampleBlock, 5));
    EXPECT_EQ(ResultsReport(ws, withNop(2)), repeated(exampleBlock, 2));
}

// Two sets that share the forward product (and so three of their primers) are both
// printed in full, in list order.
TEST(ResultsReport, SetsSharingPrimersArePrintedInFull) {
    DesignWorkspace ws = exampleWorkspace();
    // The first entry takes reverse product 0, and with it reverse inner primer 0 and forward
    // outer primer 0; forward product 2 still supplies the other two primers. The second entry
    // prints as the usual example block.
    ws.resultList = {{0.1, 0, 2}, {0.46, 1, 2}};
    const std::string report = ResultsReport(ws, withNop(20));
    const std::string second = exampleBlock;
    // Guards the subtraction below: sizes are unsigned, so a report shorter than one block would
    // wrap around and make substr throw.
    ASSERT_GT(report.size(), second.size());
    EXPECT_EQ(report.substr(report.size() - second.size()), second);
    const std::string first = report.substr(0, report.size() - second.size());
    EXPECT_NE(first.find("5'-3': ctgaagtcaacgtgaggtcatcgta\t\tTm= 61.2\r\n"), std::string::npos);
    EXPECT_NE(first.find("5'-3': wrongreverseinnerone\t\tTm= 11\r\n"), std::string::npos);
    EXPECT_NE(first.find("5'-3': wrongforwardouter\t\tTm= 13\r\n"), std::string::npos);
    EXPECT_NE(first.find("5'-3': ggtcaatcgcatttgacctgatgc\t\tTm= 59.9\r\n"), std::string::npos);
    // 187 + 1 - 20 + 1 - 25 for the first set.
    EXPECT_NE(first.find("Product size of two outer primers:  144\r\n"), std::string::npos);
}

struct AlleleCase {
    // This base sits on the SNP and belongs to the opposite strand, so a primer ending in 'c'
    // detects the top-strand allele 'g'.
    char lastOfReverseInner;
    char reported;
};

class ReverseAllele : public testing::TestWithParam<AlleleCase> {};

TEST_P(ReverseAllele, IsTheComplementOfTheLastBase) {
    DesignWorkspace ws = exampleWorkspace();
    // Slot 2 is the primer that the example result reaches through reverse product 1; a change to
    // slot 0 or 1 would not show in the report.
    ws.innerReversePrimers[2].back() = GetParam().lastOfReverseInner;
    const std::string report = ResultsReport(ws, withNop(1));
    const std::string allele(1, GetParam().reported);
    EXPECT_NE(report.find("Reverse Inner Primer (Allele '" + allele + "'):\r\n"),
              std::string::npos);
    // Size 245 singles out the line of the reverse product, so the allele is checked in both
    // places where it is printed.
    EXPECT_NE(report.find("Product for allele '" + allele + "'           Size:  245"),
              std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReverseAllele,
                         testing::Values(AlleleCase{'c', 'g'}, AlleleCase{'g', 'c'},
                                         AlleleCase{'a', 't'}, AlleleCase{'t', 'a'}),
                         [](const testing::TestParamInfo<AlleleCase>& info) {
                             return std::string(1, info.param.lastOfReverseInner) + "_reports_" +
                                    info.param.reported;
                         });

TEST(ResultsReport, EverySetIsSixteenLinesEndingInAsterisks) {
    DesignWorkspace ws = exampleWorkspace();
    ws.resultList.assign(2, ws.resultList.front());
    const std::string report = ResultsReport(ws, withNop(20));
    std::vector<std::string> lines;
    std::size_t start = 0;
    // Each pass cuts one line and moves start past its two-byte break, so start ends at the
    // report's length only if the text closes with a break.
    for (std::size_t end; (end = report.find("\r\n", start)) != std::string::npos;
         start = end + 2) {
        lines.push_back(report.substr(start, end - start));
    }
    EXPECT_EQ(start, report.size()) << "text after the last line break";
    // Four primers take three lines each, counting the blank one, and four closing lines follow: 4
    // * 3 + 4 = 16 for a set, 32 for two. This must be an ASSERT, because the fixed indexes below
    // would read past a shorter list.
    ASSERT_EQ(lines.size(), 32u);
    EXPECT_EQ(lines[15], std::string(129, '*'));
    EXPECT_EQ(lines[31], std::string(129, '*'));
    EXPECT_EQ(lines[16], "Forward Inner Primer (Allele 'a'):");
    // A lone carriage return or line feed would survive the split on the pair and show up inside a
    // line.
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find('\n'), std::string::npos);
        EXPECT_EQ(line.find('\r'), std::string::npos);
    }
}

} // namespace
} // namespace zelnor
