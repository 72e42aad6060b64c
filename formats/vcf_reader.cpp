#include "formats/vcf_reader.h"

#include "formats/fault.h"
#include "formats/vcf/file_access.h"
#include "formats/vcf/reference_genome.h"
#include "formats/vcf/regions.h"
#include "formats/vcf/variant_file.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <limits>
#include <unordered_set>
#include <utility>

namespace zelnor::formats {

namespace {

[[noreturn]] void fail(FaultKind kind, const std::string& message) {
    throw Fault(kind, message);
}

} // namespace

// ---- the reader ----------------------------------------------------------------------

struct VcfReader::State {
    VcfInput input;
    std::string name; // 'path', for messages
    std::size_t flank = 0;
    std::unique_ptr<ReferenceGenome> reference;

    VariantFile vcf;
    std::size_t recordNumber = 0;

    // Region reading.
    std::vector<QueryGroup> groups;
    std::size_t group = 0;
    int deliveredTid = -1;
    std::size_t deliveredLast = 0; // the last position the previous group on deliveredTid read

    // Order checks of a whole-file read.
    std::string currentContig;
    int currentRid = -1; // the header's number of currentContig
    std::size_t lastPosition = 0;
    std::unordered_set<std::string> finishedContigs;

    // The records around the next one to hand out: all on one contig, in file order.
    struct Entry {
        VcfCall call;
        bool target = true;
    };
    std::deque<Entry> window;
    std::size_t nextEntry = 0;
    std::optional<Entry> held; // the first record of the next contig
    bool ended = false;
    std::size_t handedOut = 0;

    BGZF* compressed() const { return vcf.compressed(); }

    // Where the reading stopped: the line (VCF text), the record (BCF) or, read through the
    // index, the stretch being read.
    std::string where() const {
        if (!groups.empty()) {
            const QueryGroup& g = groups[std::min(group, groups.size() - 1)];
            return "reading " + g.chrom + ":" + std::to_string(g.first) + "-" +
                   std::to_string(g.last);
        }
        if (vcf.binary) {
            return "record " + std::to_string(recordNumber);
        }
        return "line " + std::to_string(vcf.file->lineno);
    }

    // The file and that place, at the head of a message.
    std::string place() const {
        return groups.empty() ? name + " " + where() : name + " (" + where() + ")";
    }

    [[noreturn]] void readFailed() const {
        const BGZF* stream = compressed();
        if (stream != nullptr && stream->errcode != 0) {
            fail(FaultKind::Malformed,
                 name + ": corrupt or truncated compressed data (near " + where() + ")");
        }
        fail(FaultKind::Malformed,
             place() + ": malformed " + (vcf.binary ? "BCF" : "VCF") + " record; stopped there");
    }

    void open() {
        vcf.open(input.vcfPath, name, "");
        if (!vcf.readHeader()) {
            const BGZF* stream = compressed();
            fail(FaultKind::Malformed, name + (stream != nullptr && stream->errcode != 0
                                                   ? ": corrupt or truncated compressed data"
                                                   : ": the VCF header is malformed or cut short"));
        }
    }

    void openRegions() {
        if (!vcf.binary) {
            vcf.requireCompressed("--region");
        }
        vcf.loadIndex("--region");
        // Each target with the flanks around it, merged per contig, the contigs in the
        // header's order (a tabix index numbers them in file order, a BCF's in header
        // order: the output must not depend on which).
        const auto isContig = [&](const std::string& chrom) {
            return reference->length(chrom).has_value();
        };
        std::vector<IndexedTarget> targets;
        for (const std::string& text : input.regions) {
            RegionTarget target = parseRegion(text, isContig);
            const int tid = vcf.contigId(target.chrom);
            if (tid < 0 && !isContig(target.chrom)) {
                fail(FaultKind::BadValue, "--region " + text +
                                              ": neither the reference nor the VCF " +
                                              "has a contig '" + target.chrom + "'");
            }
            if (tid >= 0) { // a contig without records in the VCF gives none
                const int rid = bcf_hdr_name2id(vcf.header, target.chrom.c_str());
                targets.push_back(
                    {rid >= 0 ? rid : std::numeric_limits<int>::max(), tid, std::move(target)});
            }
        }
        groups = groupTargets(std::move(targets), flank);
    }

    // The fixed columns of a VCF text line, checked before htslib parses it (in place).
    void checkColumns(const kstring_t& text) const {
        if (auto fault = vcfLineFault(std::string_view(text.s != nullptr ? text.s : "", text.l))) {
            fail(FaultKind::Malformed,
                 place() + ": malformed VCF record (" + *fault + "); stopped there");
        }
    }

    VcfCall callOfRecord() {
        std::optional<VcfCall> call = vcf.call(BCF_UN_STR);
        if (!call) {
            readFailed();
        }
        const char* contig = bcf_seqname(vcf.header, vcf.record);
        if (contig == nullptr) {
            readFailed();
        }
        call->chrom = contig;
        return std::move(*call);
    }

