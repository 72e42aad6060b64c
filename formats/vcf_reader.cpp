#include "formats/vcf_reader.h"

#include "formats/input_error.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/hts.h>
#include <htslib/kstring.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <limits>
#include <sys/stat.h>
#include <tuple>
#include <unistd.h>
#include <unordered_set>
#include <utility>

namespace zelnor::formats {

namespace {

char upperOf(char c) {
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool isBase(char c) {
    switch (upperOf(c)) {
    case 'A':
    case 'C':
    case 'G':
    case 'T':
        return true;
    default:
        return false;
    }
}

std::string upperText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        c = upperOf(c);
    }
    return out;
}

// The IUPAC two-base code of two distinct bases (either case): upper case.
char codeOf(char first, char second) {
    const char a = std::min(upperOf(first), upperOf(second));
    const char b = std::max(upperOf(first), upperOf(second));
    if (a == 'A' && b == 'C') {
        return 'M';
    }
    if (a == 'A' && b == 'G') {
        return 'R';
    }
    if (a == 'A' && b == 'T') {
        return 'W';
    }
    if (a == 'C' && b == 'G') {
        return 'S';
    }
    if (a == 'C' && b == 'T') {
        return 'Y';
    }
    return 'K'; // G, T: the only pair left of two distinct bases
}

std::string altText(const VcfCall& call) {
    if (call.alts.empty()) {
        return ".";
    }
    std::string out;
    for (const std::string& alt : call.alts) {
        if (!out.empty()) {
            out += ',';
        }
        out += alt;
    }
    return out;
}

bool isSymbolic(std::string_view alt) {
    return alt == "*" || alt == "." || alt.find_first_of("<>[]") != std::string_view::npos;
}

// A record that says the sample differs from the reference somewhere: one with an ALT
// that is not a gVCF reference block's (<*>, <NON_REF>: "no variant seen here").
bool isKnownVariant(const VcfCall& call) {
    return std::any_of(call.alts.begin(), call.alts.end(), [](const std::string& alt) {
        return alt != "<*>" && alt != "<NON_REF>" && alt != ".";
    });
}

[[noreturn]] void fail(int status, const std::string& message) {
    throw InputError(status, message);
}

std::string quoted(const std::string& path) {
    return "'" + path + "'";
}

std::string systemReason(int error) {
    return error != 0 ? std::strerror(error) : "unknown error";
}

bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A file that can be opened for reading and is not a folder; else fails with 66 and the
// system's reason.
void requireReadable(const std::string& path, const std::string& what) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        fail(exitNoInput, "cannot read " + what + quoted(path) + ": " + systemReason(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        fail(exitNoInput, "cannot read " + what + quoted(path) + ": " + systemReason(EISDIR));
    }
    if (::access(path.c_str(), R_OK) != 0) {
        fail(exitNoInput, "cannot read " + what + quoted(path) + ": " + systemReason(errno));
    }
}

std::string folderOf(const std::string& path) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    return parent.empty() ? std::string(".") : parent.string();
}

// ---- the reference -------------------------------------------------------------------

