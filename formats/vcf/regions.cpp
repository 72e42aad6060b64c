/*
 * Reads region texts into contig stretches and packs those stretches into as few index queries as
 * their flanks allow. parseRegion lets htslib find the end of the contig name but reads the
 * numbers itself, leaving wholeContig as the end where none is given. Between the two functions
 * the caller adds each contig's index number and output rank. groupTargets then sorts, widens and
 * merges in one pass.
 */
#include "formats/vcf/regions.h"

#include "formats/fault.h"

#include <algorithm>
#include <cctype>
#include <htslib/hts.h>
#include <tuple>

namespace zelnor::formats {

RegionTarget parseRegion(const std::string& text,
                         const std::function<bool(const std::string&)>& isContig) {
    // Tried first, because a contig whose own name holds a colon would otherwise be cut there.
    if (isContig(text)) {
        return {text, 1, wholeContig};
    }
    const auto refuse = [&] {
        throw Fault(FaultKind::BadValue, "--region " + text +
                                             ": not a region (CHROM, CHROM:START, "
                                             "CHROM:START-END, CHROM:START- or CHROM:-END, "
                                             "1-based)");
    };
    // htslib finds where the contig's name ends (it knows the {name} and name:with:colons
    // forms); it refuses "START-", so the name of such a text is found without the '-'.
    hts_pos_t begin = 0;
    // htslib insists on filling these; their values are not used.
    hts_pos_t end = 0;
    // "chr1:100-" is looked up as "chr1:100". Only the last letter is dropped, so the name length
    // found here also fits `text`.
    const std::string named =
        text.size() > 1 && text.back() == '-' ? text.substr(0, text.size() - 1) : text;
    const char* nameEnd = hts_parse_reg64(named.c_str(), &begin, &end);
    if (nameEnd == nullptr || nameEnd == named.c_str()) {
        refuse();
    }
    const std::size_t nameLength = static_cast<std::size_t>(nameEnd - named.c_str());
    RegionTarget target{text.substr(0, nameLength), 1, wholeContig};
    // Stripped after nameLength was taken, which counts the braces.
    if (target.chrom.size() > 2 && target.chrom.front() == '{' && target.chrom.back() == '}') {
        target.chrom = target.chrom.substr(1, target.chrom.size() - 2);
    }
    // The range as samtools reads it: START-END, START and START- (to the contig's end),
    // -END (from its start); thousands may be separated by commas. (htslib takes "-END"
    // for the whole contig.)
    std::string range = text.substr(nameLength);
    if (!range.empty()) {
        range.erase(0, 1); // the ':'
        range.erase(std::remove(range.begin(), range.end(), ','), range.end());
        // Eighteen digits stay below 10^18, so stoull cannot overflow. A refused text leaves
        // `value` as it was.
        const auto number = [](const std::string& digits, std::size_t& value) {
            if (digits.empty() || digits.size() > 18 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
                return false;
            }
            value = std::stoull(digits);
            return true;
        };
        // Splits at the first dash; in "1-2-3" the end is "2-3", which is not a number and is
        // refused.
        const std::size_t dash = range.find('-');
        const std::string from = range.substr(0, dash);
        const std::string to = dash == std::string::npos ? std::string() : range.substr(dash + 1);
        // An empty side keeps its default: "5-" gives 5 to wholeContig, "-50" gives 1 to 50. A
        // lone "-" and a bare colon are refused.
        const bool readable = dash == std::string::npos
                                  ? number(from, target.first)
                                  : (from.empty() || number(from, target.first)) &&
                                        (to.empty() || number(to, target.last)) &&
                                        !(from.empty() && to.empty());
        if (!readable || target.first == 0) {
            refuse();
        }
        target.last = std::min(target.last, wholeContig);
    }
    if (target.last < target.first) {
        throw Fault(FaultKind::BadValue, "--region " + text + ": the end lies before the start");
    }
    return target;
}

std::vector<QueryGroup> groupTargets(std::vector<IndexedTarget> targets, std::size_t flank) {
    // The merging below compares each target with the last group alone, so this order is what
    // makes it complete.
    std::sort(targets.begin(), targets.end(), [](const IndexedTarget& a, const IndexedTarget& b) {
        return std::tuple(a.rank, a.tid, a.target.first) <
               std::tuple(b.rank, b.tid, b.target.first);
    });
    std::vector<QueryGroup> groups;
    for (const IndexedTarget& placed : targets) {
        const RegionTarget& target = placed.target;
        // Clamped to 1, as the unsigned subtraction would wrap near the contig's start.
        const std::size_t first = target.first > flank ? target.first - flank : 1;
        const std::size_t last = target.last + flank;
        // The + 1 joins stretches that merely touch. With a flank of 10, targets 100-110 and
        // 131-140 become 90..120 and 121..150: one query 90..150, still with two targets.
        if (groups.empty() || groups.back().tid != placed.tid || groups.back().last + 1 < first) {
            groups.push_back({placed.tid, target.chrom, first, last, {}});
        }
        QueryGroup& g = groups.back();
        // A target may end inside an earlier, longer one, so the end must not move back.
        g.last = std::max(g.last, last);
        if (!g.targets.empty() && g.targets.back().second + 1 >= target.first) {
            g.targets.back().second = std::max(g.targets.back().second, target.last);
        } else {
            g.targets.emplace_back(target.first, target.last);
        }
    }
    return groups;
}

} // namespace zelnor::formats
