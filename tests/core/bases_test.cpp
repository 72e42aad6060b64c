// The base rules every stage shares, over every byte: case changes only ASCII letters,
// the complements agree on a, c, g, t and differ only in what they give for the rest.
#include "design/core/bases.h"

#include <gtest/gtest.h>
#include <string>

namespace zelnor {
namespace {

TEST(Bases, CaseTouchesOnlyAsciiLetters) {
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const bool upper = byte >= 'A' && byte <= 'Z';
        const bool lower = byte >= 'a' && byte <= 'z';
        EXPECT_EQ(lowerBase(c), upper ? static_cast<char>(byte + 32) : c) << byte;
        EXPECT_EQ(upperBase(c), lower ? static_cast<char>(byte - 32) : c) << byte;
    }
    EXPECT_EQ(lowerCase("AcGt\xC3\x89-N"), "acgt\xC3\x89-n");
    EXPECT_EQ(upperCase("acgT\xC3\xA9"), "ACGT\xC3\xA9");
}

TEST(Bases, ComplementsAgreeOnBasesAndDifferOnlyElsewhere) {
    const std::string bases = "acgtACGT";
    const std::string partners = "tgcatgca";
    for (int byte = 0; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        const auto at = bases.find(c);
        if (c != '\0' && at != std::string::npos) {
            EXPECT_EQ(complementBase(c), partners[at]) << byte;
            EXPECT_EQ(complementOrN(c), partners[at]) << byte;
            EXPECT_EQ(complementOrSame(c), at < 4 ? partners[at] : c) << byte; // lower case only
        } else {
            EXPECT_EQ(complementBase(c), '\0') << byte;
            EXPECT_EQ(complementOrN(c), 'n') << byte;
            EXPECT_EQ(complementOrSame(c), c) << byte;
        }
    }
    EXPECT_EQ(reverseComplement("aacgx"), "xcgtt");
    EXPECT_EQ(reverseComplementOrN("AAcgX"), "ncgtt");
}

TEST(Bases, GcCountsLowerCaseGAndC) {
    EXPECT_EQ(countGc("gcGCatn"), 2);
    EXPECT_EQ(countGc(""), 0);
}

} // namespace
} // namespace zelnor
