#include "formats/vcf/population_variants.h"

#include "formats/fault.h"
#include "formats/vcf/file_access.h"
#include "formats/vcf/snv_record.h"
#include "formats/vcf/variant_file.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <htslib/bgzf.h>
#include <htslib/hts.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace zelnor::formats {

namespace {

[[noreturn]] void fail(FaultKind kind, const std::string& message) {
    throw Fault(kind, message);
}

// The same contig named the other common way: "chr1" and "1", "chrX" and "X".
std::string otherNaming(const std::string& chrom) {
    return chrom.starts_with("chr") ? chrom.substr(3) : "chr" + chrom;
}

// One allele frequency as written in a VCF's INFO/AF: a number, or "." for none. Nothing
// when the text is not a number at all ("abc", "0.2x"), which htslib would read as a
// missing value or as 0.2.
std::optional<double> numberText(std::string_view text) {
    const std::string copy(text);
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(copy.c_str(), &end);
    if (copy.empty() || end != copy.c_str() + copy.size() || errno == ERANGE) {
        return std::nullopt;
    }
    return value;
}

} // namespace

struct PopulationVariants::State {
    PopulationMaskRules rules;
    std::string name; // 'path', for messages
    VariantFile vcf;
    std::unordered_set<std::string> contigs; // the contigs the index holds records of
    float* values = nullptr;                 // bcf_get_info_float's buffer
    int valueCount = 0;
    char* text = nullptr; // bcf_get_info_string's buffer
    int textSize = 0;

    // The stream of one contig's masked records (see overlapping).
    std::string contig;
    std::size_t lastFirst = 0;          // the first position of the last stretch asked for
    bool ended = false;                 // the iterator has no more records
    std::deque<MaskedVariant> window;   // records read that may still overlap a stretch
    std::optional<MaskedVariant> ahead; // the first record read past the last stretch

    ~State() {
        free(values);
        free(text);
    }

    void open(const std::string& path) {
        vcf.open(path, name, "--mask-vcf");
        if (!vcf.readHeader()) {
            fail(FaultKind::Malformed, name + ": the VCF header is malformed or cut short");
        }
        vcf.loadIndex("--mask-vcf");
        int count = 0;
        const char** names = vcf.binary ? bcf_index_seqnames(vcf.index, vcf.header, &count)
                                        : tbx_seqnames(vcf.tabix, &count);
        for (int k = 0; k < count; ++k) {
            contigs.emplace(names[k]);
        }
        free(static_cast<void*>(names));
    }

    void checkFrequencyHeader() const {
        const int id = bcf_hdr_id2int(vcf.header, BCF_DT_ID, "AF");
        const bool declared = id >= 0 && bcf_hdr_idinfo_exists(vcf.header, BCF_HL_INFO, id);
        if (!declared) {
            if (rules.minAlleleFrequency) {
                fail(FaultKind::Malformed,
                     name + " declares no INFO/AF, so --mask-min-af has no allele frequency "
                            "to compare (without --mask-min-af every variant is masked)");
            }
            return;
        }
        const int type = bcf_hdr_id2type(vcf.header, BCF_HL_INFO, id);
        if (type != BCF_HT_REAL && type != BCF_HT_STR) {
            fail(FaultKind::Malformed, name + ": its header declares INFO/AF as " +
                                           (type == BCF_HT_INT ? "an Integer" : "a Flag") +
                                           "; an allele frequency is a Float");
        }
    }

    // A file none of whose contigs the reference has masks nothing: its names are
    // another naming of the same genome, or another genome.
    void checkContigs(const std::function<bool(const std::string&)>& isReferenceContig) const {
        if (contigs.empty()) {
            return; // no records: nothing to mask, nothing to mismatch
        }
        std::vector<std::string> sorted(contigs.begin(), contigs.end());
        std::sort(sorted.begin(), sorted.end());
        for (const std::string& contig : sorted) {
            if (isReferenceContig(contig)) {
                return;
            }
        }
        // The first three names, and the same contigs named the other way.
        std::string listed;
        std::string renamed;
        for (std::size_t k = 0; k < std::min<std::size_t>(sorted.size(), 3); ++k) {
            listed += (k == 0 ? "" : ", ") + sorted[k];
            renamed += (k == 0 ? "" : ", ") + otherNaming(sorted[k]);
        }
        if (sorted.size() > 3) {
            listed += ", ...";
            renamed += ", ...";
        }
        if (isReferenceContig(otherNaming(sorted.front()))) {
            fail(FaultKind::Malformed, name + " names its contigs " + listed +
                                           " where the reference has " + renamed +
                                           ": rename them (bcftools annotate --rename-chrs) so "
                                           "that both name them alike");
        }
        fail(FaultKind::Malformed,
             "none of the contigs of " + name + " (" + listed + ") is a contig of the reference");
    }