class Reference {
public:
    explicit Reference(const std::string& path) : path_(path) {
        requireReadable(path, "the reference ");
        const std::string name = quoted(path);
        // The reference is read by its index, at the places the records ask for: a pipe
        // (--reference <(zcat ref.fa.gz)) cannot be.
        if (struct stat file {}; ::stat(path.c_str(), &file) == 0 && !S_ISREG(file.st_mode)) {
            fail(exitNoInput, "the reference " + name +
                                  " is not a regular file (a pipe?): it is read by its index, so "
                                  "give a FASTA file, plain or bgzipped");
        }
        int compression = 0; // 0 plain, 1 gzip, 2 bgzf (htslib's bgzf_compression)
        if (BGZF* probe = bgzf_open(path.c_str(), "r"); probe != nullptr) {
            compression = bgzf_compression(probe);
            bgzf_close(probe);
        }
        if (compression == 1) {
            fail(exitDataError, "the reference " + name +
                                    " is gzip-compressed, which cannot be indexed: recompress it "
                                    "with bgzip (zcat | bgzip) and index it with samtools faidx");
        }
        const bool missing = !exists(path + ".fai") || (compression == 2 && !exists(path + ".gzi"));
        if (missing && ::access(folderOf(path).c_str(), W_OK) != 0) {
            fail(exitNoInput, "the reference " + name + " has no index (" + path + ".fai" +
                                  (compression == 2 ? " and .gzi" : "") +
                                  ") and its folder is not writable: make it with samtools "
                                  "faidx " +
                                  path);
        }
        fai_ = fai_load3(path.c_str(), nullptr, nullptr, FAI_CREATE);
        if (fai_ == nullptr) {
            if (missing) {
                fail(exitDataError, "cannot index the reference " + name +
                                        ": it is not a well-formed FASTA file (samtools faidx " +
                                        path + " says why)");
            }
            fail(exitDataError, "the index of the reference " + name +
                                    " cannot be read: rebuild it with samtools faidx " + path);
        }
    }
    ~Reference() { fai_destroy(fai_); }
    Reference(const Reference&) = delete;
    Reference& operator=(const Reference&) = delete;

    std::optional<std::size_t> length(const std::string& chrom) const {
        // htslib 1.16 has no 64-bit length query; its int covers every contig up to 2^31 - 1.
        const int length = faidx_seq_len(fai_, chrom.c_str());
        if (length < 0) {
            return std::nullopt;
        }
        return static_cast<std::size_t>(length);
    }

    // Contig bases first..last (1-based, inclusive, within the contig's length).
    std::string fetch(const std::string& chrom, std::size_t first, std::size_t last) const {
        hts_pos_t got = 0;
        char* bases = faidx_fetch_seq64(fai_, chrom.c_str(), static_cast<hts_pos_t>(first - 1),
                                        static_cast<hts_pos_t>(last - 1), &got);
        const bool whole = bases != nullptr && got == static_cast<hts_pos_t>(last - first + 1);
        std::string out = whole ? std::string(bases, static_cast<std::size_t>(got)) : std::string();
        std::free(bases);
        if (!whole) {
            fail(exitDataError, "the reference " + quoted(path_) + " holds fewer bases of " +
                                    chrom +
                                    " than its index says (a truncated file or a stale index: "
                                    "rebuild it with samtools faidx " +
                                    path_ + ")");
        }
        return out;
    }

private:
    std::string path_;
    faidx_t* fai_ = nullptr;
};

// ---- regions -------------------------------------------------------------------------

struct Target {
    std::string chrom;
    std::size_t first = 0; // 1-based inclusive
    std::size_t last = 0;
};

// The end of a region that runs to the end of its contig: past any contig htslib holds.
constexpr std::size_t wholeContig = std::size_t{1} << 60;

// A region text as samtools reads it. The end is not held to the contig's length, so a
// region that runs to the end also holds the records placed beyond it.
Target parseRegion(const std::string& text, const Reference& reference) {
    if (reference.length(text)) {
        return {text, 1, wholeContig};
    }
    const auto refuse = [&] {
        fail(exitUsageError, "--region " + text +
                                 ": not a region (CHROM, CHROM:START, CHROM:START-END, "
                                 "CHROM:START- or CHROM:-END, 1-based)");
    };
    // htslib finds where the contig's name ends (it knows the {name} and name:with:colons
    // forms); it refuses "START-", so the name of such a text is found without the '-'.
    hts_pos_t begin = 0;
    hts_pos_t end = 0;
    const std::string named = text.size() > 1 && text.back() == '-' ? text.substr(0, text.size() - 1)
                                                                      : text;
    const char* nameEnd = hts_parse_reg64(named.c_str(), &begin, &end);
    if (nameEnd == nullptr || nameEnd == named.c_str()) {
        refuse();
    }
    const std::size_t nameLength = static_cast<std::size_t>(nameEnd - named.c_str());
    Target target{text.substr(0, nameLength), 1, wholeContig};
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
        const auto number = [](const std::string& digits, std::size_t& value) {
            if (digits.empty() || digits.size() > 18 ||
                !std::all_of(digits.begin(), digits.end(),
                             [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
                return false;
            }
            value = std::stoull(digits);
            return true;
        };
        const std::size_t dash = range.find('-');
        const std::string from = range.substr(0, dash);
        const std::string to = dash == std::string::npos ? std::string() : range.substr(dash + 1);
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
        fail(exitUsageError, "--region " + text + ": the end lies before the start");
    }
    return target;
}

// One index query: the targets of a contig with the flank bases around them, so that the
// records near a target's SNPs are read too.
struct QueryGroup {
    int tid = 0;           // the index's id of the contig (tabix and BCF number them apart)
    std::string chrom;     // its name, for messages
    std::size_t first = 0; // 1-based inclusive
    std::size_t last = 0;
    std::vector<std::pair<std::size_t, std::size_t>> targets; // sorted, disjoint
};

} // namespace