    // The next record of a whole-file read, checked to be in order. VCF text is read a
    // line at a time here (not through bcf_read) so that the line can be checked before
    // htslib parses it in place.
    bool pullWhole(Entry& entry) {
        if (vcf.binary) {
            const int status = bcf_read(vcf.file, vcf.header, vcf.record);
            if (status == -1) {
                const BGZF* stream = compressed();
                if (stream != nullptr && stream->errcode != 0) {
                    readFailed();
                }
                return false;
            }
            ++recordNumber;
            if (status < -1) {
                readFailed();
            }
        } else {
            for (;;) {
                const int status = hts_getline(vcf.file, '\n', &vcf.line);
                if (status == -1) {
                    const BGZF* stream = compressed();
                    if (stream != nullptr && stream->errcode != 0) {
                        readFailed();
                    }
                    return false;
                }
                if (status < -1) {
                    readFailed();
                }
                if (vcf.line.l > 0) { // a blank line (a trailing one, say) holds no record
                    break;
                }
            }
            ++recordNumber;
            checkColumns(vcf.line);
            if (!vcf.parseLine()) {
                readFailed();
            }
        }
        entry.call = callOfRecord();
        entry.target = true;
        const VcfCall& call = entry.call;
        if (call.chrom == currentContig) {
            if (call.position < lastPosition) {
                fail(FaultKind::Malformed, place() + ": the VCF is not sorted (" + call.chrom +
                                               ":" + std::to_string(call.position) + " after " +
                                               call.chrom + ":" + std::to_string(lastPosition) +
                                               "); sort it with bcftools sort");
            }
        } else {
            if (finishedContigs.count(call.chrom) > 0) {
                fail(FaultKind::Malformed, place() + ": the VCF is not sorted (contig " +
                                               call.chrom + " comes back after " + currentContig +
                                               "); sort it with bcftools sort");
            }
            // Sorted as bcftools sort writes it: contigs in the order the header lists
            // them (an index of a BCF lists them so, and so do the workflow's parts).
            if (!currentContig.empty() && vcf.record->rid < currentRid) {
                fail(FaultKind::Malformed, place() + ": the VCF is not sorted (contig " +
                                               call.chrom + " after " + currentContig +
                                               ", but the header lists it first); sort it with "
                                               "bcftools sort");
            }
            if (!currentContig.empty()) {
                finishedContigs.insert(currentContig);
            }
            currentContig = call.chrom;
            currentRid = vcf.record->rid;
        }
        lastPosition = call.position;
        return true;
    }

    // The next record of a region read: the groups one after the other, each record once.
    bool pullRegions(Entry& entry) {
        for (;;) {
            if (group >= groups.size()) {
                return false;
            }
            QueryGroup& g = groups[group];
            if (vcf.iterator == nullptr) {
                const auto begin = static_cast<hts_pos_t>(g.first - 1);
                // An end past any position a record can hold (a BCF's 32 bits) is asked
                // for as HTS_POS_MAX, the open end htslib's own region parser gives:
                // htslib 1.16 finds the last bin of a larger finite end in an int that
                // wraps (2^60 came back as the first 16,384-base window), and would stop
                // an open-ended read there. The targets still decide which records count.
                constexpr std::size_t openEnd = std::size_t{1} << 31;
                const hts_pos_t end =
                    g.last >= openEnd ? HTS_POS_MAX : static_cast<hts_pos_t>(g.last);
                vcf.query(g.tid, begin, end, g.chrom);
            }
            const int status = vcf.nextOfQuery();
            if (status < -1) {
                readFailed();
            }
            if (status == -1) {
                vcf.endQuery();
                deliveredTid = g.tid;
                deliveredLast = g.last;
                ++group;
                continue;
            }
            if (!vcf.binary) {
                checkColumns(vcf.line);
                if (!vcf.parseLine()) {
                    readFailed();
                }
            }
            entry.call = callOfRecord();
            const std::size_t position = entry.call.position;
            // A long record that reaches into this group from before it: the group before
            // on this contig has read it already.
            if (deliveredTid == g.tid && position <= deliveredLast) {
                continue;
            }
            entry.target = std::any_of(g.targets.begin(), g.targets.end(), [&](const auto& t) {
                return t.first <= position && position <= t.second;
            });
            return true;
        }
    }

    bool pull(Entry& entry) {
        return groups.empty() && input.regions.empty() ? pullWhole(entry) : pullRegions(entry);
    }

