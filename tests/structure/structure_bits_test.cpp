// The structure functions give, to the last bit, the answers kept in
// tests/data/structure_bits.tsv (written by build/test-bin/make_structure_bits with the
// alignments as they were before the work on their speed): pair dimers both ways, the
// dimers of one ordered pair, hairpins and end hairpins (also from one fold), template
// duplexes, in three buffers. The checker of a set, which caches, gives what the model gives.
#include "design/structure/primer_set_structure.h"
#include "tests/structure/structure_bits.h"

#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace zelnor {
namespace {

std::vector<test::BitsRow> keptRows() {
    std::ifstream in(std::string(ZELNOR_TEST_DATA_DIR) + "/structure_bits.tsv");
    std::vector<test::BitsRow> rows;
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, test::bitsHeader);
    while (std::getline(in, line)) {
        rows.push_back(test::parseBitsLine(line));
    }
    return rows;
}

bool sameBits(const Structure& x, const Structure& y) {
    return x.found == y.found && std::memcmp(&x.dg, &y.dg, sizeof x.dg) == 0 &&
           std::memcmp(&x.tm, &y.tm, sizeof x.tm) == 0;
}

TEST(StructureBits, EveryAnswerIsTheKeptOneToTheLastBit) {
    const std::vector<test::BitsRow> rows = keptRows();
    ASSERT_GT(rows.size(), 8000u) << "tests/data/structure_bits.tsv is missing or cut short";
    std::vector<StructureModel> models;
    for (const StructureConditions& conditions : test::bitsBuffers()) {
        models.emplace_back(conditions);
    }
    int differing = 0;
    for (const test::BitsRow& row : rows) {
        ASSERT_LT(static_cast<std::size_t>(row.buffer), models.size());
        const std::string answer =
            test::bitsAnswer(models[static_cast<std::size_t>(row.buffer)], row);
        if (answer != row.answer && ++differing <= 20) {
            ADD_FAILURE() << "buffer " << row.buffer << " " << row.kind << " " << row.a << " "
                          << row.b << "\n  kept: " << row.answer << "\n  now:  " << answer;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST(StructureBits, OneFoldAndTheCheckerGiveWhatTheModelGives) {
    const std::vector<StructureConditions> buffers = test::bitsBuffers();
    for (std::size_t k = 0; k < buffers.size(); ++k) {
        const StructureModel model(buffers[k]);
        StructureChecker checker(buffers[k]);
        for (const test::BitsRow& row : keptRows()) {
            if (row.buffer != static_cast<int>(k) || row.kind != "fold") {
                continue;
            }
            SCOPED_TRACE(row.a);
            const StructureModel::Folds folds = model.folds(row.a);
            const Structure hairpin = model.hairpin(row.a);
            const Structure end = model.endHairpin(row.a);
            EXPECT_TRUE(sameBits(folds.hairpin, hairpin));
            EXPECT_TRUE(sameBits(folds.endHairpin, end));
            EXPECT_TRUE(sameBits(checker.hairpinOf(row.a), hairpin));
            EXPECT_TRUE(sameBits(checker.endHairpinOf(row.a), end));
            const DimerPair self = model.dimerBothModes(row.a, row.a);
            const StructureChecker::Dimers cached = checker.dimersOf(row.a, row.a);
            EXPECT_TRUE(sameBits(cached.any, self.any));
            EXPECT_TRUE(sameBits(cached.end, self.endOfFirst));
        }
    }
}

} // namespace
} // namespace zelnor