// ---- allele checks -------------------------------------------------------------------

std::string callName(const VcfCall& call) {
    if (!call.id.empty() && call.id != ".") {
        return call.id;
    }
    return call.chrom + ":" + std::to_string(call.position) + ":" + call.ref + ":" + altText(call);
}

std::optional<std::string> alleleSkipReason(const VcfCall& call) {
    if (call.alts.empty()) {
        return "missing ALT";
    }
    if (call.alts.size() > 1) {
        return "multi-allelic (ALT " + altText(call) + ")";
    }
    const std::string& alt = call.alts.front();
    if (isSymbolic(alt)) {
        return "symbolic ALT (" + alt + ")";
    }
    if (call.ref.size() != alt.size()) {
        return "indel (REF " + call.ref + ", ALT " + alt + ")";
    }
    if (call.ref.size() != 1) {
        return "multi-base substitution (REF " + call.ref + ", ALT " + alt + ")";
    }
    if (!isBase(call.ref[0]) || !isBase(alt[0])) {
        return "not a base change (REF " + call.ref + ", ALT " + alt + ")";
    }
    if (upperOf(call.ref[0]) == upperOf(alt[0])) {
        return "ALT equals REF (" + alt + ")";
    }
    return std::nullopt;
}

std::optional<std::string> buildSnvRecord(const VcfCall& call, std::string_view around,
                                          std::size_t aroundStart, int flankBases,
                                          InputRecord& record) {
    if (call.position < aroundStart || call.position - aroundStart >= around.size()) {
        return "position beyond the contig end";
    }
    const std::size_t at = call.position - aroundStart;
    if (upperOf(around[at]) != upperOf(call.ref.empty() ? '\0' : call.ref[0])) {
        return "REF differs from the reference (REF " + upperText(call.ref) + ", reference " +
               std::string(1, upperOf(around[at])) + ")";
    }
    const std::size_t most = flankBases > 0 ? static_cast<std::size_t>(flankBases) : 0;
    std::size_t left = 0;
    while (left < most && left < at && isBase(around[at - left - 1])) {
        ++left;
    }
    std::size_t right = 0;
    while (right < most && at + right + 1 < around.size() && isBase(around[at + right + 1])) {
        ++right;
    }
    record.sequence.clear();
    record.sequence.reserve(left + 1 + right);
    record.sequence.append(around.substr(at - left, left));
    record.sequence.push_back(codeOf(call.ref[0], call.alts.front()[0]));
    record.sequence.append(around.substr(at + 1, right));
    record.name = callName(call);
    GenomeLocation location;
    location.chrom = call.chrom;
    location.offset = call.position - left - 1;
    location.position = call.position;
    location.ref = call.ref;
    location.alt = altText(call);
    record.location = std::move(location);
    return std::nullopt;
}

// ---- the reader ----------------------------------------------------------------------

struct VcfReader::State {
    VcfInput input;
    std::string name; // 'path', for messages
    std::size_t flank = 0;
    std::unique_ptr<Reference> reference;

    htsFile* file = nullptr;
    bcf_hdr_t* header = nullptr;
    bcf1_t* record = nullptr;
    bool binary = false; // BCF
    std::size_t recordNumber = 0;

    // Region reading.
    tbx_t* tabix = nullptr;
    hts_idx_t* index = nullptr;
    hts_itr_t* iterator = nullptr;
    kstring_t line{0, 0, nullptr};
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