    [[noreturn]] void readFailed(const std::string& where) const {
        const BGZF* stream = vcf.compressed();
        if (stream->errcode != 0) {
            fail(FaultKind::Malformed,
                 name + ": corrupt or truncated compressed data (near " + where + ")");
        }
        fail(FaultKind::Malformed,
             name + " (" + where + "): malformed " + (vcf.binary ? "BCF" : "VCF") + " record");
    }

    // The INFO column of a VCF text line (the eighth), or nothing when it has fewer.
    static std::string_view infoColumn(std::string_view line) {
        for (int column = 0; column < 7; ++column) {
            const std::size_t tab = line.find('\t');
            if (tab == std::string_view::npos) {
                return {};
            }
            line.remove_prefix(tab + 1);
        }
        return line.substr(0, line.find('\t'));
    }

    // The values of AF=... in an INFO text, as written (comma-separated); nothing when
    // the record has no AF.
    static std::optional<std::string> frequencyText(std::string_view info) {
        while (!info.empty()) {
            const std::size_t semicolon = info.find(';');
            const std::string_view entry = info.substr(0, semicolon);
            if (entry.starts_with("AF=")) {
                return std::string(entry.substr(3));
            }
            if (entry == "AF") {
                return std::string(); // a value-less AF: no frequency given
            }
            if (semicolon == std::string_view::npos) {
                break;
            }
            info.remove_prefix(semicolon + 1);
        }
        return std::nullopt;
    }

    // The largest of the comma-separated frequencies of a text ("." for a missing one).
    std::optional<double> largestOf(const std::string& values, const std::string& where) const {
        std::optional<double> largest;
        std::size_t from = 0;
        while (from <= values.size()) {
            const std::size_t comma = std::min(values.find(',', from), values.size());
            const std::string_view item = std::string_view(values).substr(from, comma - from);
            from = comma + 1;
            if (item == "." || (item.empty() && values.empty())) {
                continue;
            }
            largest =
                std::max(largest.value_or(0.0), checkedFrequency(numberText(item), item, where));
        }
        return largest;
    }

    double checkedFrequency(std::optional<double> value, std::string_view written,
                            const std::string& where) const {
        if (!value || !std::isfinite(*value) || *value < 0.0 || *value > 1.0) {
            fail(FaultKind::Malformed, name + " (" + where + "): AF " + std::string(written) +
                                           " is not an allele frequency (0 to 1)");
        }
        return *value;
    }

    // The record's largest ALT allele frequency, or nothing when it gives none.
    std::optional<double> alleleFrequency(std::optional<std::string> written,
                                          const std::string& where) {
        if (!vcf.binary) {
            return written ? largestOf(*written, where) : std::nullopt;
        }
        const int id = bcf_hdr_id2int(vcf.header, BCF_DT_ID, "AF");
        if (id < 0 || !bcf_hdr_idinfo_exists(vcf.header, BCF_HL_INFO, id)) {
            return std::nullopt;
        }
        if (bcf_hdr_id2type(vcf.header, BCF_HL_INFO, id) == BCF_HT_STR) {
            const int n = bcf_get_info_string(vcf.header, vcf.record, "AF", &text, &textSize);
            return n > 0 ? largestOf(std::string(text), where) : std::nullopt;
        }
        const int n = bcf_get_info_float(vcf.header, vcf.record, "AF", &values, &valueCount);
        std::optional<double> largest;
        for (int k = 0; k < n; ++k) {
            if (bcf_float_is_missing(values[k]) || bcf_float_is_vector_end(values[k])) {
                continue;
            }
            // A BCF holds AF as a 32-bit float: read back as the shortest decimal that
            // float stands for, so that a BCF's 0.01 is the text file's 0.01 (and meets a
            // minimum of 0.01) rather than 0.0099999998.
            char digits[32];
            const auto written = std::to_chars(digits, digits + sizeof digits, values[k]);
            const std::string_view shortest(digits, static_cast<std::size_t>(written.ptr - digits));
            largest = std::max(largest.value_or(0.0),
                               checkedFrequency(numberText(shortest), shortest, where));
        }
        return largest;
    }

