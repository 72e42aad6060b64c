/*
 * Opens a FASTA reference and answers two questions about its contigs: how long one is and which
 * bases lie in a stretch of it. The constructor refuses unusable files first, then builds a
 * missing index, then loads the index twice: into htslib for the queries and as parsed entries to
 * compare with the file's own bytes. Those bytes come through a handle separate from htslib's.
 * Call length() before fetch(): the first length() of a contig checks its index entry, while
 * fetch() just notices missing bases. length() records that check even though it is const, so
 * threads sharing an object must take turns.
 */
#include "formats/vcf/reference_genome.h"

#include "formats/fault.h"
#include "formats/vcf/file_access.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace zelnor::formats {

namespace {

[[noreturn]] void fail(FaultKind kind, const std::string& message) {
    throw Fault(kind, message);
}

// The process's file-creation mask, read without changing it (umask(2) can only swap).
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        // rfind from position 0 is a prefix test. The number after the label is octal and strtoul
        // skips the blanks before it, so a mask of 0022 is read as 18 decimal, which is 022.
        if (line.rfind("Umask:", 0) == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    // Reached when /proc is not mounted or has no such line; the usual mask then gives the index
    // mode 0644.
    return 022;
}

// A new empty file beside `final` (FINAL.tmp-XXXXXX) with the permissions a plain create
// would give it; its path.
std::string temporaryBeside(const std::string& final) {
    // mkstemp writes the final letters over the X's, so it needs a writable buffer that ends in a
    // zero byte, not the string itself.
    std::vector<char> name(final.begin(), final.end());
    const std::string tail = ".tmp-XXXXXX";
    name.insert(name.end(), tail.begin(), tail.end());
    name.push_back('\0');
    // mkstemp creates the file as 0600, which would lock other users out of a shared index. The
    // fchmod below widens it: 0666 without a mask of 022 is 0644. The descriptor is closed at once
    // because htslib reopens the file by name; the caller must rename or remove it.
    const int fd = ::mkstemp(name.data());
    if (fd < 0) {
        fail(FaultKind::Unreadable,
             "cannot write the index " + quoted(final) + ": " + systemReason(errno));
    }
    ::fchmod(fd, 0666 & ~currentUmask());
    ::close(fd);
    return name.data();
}

// Builds the .fai (and for bgzip the .gzi) of `path` into temporary files in its folder
// and renames them into place, the .gzi first: a .fai that exists is always whole, and
// so is the .gzi it needs. Runs started together each build and rename; the last rename
// wins with the same bytes.
void buildIndex(const std::string& path, bool bgzipped) {
    const std::string fai = temporaryBeside(path + ".fai");
    const std::string gzi = bgzipped ? temporaryBeside(path + ".gzi") : std::string();
    // Run after any failure below. If the .gzi has already been renamed, its temporary name is
    // gone and the remove fails without harm.
    const auto removeBoth = [&] {
        std::remove(fai.c_str());
        if (bgzipped) {
            std::remove(gzi.c_str());
        }
    };
    // The null .gzi name is for a plain file, which needs no table of compressed blocks.
    if (fai_build3(path.c_str(), fai.c_str(), bgzipped ? gzi.c_str() : nullptr) != 0) {
        removeBoth();
        fail(FaultKind::Malformed, "cannot index the reference " + quoted(path) +
                                       ": it is not a well-formed FASTA file (samtools faidx " +
                                       path + " says why)");
    }
    // The || stops at a failed .gzi rename, so no .fai appears without the .gzi it needs. Both
    // temporaries lie in the target's folder, which keeps each rename a single replacement within
    // one file system.
    if ((bgzipped && std::rename(gzi.c_str(), (path + ".gzi").c_str()) != 0) ||
        std::rename(fai.c_str(), (path + ".fai").c_str()) != 0) {
        // Saved first, since the removals can overwrite errno.
        const int error = errno;
        removeBoth();
        fail(FaultKind::Unreadable, "cannot write the index of the reference " + quoted(path) +
                                        ": " + systemReason(error));
    }
}

} // namespace

// The file's bytes by uncompressed offset: pread on a plain file, the .gzi on bgzip.
struct ReferenceGenome::Bytes {
    // The constructor opens one of the two, by the file's compression; -1 and null mark the one
    // left unopened. The destructor also runs when the constructor throws after creating this
    // object.
    int fd = -1;
    BGZF* bgzf = nullptr;