    ~State() {
        free(line.s);
        if (iterator != nullptr) {
            hts_itr_destroy(iterator);
        }
        if (tabix != nullptr) {
            tbx_destroy(tabix);
        }
        if (index != nullptr) {
            hts_idx_destroy(index);
        }
        if (record != nullptr) {
            bcf_destroy(record);
        }
        if (header != nullptr) {
            bcf_hdr_destroy(header);
        }
        if (file != nullptr) {
            hts_close(file);
        }
    }

    BGZF* compressed() const { return file->is_bgzf ? file->fp.bgzf : nullptr; }

    // Where the reading stopped: the line (VCF text), the record (BCF) or, read through the
    // index, the stretch being read.
    std::string where() const {
        if (!groups.empty()) {
            const QueryGroup& g = groups[std::min(group, groups.size() - 1)];
            return "reading " + g.chrom + ":" + std::to_string(g.first) + "-" +
                   std::to_string(g.last);
        }
        if (binary) {
            return "record " + std::to_string(recordNumber);
        }
        return "line " + std::to_string(file->lineno);
    }

    // The file and that place, at the head of a message.
    std::string place() const {
        return groups.empty() ? name + " " + where() : name + " (" + where() + ")";
    }

    [[noreturn]] void readFailed() const {
        const BGZF* stream = compressed();
        if (stream != nullptr && stream->errcode != 0) {
            fail(exitDataError,
                 name + ": corrupt or truncated compressed data (near " + where() + ")");
        }
        fail(exitDataError,
             place() + ": malformed " + (binary ? "BCF" : "VCF") + " record; stopped there");
    }

    void open() {
        requireReadable(input.vcfPath, "");
        file = hts_open(input.vcfPath.c_str(), "r");
        if (file == nullptr) {
            fail(exitNoInput, "cannot read " + name + ": " + systemReason(errno));
        }
        const htsFormat* format = hts_get_format(file);
        if (format->category != variant_data || (format->format != vcf && format->format != bcf)) {
            fail(exitDataError, name + " is not a VCF or BCF file");
        }
        binary = format->format == bcf;
        if (BGZF* stream = compressed(); stream != nullptr && format->compression == bgzf) {
            if (bgzf_check_EOF(stream) == 0) {
                fail(exitDataError, name + " is truncated (the BGZF end-of-file block is missing)");
            }
        }
        header = bcf_hdr_read(file);
        if (header == nullptr) {
            const BGZF* stream = compressed();
            fail(exitDataError, name + (stream != nullptr && stream->errcode != 0
                                            ? ": corrupt or truncated compressed data"
                                            : ": the VCF header is malformed or cut short"));
        }
        record = bcf_init();
    }