    // The next masked record of the stream (the iterator's), or nothing at its end.
    std::optional<MaskedVariant> pull(const std::string& chrom, const std::string& where) {
        for (;;) {
            const int status = vcf.nextOfQuery();
            if (status == -1) {
                return std::nullopt;
            }
            if (status < -1) {
                readFailed(where);
            }
            std::optional<std::string> written;
            if (!vcf.binary) {
                const std::string_view text(vcf.line.s != nullptr ? vcf.line.s : "", vcf.line.l);
                if (auto fault = vcfLineFault(text)) {
                    fail(FaultKind::Malformed,
                         name + " (" + where + "): malformed VCF record (" + *fault + ")");
                }
                written = frequencyText(infoColumn(text)); // before htslib parses in place
                if (!vcf.parseLine()) {
                    readFailed(where);
                }
            }
            std::optional<VcfCall> read = vcf.call(BCF_UN_SHR);
            if (!read) {
                readFailed(where);
            }
            VcfCall& call = *read;
            call.chrom = chrom;
            if (!isKnownVariant(call)) {
                continue;
            }
            const std::string place = chrom + ":" + std::to_string(call.position);
            const std::optional<double> frequency = alleleFrequency(std::move(written), place);
            if (rules.minAlleleFrequency && frequency && *frequency < *rules.minAlleleFrequency) {
                continue;
            }
            return MaskedVariant{callName(call), call.position, call.end, frequency};
        }
    }

    // Reads the contig from `first` on: the records that overlap it or start after it.
    void restart(const std::string& chrom, std::size_t first) {
        vcf.endQuery();
        window.clear();
        ahead.reset();
        ended = false;
        const int tid = vcf.contigId(chrom);
        // Open-ended as HTS_POS_MAX, the end htslib's own region parser gives (see the VCF
        // reader: htslib 1.16 mishandles a large finite end).
        const auto begin = static_cast<hts_pos_t>(first - 1);
        vcf.query(tid, begin, HTS_POS_MAX, chrom);
        contig = chrom;
    }

    // Records come to a VCF run in the calls' file order, so the stretches asked for on a
    // contig mostly move forward: the stream of the contig is kept open and read only as
    // far as the last stretch reaches, and each record of the population is read once
    // (read through the index for every stretch, a file of a variant every 10 bases costs
    // some 5 times more: docs/performance.md). A stretch that starts before the last one,
    // or on another contig, starts the stream again through the index.
    std::vector<MaskedVariant> overlapping(const std::string& chrom, std::size_t first,
                                           std::size_t last) {
        std::vector<MaskedVariant> found;
        if (contigs.count(chrom) == 0) {
            if (contigs.count(otherNaming(chrom)) > 0) {
                fail(FaultKind::Malformed, name + " names the contig " + chrom + " as " +
                                               otherNaming(chrom) +
                                               ": rename its contigs (bcftools annotate "
                                               "--rename-chrs) so that both name them alike");
            }
            return found; // no variant of the population on this contig
        }
        const std::string where =
            "reading " + chrom + ":" + std::to_string(first) + "-" + std::to_string(last);
        if (vcf.iterator == nullptr || chrom != contig || first < lastFirst) {
            restart(chrom, first);
        }
        lastFirst = first;
        // A record that ends before this stretch ends before every later one.
        window.erase(std::remove_if(window.begin(), window.end(),
                                    [&](const MaskedVariant& v) { return v.end < first; }),
                     window.end());
        while (!ended) {
            if (!ahead) {
                ahead = pull(chrom, where);
                if (!ahead) {
                    ended = true;
                    break;
                }
            }
            if (ahead->start > last) {
                break;
            }
            window.push_back(std::move(*ahead));
            ahead.reset();
        }
        for (const MaskedVariant& v : window) {
            if (v.end >= first && v.start <= last) {
                found.push_back(v);
            }
        }
        return found;
    }
};

PopulationVariants::PopulationVariants(
    const std::string& path, const PopulationMaskRules& rules,
    const std::function<bool(const std::string&)>& isReferenceContig)
    : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.rules = rules;
    s.name = quoted(path);
    s.open(path);
    s.checkFrequencyHeader();
    s.checkContigs(isReferenceContig);
}

PopulationVariants::~PopulationVariants() = default;

std::vector<MaskedVariant> PopulationVariants::overlapping(const std::string& chrom,
                                                           std::size_t first, std::size_t last) {
    return state_->overlapping(chrom, first, last);
}

void maskPopulationVariants(InputRecord& record, PopulationVariants& variants) {
    if (record.skipped || record.refused || !record.location || record.sequence.empty()) {
        return;
    }
    const GenomeLocation& location = *record.location;
    const std::size_t textFirst = location.offset + 1;
    const std::size_t textLast = location.offset + record.sequence.size();
    for (MaskedVariant& variant : variants.overlapping(location.chrom, textFirst, textLast)) {
        bool masked = false;
        for (std::size_t p = std::max(variant.start, textFirst);
             p <= std::min(variant.end, textLast); ++p) {
            if (p != location.position) {
                record.options.avoidPositions.push_back(p - location.offset);
                masked = true;
            }
        }
        if (masked) {
            record.maskedVariants.push_back(std::move(variant));
        }
    }
}

} // namespace zelnor::formats