    ~Bytes() {
        if (fd >= 0) {
            ::close(fd);
        }
        if (bgzf != nullptr) {
            bgzf_close(bgzf);
        }
    }

    // Returns fewer bytes than asked at the end of the file or on a read error, and none when the
    // seek fails; callers tell by the size of the result.
    std::string read(std::uint64_t offset, std::size_t count) {
        std::string out(count, '\0');
        std::size_t got = 0;
        if (bgzf != nullptr) {
            // Seeking by uncompressed offset works through the .gzi, which must be loaded into
            // this handle beforehand.
            if (bgzf_useek(bgzf, static_cast<off_t>(offset), SEEK_SET) < 0) {
                return {}; // past the end
            }
            const ssize_t n = bgzf_read(bgzf, out.data(), count);
            got = n > 0 ? static_cast<std::size_t>(n) : 0;
        } else {
            // pread may deliver part of the request, so it is repeated from where it stopped; zero
            // (end of file) or an error ends the loop.
            while (got < count) {
                const ssize_t n =
                    ::pread(fd, out.data() + got, count - got, static_cast<off_t>(offset + got));
                if (n <= 0) {
                    break;
                }
                got += static_cast<std::size_t>(n);
            }
        }
        out.resize(got);
        return out;
    }
};

ReferenceGenome::ReferenceGenome(const std::string& path) : path_(path) {
    requireReadable(path, "the reference ");
    const std::string name = quoted(path);
    // The reference is read by its index, at the places the records ask for: a pipe
    // (--reference <(zcat ref.fa.gz)) cannot be.
    if (struct stat file{}; ::stat(path.c_str(), &file) == 0 && !S_ISREG(file.st_mode)) {
        fail(FaultKind::Unreadable,
             "the reference " + name +
                 " is not a regular file (a pipe?): it is read by its index, so "
                 "give a FASTA file, plain or bgzipped");
    }
    int compression = 0; // 0 plain, 1 gzip, 2 bgzf (htslib's bgzf_compression)
    // A probe that cannot be opened leaves 0, and the file goes on as a plain one to the index
    // steps.
    if (BGZF* probe = bgzf_open(path.c_str(), "r"); probe != nullptr) {
        compression = bgzf_compression(probe);
        bgzf_close(probe);
    }
    if (compression == 1) {
        fail(FaultKind::Malformed,
             "the reference " + name +
                 " is gzip-compressed, which cannot be indexed: recompress it "
                 "with bgzip (zcat | bgzip) and index it with samtools faidx");
    }
    const bool bgzipped = compression == 2;
    // One missing half is enough to build both again, so the pair comes from the same reading of
    // the file. For a plain file a .gzi is not looked at.
    const bool missing = !pathExists(path + ".fai") || (bgzipped && !pathExists(path + ".gzi"));
    // Folder permission matters just when something must be written: a reference in a read-only
    // folder works if its index is there.
    if (missing && ::access(folderOf(path).c_str(), W_OK) != 0) {
        fail(FaultKind::Unreadable, "the reference " + name + " has no index (" + path + ".fai" +
                                        (bgzipped ? " and .gzi" : "") +
                                        ") and its folder is not writable: make it with samtools "
                                        "faidx " +
                                        path);
    }
    if (missing) {
        buildIndex(path, bgzipped);
    }
    const std::string rebuild = ": rebuild it with samtools faidx " + path;
    const std::string faiPath = path + ".fai";
    const std::string gziPath = path + ".gzi";
    // The flags are 0, without FAI_CREATE, so htslib never writes an index in place itself; that
    // is left to buildIndex and its renames.
    fai_.reset(fai_load3(path.c_str(), faiPath.c_str(), bgzipped ? gziPath.c_str() : nullptr, 0));
    if (fai_ == nullptr) {
        fail(FaultKind::Malformed,
             "the index of the reference " + name + " cannot be read" + rebuild);
    }
    std::ostringstream text;
    // Copying an empty file also sets the fail state of `text`, so that state alone is not taken
    // for a read error; an empty index goes on to the checks below.
    if (std::ifstream in(faiPath, std::ios::binary); !(in && text << in.rdbuf()) && in.bad()) {
        fail(FaultKind::Unreadable,
             "cannot read the index " + quoted(faiPath) + ": " + systemReason(errno));
    }
    auto entries = parseFai(text.view());
    if (!entries) {
        fail(FaultKind::Malformed,
             "the index of the reference " + name + " is malformed" + rebuild);
    }
    if (entries->empty() || faidx_nseq(fai_.get()) == 0) {
        fail(FaultKind::Malformed,
             "the index of the reference " + name + " names no contig" + rebuild);
    }
    bytes_ = std::make_unique<Bytes>();
    if (bgzipped) {
        bytes_->bgzf = bgzf_open(path.c_str(), "r");
        // The suffix is appended to the path, so this loads the same file as gziPath.
        if (bytes_->bgzf == nullptr || bgzf_index_load(bytes_->bgzf, path.c_str(), ".gzi") != 0) {
            fail(FaultKind::Malformed, "the index of the reference " + name + " (" + gziPath +
                                           ") cannot be read" + rebuild);
        }
    } else {
        bytes_->fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (bytes_->fd < 0) {
            fail(FaultKind::Unreadable,
                 "cannot read the reference " + name + ": " + systemReason(errno));
        }
    }
    // The keys of byName_ are views that own no text, so the entries move to their final place
    // first and must not change afterwards.
    entries_ = std::move(*entries);
    byName_.reserve(entries_.size());
    std::size_t last = 0;
    for (std::size_t k = 0; k < entries_.size(); ++k) {
        // emplace keeps the first entry of a repeated name.
        byName_.emplace(entries_[k].name, k);
        // Index order need not be file order, so the greatest offset decides: with offsets 6, 5000
        // and 90, `last` is 1. Starting from 0 is valid because an empty index was refused above.
        if (entries_[k].offset > entries_[last].offset) {
            last = k;
        }
    }
    // The contig that ends the file: an index cut short, or one of another file, ends
    // elsewhere.
    check(entries_[last], true);
}

