// The front ends' header: one request checked once for a whole run, one scratch per
// thread reused from record to record.
#include "design/pipeline/pipeline_testing.h"
#include "design/zelnor.h"
#include "tests/common/random_inputs.h"

#include <gtest/gtest.h>
#include <string>
#include <utility>
#include <vector>

namespace zelnor {
namespace {

ParameterTexts with(std::string ParameterTexts::*box, std::string text) {
    ParameterTexts texts;
    texts.*box = std::move(text);
    return texts;
}

TEST(DesignRequest, CarriesTheCheckTheFlankLengthAndTheConditions) {
    DesignOptions options;
    options.divalentMilliMolar = 1.5;
    options.dntpMilliMolar = 0.2;
    const DesignRequest accepted = checkRequest(with(&ParameterTexts::maxfragsize, "350"), options);
    ASSERT_NE(accepted.parameters(), nullptr);
    EXPECT_EQ(accepted.refusal(), nullptr);
    EXPECT_EQ(accepted.flankBases(), 350);
    EXPECT_EQ(accepted.conditions(), (RunConditions{50.0, 200.0, 200.0, 1.5, 0.2}));

    // Refused texts: no flank is read for them, and the concentrations are not printed.
    const DesignRequest refused = checkRequest(with(&ParameterTexts::cip, "x"), options);
    EXPECT_EQ(refused.parameters(), nullptr);
    ASSERT_NE(refused.refusal(), nullptr);
    EXPECT_EQ(refused.refusal()->detail.box, "cip");
    EXPECT_EQ(refused.flankBases(), 0);
    EXPECT_EQ(refused.conditions(), (RunConditions{{}, {}, {}, 1.5, 0.2}));

    // Other options or a record's own variants keep the check and the texts.
    const DesignRequest avoiding = refused.withAvoidPositions({3, 5});
    ASSERT_NE(avoiding.refusal(), nullptr);
    EXPECT_EQ(avoiding.texts().cip, "x");
    EXPECT_EQ(avoiding.options().avoidPositions, (std::vector<std::size_t>{3, 5}));
    EXPECT_EQ(avoiding.options().divalentMilliMolar, 1.5);
}

// The parameters are checked before the sequence is seen, but their warning keeps its
// place in the run: after the sequence's, before the flanks'.
TEST(DesignRequest, ItsWarningComesAfterTheSequenceAndBeforeTheFlanks) {
    const std::string flank(100, 'a');
    const DesignRequest refused = checkRequest(with(&ParameterTexts::nop, "100"));
    DesignScratch scratch;
    EXPECT_EQ(runDesign("acgx" + flank, refused, scratch).refusal, RefusalKind::InvalidSequence);
    EXPECT_EQ(runDesign(flank, refused, scratch).refusal, RefusalKind::NoSnp);
    EXPECT_EQ(runDesign("acgtR" + flank, refused, scratch).refusal, RefusalKind::InvalidRange);
    EXPECT_EQ(runDesign(flank + "R" + flank, refused, scratch).refusal, RefusalKind::InvalidRange);
    const DesignRequest accepted = checkRequest({});
    EXPECT_EQ(runDesign("acgtR" + flank, accepted, scratch).refusal, RefusalKind::FlanksTooShort);
}

// One request and one scratch for a batch give each record what a run of its own gives,
// also when the scratch has been moved from.
TEST(DesignScratch, ReusedAndMovedFromGivesTheRunsOfTheirOwn) {
    test::Random random(23);
    const DesignRequest request = checkRequest(with(&ParameterTexts::dtm, "4"));
    DesignScratch scratch;
    for (int record = 0; record < 30; ++record) {
        const std::string source = test::randomSource(random, test::uniformInt(random, 50, 400),
                                                      test::uniformInt(random, 50, 400));
        EXPECT_EQ(runDesign(source, request, scratch), runDesign(source, request.texts()))
            << source;
        if (record == 10) {
            DesignScratch taken = std::move(scratch);
            EXPECT_EQ(runDesign(source, request, taken), runDesign(source, request.texts()));
        }
    }
}

} // namespace
} // namespace zelnor
