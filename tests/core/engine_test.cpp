// The front ends' header: one request checked once for a whole run, one scratch per
// thread reused from record to record.
#include "design/pipeline/pipeline_testing.h"
#include "design/zelnor.h"
#include "tests/common/random_inputs.h"

#include <gtest/gtest.h>
#include <memory>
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

// A scratch keeps a record's outer primer tables for the next run only when that run
// builds the same ones. Each case changes one thing the outer primers or their Tm depend
// on (and so the run's sets), or one they do not; every run in the shared scratch must
// give what a run of its own gives, in either order.
TEST(DesignScratch, KeepsTheOuterPrimersOnlyForRunsThatBuildTheSame) {
    test::Random random(7);
    const std::string left = test::randomSource(random, 420, 0);
    const std::string right = test::randomSource(random, 0, 320);
    const std::string source = left.substr(0, left.size() - 1) + "R" + right.substr(1);
    // The same flanks (the left one is the 400 letters next to the SNP), the SNP at another
    // letter position and with a code of another mismatch rule.
    const std::string shifted = "acgt" + source;
    const std::string otherCode = left.substr(0, left.size() - 1) + "S" + right.substr(1);

    const auto request = [](std::string ParameterTexts::*box, const char* text,
                            DesignOptions options = {}) {
        ParameterTexts texts;
        if (box != nullptr) {
            texts.*box = text;
        }
        return checkRequest(texts, options);
    };
    DesignOptions matched;
    matched.outerPrimers = OuterPrimerDesign::Matched;
    DesignOptions magnesium;
    magnesium.divalentMilliMolar = 1.5;
    DesignOptions nucleotides = magnesium;
    nucleotides.dntpMilliMolar = 0.8;
    // The best set's forward outer primer: its first letter and its 3' end (found below).
    DesignOptions avoiding;
    DesignOptions masking;
    DesignOptions bothWays;
    bothWays.bothOrientations = true;

    const DesignRequest plain = request(nullptr, "");
    const Design base = runDesign(source, plain.texts());
    ASSERT_EQ(base.status, DesignStatus::Designed);
    const DesignedPrimer& outer =
        base.sets.front().primers[static_cast<std::size_t>(PrimerRole::OuterForward)];
    avoiding.avoidPositions = {outer.start};
    masking.endMaskPositions = {outer.end};

    struct Case {
        const char* what;
        std::string source;
        DesignRequest request;
        bool changesOuter;
    };
    const std::vector<Case> cases = {
        {"minfragsize", source, request(&ParameterTexts::minfragsize, "150"), true},
        {"maxfragsize", source, request(&ParameterTexts::maxfragsize, "250"), true},
        {"minpl", source, request(&ParameterTexts::minpl, "20"), true},
        {"maxpl", source, request(&ParameterTexts::maxpl, "30"), true},
        {"cop", source, request(&ParameterTexts::cop, "50"), true},
        {"cmc", source, request(&ParameterTexts::cmc, "80"), true},
        {"matched outer primers", source, request(nullptr, "", matched), true},
        {"Mg2+", source, request(nullptr, "", magnesium), true},
        {"dNTP", source, request(nullptr, "", nucleotides), true},
        {"a known variant", source, request(nullptr, "", avoiding), true},
        // After the one before it: the same variant's letter is another base here.
        {"another SNP position", shifted, request(nullptr, "", avoiding), true},
        {"a masked end", source, request(nullptr, "", masking), true},
        {"another code", otherCode, plain, true},
        {"mintm", source, request(&ParameterTexts::mintm, "52"), false},
        {"dtm", source, request(&ParameterTexts::dtm, "1.5"), false},
        {"maxfracratio", source, request(&ParameterTexts::maxfracratio, "2"), false},
        {"both orientations", source, request(nullptr, "", bothWays), false},
    };
    std::vector<Design> own;
    for (const Case& c : cases) {
        own.push_back(runDesign(c.source, c.request, *std::make_unique<DesignScratch>()));
        if (c.changesOuter) {
            // The case is worth its place only if stale tables would show.
            EXPECT_TRUE(own.back().sets != base.sets) << c.what;
        }
    }
    // Each case after the plain run, then each after the one before it.
    DesignScratch scratch;
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_TRUE(runDesign(source, plain, scratch) == base) << cases[k].what;
        EXPECT_TRUE(runDesign(cases[k].source, cases[k].request, scratch) == own[k])
            << cases[k].what;
    }
    for (std::size_t k = 0; k < cases.size(); ++k) {
        EXPECT_TRUE(runDesign(cases[k].source, cases[k].request, scratch) == own[k])
            << cases[k].what;
    }
}

// The structure check's template duplex models are kept in the scratch for the conditions
// they were made at: runs under other concentrations, more of them than the scratch keeps,
// each get the template Tms of a run of their own.
TEST(DesignScratch, KeepsTheTemplateModelsOfEachCondition) {
    test::Random random(31);
    DesignOptions checked;
    checked.checkStructure = true;
    std::string source = test::randomSource(random, 300, 300);
    while (runDesign(source, checkRequest({}, checked).texts()).status != DesignStatus::Designed) {
        source = test::randomSource(random, 300, 300);
    }
    DesignOptions magnesium = checked;
    magnesium.divalentMilliMolar = 0.1;
    std::vector<DesignRequest> requests;
    for (const char* cip : {"200", "210", "220", "230", "240", "250", "260", "270", "280"}) {
        ParameterTexts texts;
        texts.cip = cip;
        requests.push_back(checkRequest(texts, checked));
    }
    requests.push_back(checkRequest({}, magnesium));
    std::vector<Design> own;
    for (const DesignRequest& request : requests) {
        DesignScratch alone;
        own.push_back(runDesign(source, request, alone));
        ASSERT_EQ(own.back().status, DesignStatus::Designed) << "request " << own.size() - 1;
    }
    // The first request's template Tms differ from the second's, so a model kept for the
    // wrong concentration would show.
    const auto innerTemplateTm = [](const Design& design) {
        return design.sets.front()
            .primers[static_cast<std::size_t>(PrimerRole::InnerForward)]
            .templateTm;
    };
    ASSERT_TRUE(innerTemplateTm(own[0]).has_value());
    EXPECT_NE(innerTemplateTm(own[0]), innerTemplateTm(own[1]));
    DesignScratch scratch;
    for (int round = 0; round < 2; ++round) {
        for (std::size_t k = 0; k < requests.size(); ++k) {
            EXPECT_TRUE(runDesign(source, requests[k], scratch) == own[k])
                << "request " << k << ", round " << round;
        }
    }
}

} // namespace
} // namespace zelnor
