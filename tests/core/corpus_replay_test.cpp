// Replays every committed pipeline fuzz input, regression cases included, through the
// same checks as the fuzz target, so a finding stays fixed in every build of the suite.

#include "fuzz/pipeline_check.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

namespace zelnor {
namespace {

// The seeds and findings in fuzz/corpus/pipeline, and in fuzz/slow/pipeline the inputs
// kept out of the seed corpus because they would slow the fuzzer down.
TEST(FuzzCorpusReplay, EveryPipelineInputEndsInADefinedOutcome) {
    int replayed = 0;
    for (const char* place : {"corpus/pipeline", "slow/pipeline"}) {
        const std::filesystem::path folder = std::filesystem::path(ZELNOR_FUZZ_DIR) / place;
        ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
        for (const auto& entry : std::filesystem::directory_iterator(folder)) {
            std::ifstream file(entry.path(), std::ios::binary);
            ASSERT_TRUE(file) << entry.path();
            const std::string bytes((std::istreambuf_iterator<char>(file)),
                                    std::istreambuf_iterator<char>());
            EXPECT_EQ(fuzzcheck::checkInput(bytes), "") << entry.path();
            ++replayed;
        }
    }
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace zelnor
