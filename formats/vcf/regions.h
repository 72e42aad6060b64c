// --region texts as samtools reads them, and the index queries that read them: pure
// functions, no file is touched.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelnor::formats {

// One region: the contig and its stretch, 1-based inclusive.
struct RegionTarget {
    std::string chrom;
    std::size_t first = 0;
    std::size_t last = 0;

    bool operator==(const RegionTarget&) const = default;
};

// The end of a region that runs to the end of its contig: past any contig htslib holds.
inline constexpr std::size_t wholeContig = std::size_t{1} << 60;

// A region text as samtools reads it: CHROM (the whole contig), CHROM:START and
// CHROM:START- (to the contig's end), CHROM:-END (from its start), CHROM:START-END;
// thousands may be separated by commas; {name} quotes a name that holds ':'. A text that
// is itself a contig's name (`isContig`) is that whole contig. The end is not held to the
// contig's length, so a region that runs to the end also holds records placed beyond it.
// Throws Fault (BadValue) for a text that is not a region or ends before it starts.
RegionTarget parseRegion(const std::string& text,
                         const std::function<bool(const std::string&)>& isContig);

// A region placed in the VCF's index: `tid` the index's number of its contig, `rank` the
// order in which its contig comes out (the header's).
struct IndexedTarget {
    int rank = 0;
    int tid = 0;
    RegionTarget target;
};

// One index query: the targets of a contig with the flank bases around them, so that the
// records near a target's SNPs are read too.
struct QueryGroup {
    int tid = 0;           // the index's id of the contig (tabix and BCF number them apart)
    std::string chrom;     // its name, for messages
    std::size_t first = 0; // 1-based inclusive
    std::size_t last = 0;
    std::vector<std::pair<std::size_t, std::size_t>> targets; // sorted, disjoint

    bool operator==(const QueryGroup&) const = default;
};

// The queries that read the targets, in (rank, tid, start) order: targets whose flanked
// stretches touch or overlap share one query; within it, targets that touch or overlap
// are merged.
std::vector<QueryGroup> groupTargets(std::vector<IndexedTarget> targets, std::size_t flank);

} // namespace zelnor::formats
