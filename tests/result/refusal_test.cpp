// Refusals as data: the kind, and the detail that says what exactly was refused.

#include "design/core/messages.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/report/refusal_text.h"

#include <gtest/gtest.h>
#include <string>

namespace zelnor {
namespace {

// Long enough for the default settings and free of codes, so a case built from it is refused only
// for the fault it adds.
const std::string flank(100, 'a');

struct RefusalCase {
    const char* what;
    // A std::string rather than a C string, because one case holds a zero byte that would
    // otherwise end the text early.
    std::string source;
    ParameterTexts texts;
    RefusalKind kind;
    std::string detail;
};

// The member pointer picks the single box to overwrite; the others keep their defaults, which some
// expected details quote, such as the 400 of maxfragsize.
ParameterTexts with(std::string ParameterTexts::*box, std::string text) {
    ParameterTexts texts;
    texts.*box = std::move(text);
    return texts;
}

TEST(Refusal, KindAndDetailOfEveryCheck) {
    // Positions are counted in two ways. A faulty character is placed in the raw text, so in
    // "ac\ngtx" the line break counts and 'x' is at 6. Codes are placed among the letters, so in
    // "aa r 12 ccy gg k" they are at 3, 6 and 9. Two codes outrank a later fault, and codes beyond
    // the fault are not listed: "rcy#k" names only 1 and 3. At most ten positions are written out,
    // then "and more".
    const RefusalCase cases[] = {
        {"a non-DNA letter",
         "ac\ngtx" + flank,
         {},
         RefusalKind::InvalidSequence,
         "character 'x' at position 6 is not a base, a two-base IUPAC code or a skipped "
         "character"},
        {"a control character",
         std::string("acg\0t", 5),
         {},
         RefusalKind::InvalidSequence,
         "character 0x00 at position 4 is not a base, a two-base IUPAC code or a skipped "
         "character"},
        {"no code",
         flank,
         {},
         RefusalKind::NoSnp,
         "no two-base IUPAC code (M, R, W, S, Y, K) marks the SNP"},
        {"three codes",
         "aa r 12 ccy gg k",
         {},
         RefusalKind::MoreThanOneSnp,
         "IUPAC codes at positions 3, 6 and 9: one SNP per sequence"},
        {"two codes, then a fault",
         "rcy#k",
         {},
         RefusalKind::MoreThanOneSnp,
         "IUPAC codes at positions 1 and 3: one SNP per sequence"},
        {"as many codes as are listed",
         "rararararararararar",
         {},
         RefusalKind::MoreThanOneSnp,
         "IUPAC codes at positions 1, 3, 5, 7, 9, 11, 13, 15, 17 and 19: one SNP per sequence"},
        {"one code more than are listed, then a fault",
         "rararararararararararx",
         {},
         RefusalKind::MoreThanOneSnp,
         "IUPAC codes at positions 1, 3, 5, 7, 9, 11, 13, 15, 17, 19 and more: one SNP per "
         "sequence"},
        {"a box that is not a number", flank + "R" + flank, with(&ParameterTexts::cop, "2OO"),
         RefusalKind::InvalidRange, "cop '2OO' is not a number; allowed 1 to 32767 nM"},
        {"an inverted pair", flank + "R" + flank, with(&ParameterTexts::minfragsize, "500"),
         RefusalKind::InvalidRange,
         "maxfragsize '400' is below minfragsize (500); allowed 1 to 32767 bases"},
        {"a ratio that is not a number", flank + "R" + flank, with(&ParameterTexts::dtm, ""),
         RefusalKind::InvalidRange,
         "dtm '' is not a number; any number of the double range is allowed"},
        {"too many results", flank + "R" + flank, with(&ParameterTexts::nop, "100"),
         RefusalKind::InvalidRange, "nop '100' is above 99; allowed -32768 to 99"},
        {"a short left flank",
         std::string(50, 'c') + "R" + flank,
         {},
         RefusalKind::FlanksTooShort,
         "the left flank has 50 bases, at least 70 are needed"},
        {"a short right flank", flank + "R" + std::string(20, 'g'),
         with(&ParameterTexts::minfragsize, "10"), RefusalKind::FlanksTooShort,
         "the right flank has 20 bases, at least 22 are needed"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.what);
        const Design design = runDesign(c.source, c.texts);
        // Stops the whole test at the first case that is not refused, since kind and detail mean
        // nothing for it; the trace names the case.
        ASSERT_EQ(design.status, DesignStatus::Refused);
        EXPECT_EQ(design.refusal, c.kind);
        EXPECT_EQ(refusalDetailText(design.refusal, design.detail), c.detail);
        EXPECT_TRUE(design.sets.empty());
        // The fixed text the window shows is looked up from the kind.
        EXPECT_EQ(reportOrWarning(design),
                  (ReportOrWarning{ReportOrWarning::Kind::Warning,
                                   std::string(messages::warningText(c.kind))}));
    }
}

// These strings go into data outputs, so changing a spelling changes what readers of that data
// see. None gives an empty name.
TEST(Refusal, KindNamesForDataOutputs) {
    EXPECT_EQ(refusalKindName(RefusalKind::InvalidSequence), "invalid_sequence");
    EXPECT_EQ(refusalKindName(RefusalKind::FlanksTooShort), "flanks_too_short");
    EXPECT_EQ(refusalKindName(RefusalKind::None), "");
}

} // namespace
} // namespace zelnor
