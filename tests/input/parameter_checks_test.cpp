/*
 * Tests how the texts of the parameter boxes become a DesignParameters record or a warning. The
 * first two groups pin down the helpers: readNumber turns text into a double, and toInt16 rounds a
 * double into 16 bits. The rest drive ParameterChecks, starting from default texts that pass and
 * changing the boxes under test, so that a refusal can be traced to that change. Pointers to
 * members let loops and tables address a box as data, and refused() reads the outcome for most
 * tests.
 */
#include "design/core/messages.h"
#include "design/core/parameter_table.h"
#include "design/input/parameter_checks.h"
#include "tests/common/test_names.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

namespace zelnor {
namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// ---- The number reader ----------------------------------------------------------------

struct NumberCase {
    std::string text;
    // Empty means the text is not a number at all. A well-formed number too large for a double is
    // a different outcome: it is expected as infinity, not as empty.
    std::optional<double> expected;
};

class ReadNumber : public testing::TestWithParam<NumberCase> {};

// GoogleTest allows only letters, digits and underscores in a test name, while these texts hold
// spaces, signs and even a null character, so the raw text cannot serve as the name.
std::string byText(const testing::TestParamInfo<NumberCase>& info) {
    return test::spelledName(info.param.text);
}

TEST_P(ReadNumber, FollowsTheDecimalGrammar) {
    const NumberCase& c = GetParam();
    const auto got = readNumber(c.text);
    // ASSERT rather than EXPECT, because the lines below dereference got and must not run when it
    // is empty while a value was expected.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
    if (c.expected) {
        EXPECT_EQ(*got, *c.expected) << '"' << c.text << '"';
        // -0.0 equals 0.0, so the comparison above would accept a lost sign for "-0" or "-1e-400";
        // the sign bit tells them apart.
        EXPECT_EQ(std::signbit(*got), std::signbit(*c.expected)) << '"' << c.text << '"';
    }
}

// The range is judged on the whole value, not on the exponent alone: "0.001e310" is 1e307 and fits
// although its exponent is above 308, while "1000e306" is 1e309 and becomes infinity. Likewise
// "0.0000001e-320" is 1e-327, below the smallest positive double, and reads as 0. A zero mantissa
// stays 0 under any exponent, as in "0e99999".
INSTANTIATE_TEST_SUITE_P(
    Numeric, ReadNumber,
    testing::Values(NumberCase{"70", 70.0}, NumberCase{" 70 ", 70.0}, NumberCase{"   1.1", 1.1},
                    NumberCase{"22.5", 22.5}, NumberCase{"-3", -3.0}, NumberCase{"+5", 5.0},
                    NumberCase{"-0", -0.0}, NumberCase{"+0", 0.0}, NumberCase{".5", 0.5},
                    NumberCase{"5.", 5.0}, NumberCase{"-.5", -0.5}, NumberCase{"1E5", 1e5},
                    NumberCase{"1e5", 1e5}, NumberCase{"1.5E+3", 1500.0}, NumberCase{"25e-1", 2.5},
                    NumberCase{"007", 7.0}, NumberCase{"1e308", 1e308},
                    NumberCase{"0.001e310", 1e307},
                    // Beyond the double range: infinity above, zero below, sign kept.
                    NumberCase{"1e309", inf}, NumberCase{"-1e400", -inf},
                    NumberCase{"1000e306", inf}, NumberCase{"1e99999999999999999999", inf},
                    NumberCase{"1e-400", 0.0}, NumberCase{"-1e-400", -0.0},
                    NumberCase{"0.0000001e-320", 0.0}, NumberCase{"0e99999", 0.0}),
    byText);

// A number needs a digit in its mantissa and another after an "e", and only spaces may surround
// it, not tabs or line breaks. A reader built on strtod alone would break these rules, since it
// takes "0x10", "inf", "nan" and a leading tab. The last text is given its length of 2 because a
// plain literal would end at the null character and be read as "5".
INSTANTIATE_TEST_SUITE_P(
    NotNumeric, ReadNumber,
    testing::Values(NumberCase{"", std::nullopt}, NumberCase{"   ", std::nullopt},
                    NumberCase{".", std::nullopt}, NumberCase{"-", std::nullopt},
                    NumberCase{"+", std::nullopt}, NumberCase{"+-5", std::nullopt},
                    NumberCase{"- 5", std::nullopt}, NumberCase{"5 5", std::nullopt},
                    NumberCase{"5e", std::nullopt}, NumberCase{"5e+", std::nullopt},
                    NumberCase{"e5", std::nullopt}, NumberCase{".e5", std::nullopt},
                    NumberCase{"5.5.5", std::nullopt}, NumberCase{"5e5.5", std::nullopt},
                    NumberCase{"5e5e5", std::nullopt}, NumberCase{"\t5", std::nullopt},
                    NumberCase{"5\t", std::nullopt}, NumberCase{"5\n", std::nullopt},
                    NumberCase{"1,1", std::nullopt}, NumberCase{"1,000", std::nullopt},
                    NumberCase{"$5", std::nullopt}, NumberCase{"0x10", std::nullopt},
                    NumberCase{"inf", std::nullopt}, NumberCase{"nan", std::nullopt},
                    NumberCase{"5d", std::nullopt}, NumberCase{"five", std::nullopt},
                    NumberCase{std::string("5\0", 2), std::nullopt}),
    byText);

struct RoundingCase {
    double value;
    // Empty when the rounded value does not fit into 16 bits.
    std::optional<std::int16_t> expected;
};

class ToInt16 : public testing::TestWithParam<RoundingCase> {};

TEST_P(ToInt16, RoundsHalvesToEvenWithinSixteenBits) {
    EXPECT_EQ(toInt16(GetParam().value), GetParam().expected) << GetParam().value;
}

// Rounding comes first and the range is judged on its result. 32767.5 goes to the even neighbour
// 32768 and is out, while -32768.5 goes to the even -32768 and is in; -32768.6 becomes -32769 and
// is out. Testing the unrounded value against the limits would wrongly refuse 32767.4, which
// rounds to 32767.
INSTANTIATE_TEST_SUITE_P(
    Cases, ToInt16,
    testing::Values(RoundingCase{22.5, 22}, RoundingCase{23.5, 24}, RoundingCase{55.4, 55},
                    RoundingCase{55.6, 56}, RoundingCase{-0.5, 0}, RoundingCase{-1.5, -2},
                    RoundingCase{-2.5, -2}, RoundingCase{32767.0, 32767},
                    RoundingCase{32767.4, 32767}, RoundingCase{32767.5, std::nullopt},
                    RoundingCase{-32768.5, -32768}, RoundingCase{-32768.6, std::nullopt},
                    RoundingCase{1e5, std::nullopt}, RoundingCase{inf, std::nullopt},
                    RoundingCase{-inf, std::nullopt}),
    [](const testing::TestParamInfo<RoundingCase>& info) {
        return test::spelledName(info.param.value);
    });

// ---- The checks -----------------------------------------------------------------------

using Field = std::string ParameterTexts::*;

// Ties a box's name, used in failure messages, to the member of ParameterTexts that holds its
// text, so that a loop can edit any box without naming it.
struct Box {
    const char* name;
    Field field;
    bool checkedRounded; // stored as a 16-bit integer, or range-checked by its rounded value
};

// Built on the first call and shared afterwards. The loops below visit just the boxes listed here,
// so a new box needs a row or they pass over it silently. The rows marked false are the two ratios
// and dtm, which stay doubles with no 16-bit check.
const std::vector<Box>& allBoxes() {
    static const std::vector<Box> boxes = {
        {"minfragsize", &ParameterTexts::minfragsize, true},
        {"maxfragsize", &ParameterTexts::maxfragsize, true},
        {"minfracratio", &ParameterTexts::minfracratio, false},
        {"maxfracratio", &ParameterTexts::maxfracratio, false},
        {"minantemp", &ParameterTexts::minantemp, true},
        {"maxantmep", &ParameterTexts::maxantmep, true},
        {"mintm", &ParameterTexts::mintm, true},
        {"maxtm", &ParameterTexts::maxtm, true},
        {"minpl", &ParameterTexts::minpl, true},
        {"maxpl", &ParameterTexts::maxpl, true},
        {"cip", &ParameterTexts::cip, true},
        {"cop", &ParameterTexts::cop, true},
        {"cmc", &ParameterTexts::cmc, true},
        {"dtm", &ParameterTexts::dtm, false},
        {"nop", &ParameterTexts::nop, true},
    };
    return boxes;
}

// Packs the record into a tuple so that one EXPECT_EQ compares all of its listed values. A field
// left out here would not be compared.
auto fields(const DesignParameters& p) {
    return std::tuple(p.minfragsize, p.maxfragsize, p.minfracratio, p.maxfracratio, p.minantemp,
                      p.maxantmep, p.mintm, p.maxtm, p.minpl, p.maxpl, p.cip, p.cop, p.cmc, p.dtm,
                      p.nop);
}

// Answers whether the checks gave a warning and, on the way, verifies its text. A refusal with a
// different text therefore fails the test even where the caller expects a refusal. The warning's
// detail is not looked at here; tests that care about it read it themselves.
bool refused(const StageResult<DesignParameters>& result) {
    if (const auto* warning = std::get_if<Warning>(&result)) {
        EXPECT_EQ(warning->text, messages::invalidRange);
        return true;
    }
    return false;
}

// The other tests start from these texts and alter some of them, so they rely on this result. The
// ratios are compared exactly, which holds because the text "1.1" must read as the same double as
// the literal 1.1.
TEST(ParameterChecks, DefaultTextsGiveTheDefaultRecord) {
    const auto result = ParameterChecks(ParameterTexts{});
    ASSERT_TRUE(std::holds_alternative<DesignParameters>(result));
    const DesignParameters& p = std::get<DesignParameters>(result);
    EXPECT_EQ(p.minfragsize, 70);
    EXPECT_EQ(p.maxfragsize, 400);
    EXPECT_EQ(p.minfracratio, 1.1);
    EXPECT_EQ(p.maxfracratio, 3.0);
    EXPECT_EQ(p.minantemp, 55.0);
    EXPECT_EQ(p.maxantmep, 65.0);
    EXPECT_EQ(p.mintm, 50.0);
    EXPECT_EQ(p.maxtm, 65.0);
    EXPECT_EQ(p.minpl, 22);
    EXPECT_EQ(p.maxpl, 28);
    EXPECT_EQ(p.cip, 200);
    EXPECT_EQ(p.cop, 200);
    EXPECT_EQ(p.cmc, 50);
    EXPECT_EQ(p.dtm, 3.0);
    EXPECT_EQ(p.nop, 20);
}

TEST(ParameterChecks, EveryBoxMustBeNumeric) {
    for (const Box& box : allBoxes()) {
        for (const std::string text : {"", "   ", "x", "1,5", "\t5"}) {
            ParameterTexts texts;
            // The dot in box.field binds tighter than .*, so this assigns to the member that the
            // pointer selects. The other boxes keep their passing defaults, which leaves this one
            // as the cause of a refusal.
            texts.*box.field = text;
            EXPECT_TRUE(refused(ParameterChecks(texts))) << box.name << " = \"" << text << '"';
        }
    }
}

TEST(ParameterChecks, EveryBoxAcceptsSpacesAroundItsNumber) {
    for (const Box& box : allBoxes()) {
        ParameterTexts texts;
        texts.*box.field = " " + (texts.*box.field) + "  ";
        const auto result = ParameterChecks(texts);
        ASSERT_TRUE(std::holds_alternative<DesignParameters>(result)) << box.name;
        // Comparing the full record with an untouched run shows that the added spaces changed
        // neither this box nor any other.
        EXPECT_EQ(fields(std::get<DesignParameters>(result)),
                  fields(std::get<DesignParameters>(ParameterChecks(ParameterTexts{}))))
            << box.name;
    }
}

// 1E5 does not fit a 16-bit field; the temperature doubles are range-checked by their
// 16-bit values, so it fails there too. The ratio and dtm doubles take it.
TEST(ParameterChecks, ANumberBeyondSixteenBitsFailsWhereItIsRounded) {
    for (const Box& box : allBoxes()) {
        ParameterTexts texts;
        // Keep the pairs in order so that only the range of the value decides.
        texts.maxfracratio = "1E5";
        texts.*box.field = "1E5";
        // Checks both directions: a rounded box must refuse 100000 and an unrounded one must
        // accept it. For minfracratio this works only because maxfracratio was raised to the same
        // number; against the default 3 the pair would be inverted and refused for another reason.
        EXPECT_EQ(refused(ParameterChecks(texts)), box.checkedRounded) << box.name;
    }
}

// The double boxes hold any number a double holds; a text beyond that range would run with
// an infinity that no output can state, so it is refused naming its box. 1e-400 reads as
// the nearest double, 0, and passes.
TEST(ParameterChecks, ANumberBeyondTheDoubleRangeIsRefusedNamingItsBox) {
    // A one followed by 400 zeros is 1e400, written without an exponent, so plain digits can leave
    // the double range too.
    const std::string huge = "1" + std::string(400, '0');
    // The box name is what the warning must report and the pointer is what gets edited, so both
    // must mean the same box in a row.
    struct Case {
        const char* box;
        Field field;
        std::string text;
        bool passes;
    };
    // 1.7976931348623157e308 is the largest finite double and must still pass. The values for the
    // ratios are chosen to keep the pair in order: a huge maximum above 1.1, or a hugely negative
    // minimum below 3.
    const Case cases[] = {
        {"dtm", &ParameterTexts::dtm, "1e309", false},
        {"dtm", &ParameterTexts::dtm, huge, false},
        {"dtm", &ParameterTexts::dtm, " -" + huge + ".5 ", false},
        {"dtm", &ParameterTexts::dtm, "1e308", true},
        {"dtm", &ParameterTexts::dtm, "1e-400", true},
        {"maxfracratio", &ParameterTexts::maxfracratio, "1e309", false},
        {"maxfracratio", &ParameterTexts::maxfracratio, "1.7976931348623157e308", true},
        {"minfracratio", &ParameterTexts::minfracratio, "-1e309", false},
        {"minfracratio", &ParameterTexts::minfracratio, "-1e308", true},
    };
    for (const Case& c : cases) {
        // Cut to 20 characters because the longest texts run to over 400.
        SCOPED_TRACE(std::string(c.box) + " = " + c.text.substr(0, 20));
        ParameterTexts texts;
        texts.*c.field = c.text;
        const auto result = ParameterChecks(texts);
        // Must be an ASSERT: the branch below takes the Warning out of the result, and std::get
        // would throw if there were none.
        ASSERT_EQ(refused(result), !c.passes);
        if (!c.passes) {
            const Warning& warning = std::get<Warning>(result);
            EXPECT_EQ(warning.detail.box, c.box);
            // The text is reported as typed, including the spaces around the number in the third
            // row.
            EXPECT_EQ(warning.detail.boxText, c.text);
            // All refusals share one warning text, so the rule in the detail is what shows that
            // the range caused this one and not a wrong pair order or a non-numeric text.
            EXPECT_NE(warning.detail.rule.find("double range"), std::string::npos);
        }
    }
}

// The checks and the parameter table agree on what each box accepts on its own: its
// bounds pass and the whole number beyond each finite bound is refused. The partner of a
// pair box gets the same text, so that only the bound decides (maxpl and maxfragsize have
// theirs through minpl and minfragsize).
TEST(ParameterChecks, AcceptExactlyTheBoundsOfTheParameterTable) {
    // Finds the other half of a minimum and maximum pair by building its name, or gives null for a
    // box that belongs to no pair.
    const auto partnerOf = [](const ParameterInfo& info) -> const ParameterInfo* {
        if (info.column.empty()) {
            return nullptr;
        }
        // Drops the leading "min" or "max", so "minpl" leaves "pl" and the partner becomes
        // "maxpl". The annealing pair needs its own mapping because its two names end differently,
        // in "antemp" and "antmep"; a plain swap of the prefix would look up a name that does not
        // match.
        const std::string_view stem = info.name.substr(3);
        const std::string other = std::string(info.column == "Minimum" ? "max" : "min") +
                                  std::string(stem == "antemp"   ? "antmep"
                                              : stem == "antmep" ? "antemp"
                                                                 : stem);
        return findParameter(other);
    };
    for (const ParameterInfo& info : parameterTable) {
        // One step beyond a bound is the next possible value only for whole numbers, so the double
        // boxes are left out.
        if (!info.wholeNumber) {
            continue;
        }
        // Each round takes a bound and its neighbour outside the range. With a highest value of
        // 99, for example, 99 must pass and 100 must be refused.
        for (const auto& [bound, beyond] :
             {std::pair{info.lowest, info.lowest - 1}, std::pair{info.highest, info.highest + 1}}) {
            const auto textsWith = [&](double value) {
                ParameterTexts texts;
                // The cast gives "70"; std::to_string on a double would write "70.000000". It is
                // wide enough for values just outside 16 bits, such as 32768.
                texts.*info.text = std::to_string(static_cast<long long>(value));
                // Without the shared text a high minpl would be refused for exceeding the default
                // maxpl of 28, and the test would say nothing about the bound itself.
                if (const ParameterInfo* partner = partnerOf(info)) {
                    texts.*partner->text = texts.*info.text;
                }
                return texts;
            };
            EXPECT_FALSE(refused(ParameterChecks(textsWith(bound)))) << info.name << " = " << bound;
            EXPECT_TRUE(refused(ParameterChecks(textsWith(beyond))))
                << info.name << " = " << beyond;
        }
    }
}

// One row of the tables below. The name becomes part of the test's name and must be unique within
// its table; edit is applied to the default texts before the checks run.
struct CheckCase {
    const char* name;
    std::function<void(ParameterTexts&)> edit;
    bool passes;
    // Does nothing by default, so a row that only cares about passing can leave it out. It runs
    // only when the checks pass; on a refused row it would be ignored.
    std::function<void(const DesignParameters&)> verify = [](const DesignParameters&) {};
};

// GoogleTest picks this up to describe a parameter; otherwise it would print the raw bytes of the
// struct, function objects included.
void PrintTo(const CheckCase& c, std::ostream* os) {
    *os << c.name;
}

class ParameterCheckCases : public testing::TestWithParam<CheckCase> {};

TEST_P(ParameterCheckCases, PassOrRefuse) {
    const CheckCase& c = GetParam();
    ParameterTexts texts;
    c.edit(texts);
    const auto result = ParameterChecks(texts);
    if (!c.passes) {
        EXPECT_TRUE(refused(result));
        return;
    }
    ASSERT_TRUE(std::holds_alternative<DesignParameters>(result));
    c.verify(std::get<DesignParameters>(result));
}

// A pair passes when its minimum does not exceed its maximum, equality included. What differs is
// the value compared: sizes, lengths and temperatures by their rounded values, ratios as typed.
// Primer lengths must also lie no more than 20 apart.
INSTANTIATE_TEST_SUITE_P(
    Pairs, ParameterCheckCases,
    testing::Values(
        CheckCase{"EqualSizes", [](auto& t) { t.minfragsize = t.maxfragsize = "70"; }, true},
        CheckCase{"InvertedSizes",
                  [](auto& t) {
                      t.minfragsize = "71";
                      t.maxfragsize = "70";
                  },
                  false},
        // 70.4 and 70.2 both round to 70.
        CheckCase{"SizesEqualOnceRounded",
                  [](auto& t) {
                      t.minfragsize = "70.4";
                      t.maxfragsize = "70.2";
                  },
                  true},
        CheckCase{"InvertedRatios",
                  [](auto& t) {
                      t.minfracratio = "3";
                      t.maxfracratio = "1.1";
                  },
                  false},
        CheckCase{"EqualRatios", [](auto& t) { t.minfracratio = t.maxfracratio = "1.1"; }, true},
        // Ratios are compared unrounded.
        CheckCase{"RatiosInvertedBelowOneUnit",
                  [](auto& t) {
                      // Both would round to 1 and count as equal, so this row fails if ratios are
                      // ever compared rounded.
                      t.minfracratio = "1.3";
                      t.maxfracratio = "1.2";
                  },
                  false},
        CheckCase{"AnnealingComparedRoundedKeptUnrounded",
                  [](auto& t) {
                      t.minantemp = "55.4";
                      t.maxantmep = "55.2";
                  },
                  true,
                  [](const DesignParameters& p) {
                      // Both temperatures round to 55 and pass as equal, yet the record must keep
                      // the typed values, even though the minimum then stands above the maximum.
                      EXPECT_EQ(p.minantemp, 55.4);
                      EXPECT_EQ(p.maxantmep, 55.2);
                  }},
        CheckCase{"AnnealingInvertedOnceRounded",
                  [](auto& t) {
                      // 55.5 is a half and goes to the even 56, while 55.4 goes to 55, which
                      // inverts the pair.
                      t.minantemp = "55.5";
                      t.maxantmep = "55.4";
                  },
                  false},
        CheckCase{"PrimerTmHalfRoundsDownToEven",
                  [](auto& t) {
                      // 56.5 rounds down to the even 56 and equals the maximum. In the next row
                      // 57.5 rounds up to 58 and exceeds 57, so rounding halves always up or
                      // always down would break one of the two.
                      t.mintm = "56.5";
                      t.maxtm = "56";
                  },
                  true, [](const DesignParameters& p) { EXPECT_EQ(p.mintm, 56.5); }},
        CheckCase{"PrimerTmHalfRoundsUpToEven",
                  [](auto& t) {
                      t.mintm = "57.5";
                      t.maxtm = "57";
                  },
                  false},
        CheckCase{"LengthSpan19",
                  [](auto& t) {
                      t.minpl = "18";
                      t.maxpl = "37";
                  },
                  true},
        CheckCase{"LengthSpan20",
                  [](auto& t) {
                      // 38 - 18 = 20 is the widest span that passes; the rows around it use 19 and
                      // 21.
                      t.minpl = "18";
                      t.maxpl = "38";
                  },
                  true},
        CheckCase{"LengthSpan21",
                  [](auto& t) {
                      t.minpl = "18";
                      t.maxpl = "39";
                  },
                  false},
        CheckCase{"InvertedLengths",
                  [](auto& t) {
                      // The span here is 22 - 28 = -6, which an upper limit of 20 alone would let
                      // through, so the order has to be checked as well.
                      t.minpl = "28";
                      t.maxpl = "22";
                  },
                  false},
        // In 16-bit arithmetic this span would wrap round to -1 and pass.
        CheckCase{"LengthSpanBeyondSixteenBits",
                  [](auto& t) {
                      // The true span is 32767 + 32768 = 65535.
                      t.minpl = "-32768";
                      t.maxpl = "32767";
                  },
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(
    Conversions, ParameterCheckCases,
    testing::Values(CheckCase{"HalfRoundsDownToEven", [](auto& t) { t.minpl = "22.5"; }, true,
                              [](const DesignParameters& p) { EXPECT_EQ(p.minpl, 22); }},
                    CheckCase{"HalfRoundsUpToEven", [](auto& t) { t.minpl = "23.5"; }, true,
                              [](const DesignParameters& p) { EXPECT_EQ(p.minpl, 24); }},
                    CheckCase{"DoublesKeptUnrounded",
                              [](auto& t) {
                                  // Rounding would turn these into 1 and 3. Both fractions are
                                  // exact in binary, so the comparison involves no reading error.
                                  t.minfracratio = "1.25";
                                  t.dtm = "2.75";
                              },
                              true,
                              [](const DesignParameters& p) {
                                  EXPECT_EQ(p.minfracratio, 1.25);
                                  EXPECT_EQ(p.dtm, 2.75);
                              }},
                    CheckCase{"GrammarFormsAccepted",
                              [](auto& t) {
                                  // These forms must survive the whole way into the record, not
                                  // just the number reader: an exponent in a whole-number box, a
                                  // plus sign, a bare trailing or leading point, and a negative
                                  // zero that ends as the integer 0.
                                  t.maxfragsize = "4E2";
                                  t.minfragsize = "+70";
                                  t.maxpl = "28.";
                                  t.minfracratio = ".5";
                                  t.nop = "-0";
                                  t.dtm = "1e308";
                              },
                              true,
                              [](const DesignParameters& p) {
                                  EXPECT_EQ(p.maxfragsize, 400);
                                  EXPECT_EQ(p.minfragsize, 70);
                                  EXPECT_EQ(p.maxpl, 28);
                                  EXPECT_EQ(p.minfracratio, 0.5);
                                  EXPECT_EQ(p.nop, 0);
                                  EXPECT_EQ(p.dtm, 1e308);
                              }},
                    CheckCase{"LargestSixteenBitValue", [](auto& t) { t.cip = "32767"; }, true,
                              [](const DesignParameters& p) { EXPECT_EQ(p.cip, 32767); }},
                    CheckCase{"JustBeyondSixteenBits", [](auto& t) { t.cip = "32768"; }, false},
                    CheckCase{"BelowSixteenBits", [](auto& t) { t.minfragsize = "-32769"; }, false},
                    CheckCase{"RoundsBeyondSixteenBits", [](auto& t) { t.cmc = "32767.5"; }, false},
                    CheckCase{"RatioMaximumBeyondTheDoubleRange",
                              [](auto& t) { t.maxfracratio = "1e400"; }, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Values the later stages cannot work with are refused after the ordered checks.
INSTANTIATE_TEST_SUITE_P(
    UnusableValues, ParameterCheckCases,
    testing::Values(CheckCase{"PrimerLength3", [](auto& t) { t.minpl = t.maxpl = "3"; }, true},
                    CheckCase{"PrimerLength2", [](auto& t) { t.minpl = "2"; }, false},
                    CheckCase{"PrimerLengthRoundedTo2", [](auto& t) { t.minpl = "2.5"; }, false},
                    CheckCase{"ProductSize1",
                              [](auto& t) {
                                  // The smallest product size that passes. Both boxes get it, so
                                  // the pair is equal and the order check has no say.
                                  t.minfragsize = "1";
                                  t.maxfragsize = "1";
                              },
                              true},
                    CheckCase{"ProductSize0",
                              [](auto& t) {
                                  // An equal pair again, so it is the lower limit of 1 that
                                  // refuses it.
                                  t.minfragsize = "0";
                                  t.maxfragsize = "0";
                              },
                              false},
                    CheckCase{"NegativeProductSizes",
                              [](auto& t) {
                                  // -5 and -1 are in the right order, so only the lower limit can
                                  // refuse them.
                                  t.minfragsize = "-5";
                                  t.maxfragsize = "-1";
                              },
                              false},
                    CheckCase{"InnerConcentration1", [](auto& t) { t.cip = "1"; }, true},
                    CheckCase{"InnerConcentration0", [](auto& t) { t.cip = "0"; }, false},
                    CheckCase{"InnerConcentrationRoundedTo0", [](auto& t) { t.cip = "0.4"; },
                              false},
                    CheckCase{"OuterConcentration0", [](auto& t) { t.cop = "0"; }, false},
                    CheckCase{"OuterConcentrationNegative", [](auto& t) { t.cop = "-200"; }, false},
                    CheckCase{"CationConcentration0", [](auto& t) { t.cmc = "-0"; }, false},
                    CheckCase{"NinetyNineResults", [](auto& t) { t.nop = "99"; }, true},
                    CheckCase{"HundredResults", [](auto& t) { t.nop = "100"; }, false},
                    CheckCase{"ResultsRoundedTo100", [](auto& t) { t.nop = "99.5"; }, false},
                    // No results asked for is not refused: the run simply finds no set.
                    CheckCase{"NoResults", [](auto& t) { t.nop = "0"; }, true},
                    CheckCase{"NegativeResults", [](auto& t) { t.nop = "-3"; }, true,
                              [](const DesignParameters& p) { EXPECT_EQ(p.nop, -3); }}),
    [](const auto& info) { return std::string(info.param.name); });

// Every check gives the same one text: with an earlier fault (inverted sizes) and a later
// one (cip not numeric) the stage stops at the first and gives exactly that one warning.
TEST(ParameterChecks, NonNumericConcentrationReportedOnlyOnceEarlierChecksPass) {
    // Each fault is first shown to be refused by itself. Otherwise the combined case could pass
    // while one of the two was no fault at all.
    ParameterTexts laterFault;
    laterFault.cip = "abc";
    EXPECT_TRUE(refused(ParameterChecks(laterFault)));

    ParameterTexts earlierFault;
    earlierFault.minfragsize = "71";
    earlierFault.maxfragsize = "70";
    EXPECT_TRUE(refused(ParameterChecks(earlierFault)));

    ParameterTexts both = earlierFault;
    both.cip = "abc";
    const auto result = ParameterChecks(both);
    ASSERT_TRUE(std::holds_alternative<Warning>(result));
    // Compares Warning objects through their own equality, where refused() looks at the text
    // alone.
    EXPECT_EQ(std::get<Warning>(result), Warning{std::string(messages::invalidRange)});
}

} // namespace
} // namespace zelnor
