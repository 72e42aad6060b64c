// Product tables held as pairs: the same products as the entry tables, with the same
// indices, and a set search on them that returns the exhaustive search's list.
#include "design/pipeline/pipeline_testing.h"
#include "design/report/results_report.h"
#include "design/select/primer_set_search.h"
#include "design/select/product_pairs.h"
#include "design/select/tm_matching.h"
#include "tests/common/random_inputs.h"
#include "tests/oracle/exhaustive_search.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace zelnor {
namespace {

struct PairsCase {
    const char* name;
    int flank; // random bases each side
    ParameterTexts texts;
    std::optional<double> productMonovalent; // mM, as a buffer with Mg2+ gives
};

// Wide windows (every pair of primers a product, the list full at once), the two windows
// that leave few sets (the search then builds its size index), a salt term other than
// cmc's, and a ratio window no pair of sizes passes (both tables empty).
std::vector<PairsCase> pairsCases() {
    // Fields not named here keep the defaults of ParameterTexts, the ratio window among them.
    const ParameterTexts wide{.minfragsize = "20",
                              .maxfragsize = "1000",
                              .minantemp = "0",
                              .maxantmep = "100",
                              .mintm = "0",
                              .maxtm = "100",
                              .minpl = "20",
                              .maxpl = "30",
                              .dtm = "100"};
    // Leaves dtm and the ratio window as the case gave them. Copying those from the wide texts as
    // well would undo the narrow limits that the case is there to test.
    const auto widened = [&](ParameterTexts texts) {
        texts.minfragsize = wide.minfragsize;
        texts.maxfragsize = wide.maxfragsize;
        texts.minantemp = wide.minantemp;
        texts.maxantmep = wide.maxantmep;
        texts.mintm = wide.mintm;
        texts.maxtm = wide.maxtm;
        texts.minpl = wide.minpl;
        texts.maxpl = wide.maxpl;
        return texts;
    };
    // In the last case a ratio strictly between 1 and 1.0001 needs sizes above 10000, while 200
    // bases each side allow a few hundred at most: even 400 / 399 is about 1.0025.
    return {
        {"wide windows", 110, wide, std::nullopt},
        {"narrow ratio window", 250,
         widened(ParameterTexts{.minfracratio = "2.9", .maxfracratio = "3", .dtm = "100"}),
         std::nullopt},
        {"outer Tm nearly equal", 110, widened(ParameterTexts{.dtm = "0.1"}), std::nullopt},
        {"product salt from Mg2+", 200, ParameterTexts{.dtm = "1"}, 83.25},
        {"no size has a partner", 200,
         ParameterTexts{.minfracratio = "1", .maxfracratio = "1.0001"}, std::nullopt},
    };
}

// Takes the entry table as the reference and checks the pairs against it index by index. A failed
// ASSERT here leaves only this function; the calling test goes on with its next check.
void expectSameProducts(const std::vector<AlleleProduct>& entries, const ProductPairs& pairs,
                        const std::string& where) {
    ASSERT_EQ(productCount(entries, pairs), entries.size()) << where;
    // An empty table is not marked as held, which is why the range check at the end runs only for
    // held pairs.
    ASSERT_EQ(pairs.held, !entries.empty()) << where;
    for (std::size_t k = 0; k < entries.size(); ++k) {
        // The empty entry list makes sure that the product is formed from the pairs. The
        // temperatures are compared exactly, because a difference in the last digit could reorder
        // sets that tie.
        const AlleleProduct formed = productAt({}, pairs, k);
        const AlleleProduct& entry = entries[k];
        ASSERT_TRUE(formed.innerSlot == entry.innerSlot && formed.outerSlot == entry.outerSlot &&
                    formed.size == entry.size && formed.productTm == entry.productTm &&
                    formed.annealingTemp == entry.annealingTemp)
            << where << ", product " << k;
        // Going from index to key and back must return the same index, as sets name their products
        // by index.
        ASSERT_EQ(pairIndex(pairs, pairKey(pairs, k)), static_cast<int>(k)) << where;
    }
    if (pairs.held) {
        // entries.size() is the first index past the end.
        EXPECT_THROW(productAt({}, pairs, entries.size()), std::out_of_range) << where;
    }
}

TEST(ProductPairsTest, PairsHoldTheEntriesAndTheSearchReturnsTheExhaustiveList) {
    int listed = 0;
    for (const PairsCase& each : pairsCases()) {
        for (std::uint32_t seed = 1; seed <= 3; ++seed) {
            const std::string where = std::string(each.name) + ", seed " + std::to_string(seed);
            test::Random random(seed);
            const std::string source = test::randomSource(random, each.flank, each.flank);
            auto prepared = prepareDesign(source, each.texts);
            // Stops with the name of the case and seed; std::get on the other alternative would
            // throw instead.
            ASSERT_TRUE(std::holds_alternative<PreparedDesign>(prepared)) << where;
            PreparedDesign& design = std::get<PreparedDesign>(prepared);
            // Both copies start from one prepared design, so the storage form asked of TmMatching
            // is the only thing that differs between them. It is named outright because tables
            // this size would not show the pair form otherwise.
            DesignWorkspace entries = design.workspace;
            DesignWorkspace pairs = design.workspace;
            TmMatching(entries, design.parameters, design.flanks, ProductTables::SetCandidates,
                       each.productMonovalent, ProductStorage::Entries);
            TmMatching(pairs, design.parameters, design.flanks, ProductTables::SetCandidates,
                       each.productMonovalent, ProductStorage::Pairs);
            // The pairs have to replace the entries, not stand beside them.
            EXPECT_TRUE(pairs.innerReverseProducts.empty() && pairs.innerForwardProducts.empty());
            expectSameProducts(entries.innerReverseProducts, pairs.innerReversePairs,
                               where + ", reverse");
            expectSameProducts(entries.innerForwardProducts, pairs.innerForwardPairs,
                               where + ", forward");

            // The reference runs on the entries and the production search on the pairs, so one
            // comparison covers both the search and the storage form.
            exhaustivePrimerSetSearch(entries, design.parameters);
            PrimerSetSearch(pairs, design.parameters);
            ASSERT_EQ(pairs.resultList.size(), entries.resultList.size()) << where;
            for (std::size_t k = 0; k < entries.resultList.size(); ++k) {
                const PrimerSet& got = pairs.resultList[k];
                const PrimerSet& want = entries.resultList[k];
                // Comparing plain indices is meaningful only because the checks above showed that
                // an index names the same product in both forms.
                ASSERT_TRUE(got.reverseProduct == want.reverseProduct &&
                            got.forwardProduct == want.forwardProduct &&
                            got.taDifference == want.taDifference)
                    << where << ", set " << k;
            }
            EXPECT_EQ(ResultsReport(pairs, design.parameters),
                      ResultsReport(entries, design.parameters))
                << where;
            listed += entries.resultList.empty() ? 0 : 1;
        }
    }
    EXPECT_EQ(listed, 12); // every case but the one without a partner size finds sets
}

// An acceptance that turns sets and products down by their indices alone, and notes the
// largest index it was asked about.
class IndexAcceptance : public SetAcceptance {
public:
    // The answer depends on nothing but the two indices, so a search that passed anything else
    // would end up with other sets. For example (2, 1) gives 2 + 3 = 5 and is turned down, while
    // (1, 1) gives 4 and is accepted.
    bool accepts(int reverseProduct, int forwardProduct) override {
        note(reverseProduct, forwardProduct);
        return (reverseProduct + 3 * forwardProduct) % 5 != 0;
    }
    // Turns down reverse products 3, 10, 17 and so on. The 0 noted for the other direction can
    // lift its maximum from -1 to 0 but never hides a larger index.
    bool usesReverse(int reverseProduct) override {
        note(reverseProduct, 0);
        return reverseProduct % 7 != 3;
    }
    // Turns down forward products 1, 5, 9 and so on.
    bool usesForward(int forwardProduct) override {
        note(0, forwardProduct);
        return forwardProduct % 4 != 1;
    }
    // Starts below the first valid index, so -1 at the end means that no question was asked.
    int largestReverse = -1;
    int largestForward = -1;

private:
    void note(int reverseProduct, int forwardProduct) {
        largestReverse = std::max(largestReverse, reverseProduct);
        largestForward = std::max(largestForward, forwardProduct);
    }
};

// A caller's acceptance is asked by product index whichever form the tables take, so the
// search turns down the same sets and returns the same list.
TEST(ProductPairsTest, AnAcceptanceSeesProductIndicesInEitherForm) {
    const ParameterTexts wide{.minfragsize = "20",
                              .maxfragsize = "1000",
                              .minantemp = "0",
                              .maxantmep = "100",
                              .mintm = "0",
                              .maxtm = "100",
                              .minpl = "20",
                              .maxpl = "30",
                              .dtm = "100",
                              .nop = "99"};
    test::Random random(11);
    const std::string source = test::randomSource(random, 150, 150);
    auto prepared = prepareDesign(source, wide);
    ASSERT_TRUE(std::holds_alternative<PreparedDesign>(prepared));
    PreparedDesign& design = std::get<PreparedDesign>(prepared);
    DesignWorkspace entries = design.workspace;
    DesignWorkspace pairs = design.workspace;
    TmMatching(entries, design.parameters, design.flanks, ProductTables::SetCandidates,
               std::nullopt, ProductStorage::Entries);
    TmMatching(pairs, design.parameters, design.flanks, ProductTables::SetCandidates, std::nullopt,
               ProductStorage::Pairs);
    // One object for each search, since the largest indices build up over a run and would mix if
    // shared.
    IndexAcceptance onEntries;
    IndexAcceptance onPairs;
    PrimerSetSearch(entries, design.parameters, onEntries);
    PrimerSetSearch(pairs, design.parameters, onPairs);
    // A full list shows that enough sets survive the acceptance for the comparison to carry
    // weight.
    ASSERT_EQ(entries.resultList.size(), 99U);
    ASSERT_EQ(pairs.resultList.size(), entries.resultList.size());
    for (std::size_t k = 0; k < entries.resultList.size(); ++k) {
        EXPECT_TRUE(pairs.resultList[k].reverseProduct == entries.resultList[k].reverseProduct &&
                    pairs.resultList[k].forwardProduct == entries.resultList[k].forwardProduct)
            << "set " << k;
    }
    // Equal maxima show that the questions reached equally far into the tables in both forms.
    EXPECT_EQ(onPairs.largestReverse, onEntries.largestReverse);
    EXPECT_EQ(onPairs.largestForward, onEntries.largestForward);
    // The largest valid index is one less than the product count.
    EXPECT_LT(onPairs.largestReverse, static_cast<int>(reverseProductCount(pairs)));
    EXPECT_LT(onPairs.largestForward, static_cast<int>(forwardProductCount(pairs)));
}

// Beyond pairStorageThreshold products a design run holds its tables as pairs by itself,
// and reports what the entry tables give.
TEST(ProductPairsTest, ARunWithMillionsOfProductsHoldsThemAsPairs) {
    // Primer lengths of 20 to 40 give 21 choices for each primer of a product, which multiply with
    // the positions along 3000 bases a side. The wide temperature and size limits keep most of
    // those products in the tables.
    const ParameterTexts texts{.minfragsize = "70",
                               .maxfragsize = "6000",
                               .minantemp = "0",
                               .maxantmep = "100",
                               .mintm = "0",
                               .maxtm = "100",
                               .minpl = "20",
                               .maxpl = "40",
                               .dtm = "100"};
    test::Random random(7);
    const std::string source = test::randomSource(random, 3000, 3000);
    auto prepared = prepareDesign(source, texts);
    ASSERT_TRUE(std::holds_alternative<PreparedDesign>(prepared));
    PreparedDesign& design = std::get<PreparedDesign>(prepared);
    // No storage form was requested, so this is the choice the run made by itself, and it has to
    // hold for both directions.
    ASSERT_TRUE(design.workspace.innerReversePairs.held && design.workspace.innerForwardPairs.held);
    EXPECT_GT(reverseProductCount(design.workspace), pairStorageThreshold);

    DesignWorkspace entries = design.workspace;
    // Rebuilds the tables as entries from the same primers, which gives the expected report
    // without relying on the pair form.
    TmMatching(entries, design.parameters, design.flanks, ProductTables::SetCandidates,
               std::nullopt, ProductStorage::Entries);
    ASSERT_EQ(entries.innerReverseProducts.size(), reverseProductCount(design.workspace));
    ASSERT_EQ(entries.innerForwardProducts.size(), forwardProductCount(design.workspace));
    PrimerSetSearch(entries, design.parameters);
    const std::string expected = ResultsReport(entries, design.parameters);
    // Two empty reports would agree without proving anything.
    ASSERT_FALSE(expected.empty());
    // Starts again from the source and the texts, so the whole run is compared and not just the
    // workspace prepared above.
    EXPECT_EQ(designPrimers(source, texts).text, expected);
}

} // namespace
} // namespace zelnor