    InputRecord build(std::size_t at) {
        const VcfCall& call = window[at].call;
        InputRecord out;
        out.index = handedOut++;
        out.name = callName(call);
        GenomeLocation location;
        location.chrom = call.chrom;
        location.position = call.position;
        location.ref = call.ref;
        location.alt = altText(call);
        out.location = location;
        if (auto reason = alleleSkipReason(call)) {
            out.skipped = std::move(reason);
            return out;
        }
        const auto length = reference->length(call.chrom);
        if (!length) {
            out.skipped = "contig not in the reference (" + call.chrom + ")";
            return out;
        }
        if (call.position > *length) {
            out.skipped = "position beyond the contig end (" + call.chrom + " has " +
                          std::to_string(*length) + " bases)";
            return out;
        }
        const std::size_t first = call.position > flank ? call.position - flank : 1;
        const std::size_t last = std::min(*length, call.position + flank);
        const std::string around = reference->fetch(call.chrom, first, last);
        if (auto reason = buildSnvRecord(call, around, first, static_cast<int>(flank), out)) {
            out.skipped = std::move(reason);
            return out;
        }
        // The other records under the record's text: a primer may lie over them.
        const std::size_t textFirst = out.location->offset + 1;
        const std::size_t textLast = out.location->offset + out.sequence.size();
        for (std::size_t k = 0; k < window.size(); ++k) {
            const VcfCall& other = window[k].call;
            if (k == at || !isKnownVariant(other) || other.end < textFirst ||
                other.position > textLast) {
                continue;
            }
            out.nearbyVariants.push_back({callName(other), other.position, other.end});
            if (input.avoidVariants) {
                for (std::size_t p = std::max(other.position, textFirst);
                     p <= std::min(other.end, textLast); ++p) {
                    out.options.avoidPositions.push_back(p - out.location->offset);
                }
            }
        }
        return out;
    }

    std::optional<InputRecord> next() {
        for (;;) {
            if (nextEntry >= window.size()) {
                Entry entry;
                if (held) {
                    entry = std::move(*held);
                    held.reset();
                } else if (ended || !pull(entry)) {
                    ended = true;
                    return std::nullopt;
                }
                if (!window.empty() && window.back().call.chrom != entry.call.chrom) {
                    window.clear();
                    nextEntry = 0;
                }
                window.push_back(std::move(entry));
            }
            const std::size_t position = window[nextEntry].call.position;
            // Records whose bases end more than the flank before this one are no longer
            // anyone's neighbours.
            const auto stale = std::remove_if(
                window.begin(), window.begin() + static_cast<std::ptrdiff_t>(nextEntry),
                [&](const Entry& e) { return e.call.end + flank < position; });
            const auto removed = static_cast<std::size_t>(
                window.begin() + static_cast<std::ptrdiff_t>(nextEntry) - stale);
            window.erase(stale, window.begin() + static_cast<std::ptrdiff_t>(nextEntry));
            nextEntry -= removed;
            // Every record up to the flank after this one.
            while (!held && !ended && window.back().call.position <= position + flank) {
                Entry entry;
                if (!pull(entry)) {
                    ended = true;
                    break;
                }
                if (entry.call.chrom != window.back().call.chrom) {
                    held = std::move(entry);
                    break;
                }
                window.push_back(std::move(entry));
            }
            const std::size_t at = nextEntry++;
            if (window[at].target) {
                return build(at);
            }
        }
    }
};

VcfReader::VcfReader(const VcfInput& input) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.input = input;
    s.name = quoted(input.vcfPath);
    s.flank = input.flankBases > 0 ? static_cast<std::size_t>(input.flankBases) : 0;
    s.open();
    s.reference = std::make_unique<ReferenceGenome>(input.referencePath);
    if (!input.regions.empty()) {
        s.openRegions();
    }
}

VcfReader::~VcfReader() = default;

std::optional<std::size_t> VcfReader::recordCount() const {
    const State& s = *state_;
    if (!s.input.regions.empty()) {
        return std::nullopt;
    }
    hts_idx_t* index = nullptr;
    tbx_t* tabix = nullptr;
    if (s.vcf.binary) {
        index = bcf_index_load3(s.input.vcfPath.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
    } else if (hts_get_format(s.vcf.file)->compression == bgzf) {
        tabix = tbx_index_load3(s.input.vcfPath.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
        index = tabix != nullptr ? tabix->idx : nullptr;
    }
    std::optional<std::size_t> count;
    if (index != nullptr) {
        std::size_t total = 0;
        bool counted = true;
        for (int tid = 0; tid < hts_idx_nseq(index); ++tid) {
            std::uint64_t mapped = 0;
            std::uint64_t unmapped = 0;
            if (hts_idx_get_stat(index, tid, &mapped, &unmapped) < 0) {
                counted = false; // an index without counts (or a contig without records)
                continue;
            }
            total += static_cast<std::size_t>(mapped);
        }
        if (counted || total > 0) {
            count = total;
        }
    }
    if (tabix != nullptr) {
        tbx_destroy(tabix);
    } else if (index != nullptr) {
        hts_idx_destroy(index);
    }
    return count;
}

bool VcfReader::hasContig(const std::string& chrom) const {
    return state_->reference->length(chrom).has_value();
}

std::optional<InputRecord> VcfReader::next() {
    return state_->next();
}

} // namespace zelnor::formats