// Defined here, where Bytes is a complete type, as its unique_ptr needs to delete it.
ReferenceGenome::~ReferenceGenome() = default;

void ReferenceGenome::FaiClose::operator()(faidx_t* fai) const {
    fai_destroy(fai);
}

// Needs bytes_ to be open. `last` is handed on to faiEntryFault and is true for the contig with
// the greatest offset, checked by the constructor.
void ReferenceGenome::check(const FaiEntry& entry, bool last) const {
    if (entry.fastq) {
        return; // a FASTQ reference: its records are not FASTA lines
    }
    const FileBytes bytes = [this](std::uint64_t offset, std::size_t count) {
        return bytes_->read(offset, count);
    };
    if (auto fault = faiEntryFault(entry, bytes, last)) {
        fail(FaultKind::Malformed, "the index of the reference " + quoted(path_) +
                                       " does not match it at contig " + entry.name + " (" +
                                       *fault + "): rebuild it with samtools faidx " + path_);
    }
}

std::optional<std::size_t> ReferenceGenome::length(const std::string& chrom) const {
    // htslib 1.16 has no 64-bit length query; its int covers every contig up to 2^31 - 1.
    const int length = faidx_seq_len(fai_.get(), chrom.c_str());
    if (length < 0) {
        return std::nullopt;
    }
    // insert reports true the first time a name comes, so the file is read for the check once per
    // contig, not at each query. Unknown names have returned above and are not recorded.
    if (checked_.insert(chrom).second) {
        if (const auto found = byName_.find(chrom); found != byName_.end()) {
            check(entries_[found->second], false);
        }
    }
    return static_cast<std::size_t>(length);
}

// htslib counts from 0 with an inclusive end: bases 101..110 become 100..109, and `got` must be
// 10. `first` must be at least 1, or the unsigned subtraction wraps.
std::string ReferenceGenome::fetch(const std::string& chrom, std::size_t first,
                                   std::size_t last) const {
    hts_pos_t got = 0;
    char* bases = faidx_fetch_seq64(fai_.get(), chrom.c_str(), static_cast<hts_pos_t>(first - 1),
                                    static_cast<hts_pos_t>(last - 1), &got);
    // htslib trims a stretch that runs past the indexed length, so such a request also comes back
    // short and is refused.
    const bool whole = bases != nullptr && got == static_cast<hts_pos_t>(last - first + 1);
    std::string out = whole ? std::string(bases, static_cast<std::size_t>(got)) : std::string();
    // The buffer is allocated by htslib and owned by the caller; it is freed before the throw
    // below, and free accepts null.
    std::free(bases);
    if (!whole) {
        fail(FaultKind::Malformed, "the reference " + quoted(path_) + " holds fewer bases of " +
                                       chrom +
                                       " than its index says (a truncated file or a stale index: "
                                       "rebuild it with samtools faidx " +
                                       path_ + ")");
    }
    return out;
}

} // namespace zelnor::formats