    void openRegions() {
        const std::string how =
            binary ? "bcftools index " + input.vcfPath
                   : "tabix -p vcf " + input.vcfPath + " (or bcftools index " + input.vcfPath + ")";
        if (!binary && hts_get_format(file)->compression != bgzf) {
            fail(exitNoInput, "--region needs an indexed VCF, and " + name +
                                  " is not bgzip-compressed: compress it with bgzip, then " +
                                  "index it with tabix -p vcf");
        }
        if (binary) {
            index = bcf_index_load3(input.vcfPath.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
        } else {
            tabix = tbx_index_load3(input.vcfPath.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
        }
        if (index == nullptr && tabix == nullptr) {
            fail(exitNoInput, "--region needs an indexed VCF: " + name +
                                  " has no .tbi or .csi index (make it with " + how + ")");
        }
        // Each target with the flanks around it, merged per contig, the contigs in the
        // header's order (a tabix index numbers them in file order, a BCF's in header
        // order: the output must not depend on which).
        std::vector<std::pair<int, Target>> targets;
        const auto headerRank = [&](const Target& target) {
            const int rid = bcf_hdr_name2id(header, target.chrom.c_str());
            return rid >= 0 ? rid : std::numeric_limits<int>::max();
        };
        for (const std::string& text : input.regions) {
            Target target = parseRegion(text, *reference);
            const int tid = binary ? bcf_hdr_name2id(header, target.chrom.c_str())
                                   : tbx_name2id(tabix, target.chrom.c_str());
            if (tid < 0 && !reference->length(target.chrom)) {
                fail(exitUsageError, "--region " + text + ": neither the reference nor the VCF " +
                                         "has a contig '" + target.chrom + "'");
            }
            if (tid >= 0) { // a contig without records in the VCF gives none
                targets.emplace_back(tid, std::move(target));
            }
        }
        std::sort(targets.begin(), targets.end(), [&](const auto& a, const auto& b) {
            return std::tuple(headerRank(a.second), a.first, a.second.first) <
                   std::tuple(headerRank(b.second), b.first, b.second.first);
        });
        for (const auto& [tid, target] : targets) {
            const std::size_t first = target.first > flank ? target.first - flank : 1;
            const std::size_t last = target.last + flank;
            if (groups.empty() || groups.back().tid != tid || groups.back().last + 1 < first) {
                groups.push_back({tid, target.chrom, first, last, {}});
            }
            QueryGroup& g = groups.back();
            g.last = std::max(g.last, last);
            if (!g.targets.empty() && g.targets.back().second + 1 >= target.first) {
                g.targets.back().second = std::max(g.targets.back().second, target.last);
            } else {
                g.targets.emplace_back(target.first, target.last);
            }
        }
    }

    // The fixed columns of a VCF text line, checked before htslib parses it (in place):
    // htslib takes a line of fewer columns, a POS of "12x" or an empty REF without a word.
    void checkColumns(const kstring_t& text) const {
        const std::string_view whole(text.s != nullptr ? text.s : "", text.l);
        std::vector<std::string_view> columns;
        std::size_t from = 0;
        while (columns.size() < 8) {
            const std::size_t tab = whole.find('\t', from);
            columns.push_back(
                whole.substr(from, tab == std::string_view::npos ? whole.npos : tab - from));
            if (tab == std::string_view::npos) {
                break;
            }
            from = tab + 1;
        }
        const auto malformed = [&](const std::string& what) {
            fail(exitDataError, place() + ": malformed VCF record (" + what + "); stopped there");
        };
        if (columns.size() < 8) {
            malformed("fewer than 8 columns");
        }
        if (columns[0].empty()) {
            malformed("CHROM is empty");
        }
        const std::string_view pos = columns[1];
        if (pos.empty() || pos.size() > 12 ||
            !std::all_of(pos.begin(), pos.end(), [](char c) { return c >= '0' && c <= '9'; })) {
            malformed("POS is not a whole number: " + std::string(pos.substr(0, 20)));
        }
        if (columns[3].empty()) {
            malformed("REF is empty");
        }
        const std::string_view alt = columns[4];
        if (alt.empty() || alt.front() == ',' || alt.back() == ',' ||
            alt.find(",,") != std::string_view::npos) {
            malformed("an empty ALT allele");
        }
        // htslib reads a QUAL or an END it cannot parse as missing; here that is a fault of
        // the line, not a value to guess.
        if (const std::string quality(columns[5]); quality != ".") {
            char* end = nullptr;
            std::strtod(quality.c_str(), &end);
            if (quality.empty() || end != quality.c_str() + quality.size()) {
                malformed("QUAL is not a number: " + quality.substr(0, 20));
            }
        }
        const std::string_view info = columns[7];
        for (std::size_t at = 0; at < info.size();) {
            const std::size_t stop = std::min(info.find(';', at), info.size());
            const std::string_view entry = info.substr(at, stop - at);
            if (entry.starts_with("END=")) {
                const std::string_view value = entry.substr(4);
                if (value.empty() || value.size() > 12 ||
                    !std::all_of(value.begin(), value.end(),
                                 [](char c) { return c >= '0' && c <= '9'; })) {
                    malformed("INFO END is not a whole number: " +
                              std::string(value.substr(0, 20)));
                }
            }
            at = stop + 1;
        }
    }

    VcfCall callOfRecord() {
        // A contig or tag the header does not define is added by htslib and is no fault.
        const int faults = record->errcode & ~(BCF_ERR_CTG_UNDEF | BCF_ERR_TAG_UNDEF);
        if (bcf_unpack(record, BCF_UN_STR) != 0 || faults != 0 || record->n_allele < 1 ||
            record->pos < 0) {
            readFailed();
        }
        const char* contig = bcf_seqname(header, record);
        if (contig == nullptr) {
            readFailed();
        }
        VcfCall call;
        call.chrom = contig;
        call.position = static_cast<std::size_t>(record->pos) + 1;
        call.end =
            call.position + static_cast<std::size_t>(std::max<hts_pos_t>(record->rlen, 1)) - 1;
        call.id = record->d.id != nullptr ? record->d.id : ".";
        call.ref = record->d.allele[0];
        for (int k = 1; k < record->n_allele; ++k) {
            call.alts.emplace_back(record->d.allele[k]);
        }
        return call;
    }

    // The next record of a whole-file read, checked to be in order. VCF text is read a
    // line at a time here (not through bcf_read) so that the line can be checked before
    // htslib parses it in place.
    bool pullWhole(Entry& entry) {
        if (binary) {
            const int status = bcf_read(file, header, record);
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
                const int status = hts_getline(file, '\n', &line);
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
                if (line.l > 0) { // a blank line (a trailing one, say) holds no record
                    break;
                }
            }
            ++recordNumber;
            checkColumns(line);
            if (vcf_parse(&line, header, record) != 0) {
                readFailed();
            }
        }
        entry.call = callOfRecord();
        entry.target = true;
        const VcfCall& call = entry.call;
        if (call.chrom == currentContig) {
            if (call.position < lastPosition) {
                fail(exitDataError, place() + ": the VCF is not sorted (" + call.chrom + ":" +
                                        std::to_string(call.position) + " after " + call.chrom +
                                        ":" + std::to_string(lastPosition) +
                                        "); sort it with bcftools sort");
            }
        } else {
            if (finishedContigs.count(call.chrom) > 0) {
                fail(exitDataError, place() + ": the VCF is not sorted (contig " + call.chrom +
                                        " comes back after " + currentContig +
                                        "); sort it with bcftools sort");
            }
            // Sorted as bcftools sort writes it: contigs in the order the header lists
            // them (an index of a BCF lists them so, and so do the workflow's parts).
            if (!currentContig.empty() && record->rid < currentRid) {
                fail(exitDataError, place() + ": the VCF is not sorted (contig " + call.chrom +
                                        " after " + currentContig +
                                        ", but the header lists it first); sort it with "
                                        "bcftools sort");
            }
            if (!currentContig.empty()) {
                finishedContigs.insert(currentContig);
            }
            currentContig = call.chrom;
            currentRid = record->rid;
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
            if (iterator == nullptr) {
                const auto begin = static_cast<hts_pos_t>(g.first - 1);
                const auto end = static_cast<hts_pos_t>(g.last);
                iterator = binary ? bcf_itr_queryi(index, g.tid, begin, end)
                                  : tbx_itr_queryi(tabix, g.tid, begin, end);
                if (iterator == nullptr) {
                    fail(exitDataError, name + ": its index cannot be read for " + g.chrom);
                }
            }
            const int status = binary ? bcf_itr_next(file, iterator, record)
                                      : tbx_itr_next(file, tabix, iterator, &line);
            if (status < -1) {
                readFailed();
            }
            if (status == -1) {
                hts_itr_destroy(iterator);
                iterator = nullptr;
                deliveredTid = g.tid;
                deliveredLast = g.last;
                ++group;
                continue;
            }
            if (!binary) {
                checkColumns(line);
                if (vcf_parse(&line, header, record) != 0) {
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
    s.reference = std::make_unique<Reference>(input.referencePath);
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
    if (s.binary) {
        index = bcf_index_load3(s.input.vcfPath.c_str(), nullptr, HTS_IDX_SILENT_FAIL);
    } else if (hts_get_format(s.file)->compression == bgzf) {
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

std::optional<InputRecord> VcfReader::next() {
    return state_->next();
}

} // namespace zelnor::formats
