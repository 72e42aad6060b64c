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

TEST(FuzzCorpusReplay, EveryPipelineInputEndsInADefinedOutcome) {
    const std::filesystem::path folder = std::filesystem::path(ZELNOR_FUZZ_CORPUS_DIR) / "pipeline";
    ASSERT_TRUE(std::filesystem::is_directory(folder)) << folder;
    int replayed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream file(entry.path(), std::ios::binary);
        ASSERT_TRUE(file) << entry.path();
        const std::string bytes((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
        EXPECT_EQ(fuzzcheck::checkInput(bytes), "") << entry.path().filename();
        ++replayed;
    }
    EXPECT_GT(replayed, 0);
}

} // namespace
} // namespace zelnor
