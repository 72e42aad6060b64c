// Region texts as samtools reads them, and the index queries made of them.

#include "formats/fault.h"
#include "formats/vcf/regions.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace zelnor::formats {
namespace {

bool isContig(const std::string& name) {
    static const std::set<std::string> contigs = {"chr1", "chr2", "HLA-A*01:01:01:01"};
    return contigs.count(name) > 0;
}

TEST(RegionText, EverySpellingGivesItsContigAndStretch) {
    struct Case {
        std::string text;
        RegionTarget target;
    };
    const Case cases[] = {
        {"chr1", {"chr1", 1, wholeContig}},
        {"chr1:200001", {"chr1", 200001, wholeContig}}, // to the contig's end
        {"chr1:150000-", {"chr1", 150000, wholeContig}},
        {"chr1:-500", {"chr1", 1, 500}},
        {"chr1:100-200", {"chr1", 100, 200}},
        {"chr1:1,000-2,000", {"chr1", 1000, 2000}},
        {"chr1:7-7", {"chr1", 7, 7}},
        {"{chr1}:100-200", {"chr1", 100, 200}},
        {"HLA-A*01:01:01:01", {"HLA-A*01:01:01:01", 1, wholeContig}}, // a name with ':'
        {"{HLA-A*01:01:01:01}:5-9", {"HLA-A*01:01:01:01", 5, 9}},
        {"chrUn", {"chrUn", 1, wholeContig}}, // a contig only the VCF may have
        {"chr1:99999999999999999", {"chr1", 99999999999999999, wholeContig}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseRegion(c.text, isContig), c.target);
    }
}

TEST(RegionText, TextsThatAreNoRegionAre64) {
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {"chr1:20-10", "not a region"},
        {"chr1:-", "not a region"},
        {"chr1:0-10", "not a region"},
        {"chr1:0", "not a region"},
        {"chr1:x-10", "not a region"},
        {"chr1:10-2x", "not a region"},
        {"chr1:1234567890123456789", "not a region"}, // more digits than a position holds
        {":100-200", "not a region"},
        {"", "not a region"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            parseRegion(c.text, isContig);
            ADD_FAILURE() << "accepted";
        } catch (const Fault& error) {
            EXPECT_EQ(error.kind(), FaultKind::BadValue);
            EXPECT_NE(std::string(error.what()).find("--region " + c.text + ": " + c.message),
                      std::string::npos)
                << error.what();
        }
    }
}

TEST(RegionQueries, FlankedTargetsThatTouchShareOneQueryInContigOrder) {
    const auto at = [](int rank, int tid, std::string chrom, std::size_t first, std::size_t last) {
        return IndexedTarget{rank, tid, {std::move(chrom), first, last}};
    };
    // Given out of order: chr2 (rank 1) before chr1 (rank 0), and on chr1 a target that
    // overlaps another, one whose flanks touch them and one far away.
    const std::vector<QueryGroup> groups = groupTargets(
        {at(1, 0, "chr2", 50, 60), at(0, 1, "chr1", 900, 1400), at(0, 1, "chr1", 1, 1000),
         at(0, 1, "chr1", 1421, 1500), at(0, 1, "chr1", 5000, wholeContig)},
        10);
    const std::vector<QueryGroup> expected = {
        {1, "chr1", 1, 1510, {{1, 1400}, {1421, 1500}}},
        {1, "chr1", 4990, wholeContig + 10, {{5000, wholeContig}}},
        {0, "chr2", 40, 70, {{50, 60}}},
    };
    EXPECT_EQ(groups, expected);
    EXPECT_TRUE(groupTargets({}, 10).empty());
}

} // namespace
} // namespace zelnor::formats
