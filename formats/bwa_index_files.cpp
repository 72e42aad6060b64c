/*
 * Checks, reads and builds the set of files that BWA needs beside a FASTA. A check first asks
 * which of the five files exist, then parses the two text tables, and then uses the base count
 * they give to predict the exact sizes and headers of the binary files, so damage is found without
 * loading the genome. A build runs the library in a child process under temporary names, puts the
 * result through the same check, and only then renames it into place. Problems surface as Fault,
 * whose kind separates what cannot be read from what is inconsistent.
 */
#include "formats/bwa_index_files.h"

#include "formats/fault.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string_view>
#include <sys/wait.h>
#include <unistd.h>

extern "C" {
#include <bwa/bwa.h>
}

namespace zelnor::formats {

namespace fs = std::filesystem;

namespace {

// The block counts of BWA's occurrence array (bwt.h: OCC_INTERVAL 128, 2 bits a base,
// four 64-bit counts a block): the .bwt holds a 40-byte header, the BWT in 32-bit words
// and the counts, exactly.
constexpr std::uint64_t occInterval = 128;

std::string fileName(const std::string& path) {
    return fs::path(path).filename().string();
}

// Being noreturn, it lets callers carry on after a failed test without a return value of their
// own. The advice to run `bwa index` is added here, so callers pass only the specific problem.
[[noreturn]] void fail(FaultKind status, const std::string& fasta, const std::string& what) {
    throw Fault(status, "genome index of " + fasta + ": " + what + " (run `bwa index " + fasta +
                            "` to make it again)");
}

// The error_code overload keeps filesystem exceptions from escaping, so a vanished or unreadable
// file becomes a Fault like the rest.
std::uintmax_t sizeOf(const std::string& path, const std::string& fasta) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    if (error) {
        fail(FaultKind::Unreadable, fasta, fileName(path) + " cannot be read: " + error.message());
    }
    return size;
}

// Reads the first count 64-bit words in the machine's own byte order. A file shorter than that
// makes the read fail, so the caller gets either all the words or a Fault.
std::vector<std::uint64_t> readWords(const std::string& path, std::size_t count,
                                     const std::string& fasta) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint64_t> words(count);
    if (!in || !in.read(reinterpret_cast<char*>(words.data()),
                        static_cast<std::streamsize>(count * sizeof(std::uint64_t)))) {
        fail(FaultKind::Unreadable, fasta, fileName(path) + " cannot be read");
    }
    return words;
}

// Only a failed open is reported here. An empty file gives an empty string, which the table
// parsers then reject at their first line.
std::string readText(const std::string& path, const std::string& fasta) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        fail(FaultKind::Unreadable, fasta, fileName(path) + " cannot be read");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// .ann: "l_pac n_seqs seed", then per contig "gi name [comment]" and "offset len n_ambs".
BwaIndexTable readAnn(std::string_view text, const std::string& path, const std::string& fasta) {
    std::istringstream in{std::string(text)};
    const auto bad = [&](const std::string& why) {
        fail(FaultKind::Malformed, fasta,
             fileName(path) + " is not a BWA contig table (" + why + ")");
    };
    BwaIndexTable table;
    long long contigs = 0;
    unsigned long long seed = 0;
    // Every contig must hold at least one base, so more contigs than bases marks a bad table, and
    // the loop below cannot be sent off by an absurd count. The seed is read only to validate the
    // line.
    if (!(in >> table.packedLength >> contigs >> seed) || table.packedLength <= 0 || contigs <= 0 ||
        contigs > table.packedLength) {
        bad("bad first line");
    }
    std::int64_t next = 0;
    for (long long k = 0; k < contigs; ++k) {
        BwaContig contig;
        long long gi = 0;
        std::string rest;
        // The getline swallows the optional comment up to the line's end. Without it, the words of
        // the comment would be read as the offset and length that stand on the next line.
        if (!(in >> gi >> contig.name) || !std::getline(in, rest)) {
            bad("contig " + std::to_string(k + 1) + " has no name");
        }
        long long ambs = 0;
        // Contigs must lie end to end from 0, each starting where the last one stopped. The length
        // is compared with the room left rather than added to the offset, which could overflow:
        // with 100 bases in all and an offset of 60, at most 40 is accepted.
        if (!(in >> contig.offset >> contig.length >> ambs) || contig.offset != next ||
            contig.length <= 0 || contig.length > table.packedLength - contig.offset) {
            bad("contig " + contig.name + " has a bad place");
        }
        next = contig.offset + contig.length;
        table.contigs.push_back(std::move(contig));
    }
    // Catches a table whose contigs are each well placed but stop short of the total in the first
    // line.
    if (next != table.packedLength) {
        bad("the contigs do not add up to its length");
    }
    return table;
}

// .amb: "l_pac n_seqs n_holes", then per hole "offset len base".
void readAmb(std::string_view text, const std::string& path, const std::string& fasta,
             BwaIndexTable& table) {
    std::istringstream in{std::string(text)};
    long long length = 0;
    long long contigs = 0;
    long long holes = 0;
    // The totals must repeat those of the .ann, which ties the two files together. As each gap
    // covers at least one base, there cannot be more gaps than bases.
    if (!(in >> length >> contigs >> holes) || length != table.packedLength ||
        contigs != static_cast<long long>(table.contigs.size()) || holes < 0 ||
        holes > table.packedLength) {
        fail(FaultKind::Malformed, fasta,
             fileName(path) + " does not belong with the .ann beside it");
    }
    for (long long k = 0; k < holes; ++k) {
        BwaHole hole;
        std::string base;
        if (!(in >> hole.offset >> hole.length >> base) || hole.offset < 0 || hole.length <= 0 ||
            hole.offset > table.packedLength || hole.length > table.packedLength - hole.offset) {
            fail(FaultKind::Malformed, fasta,
                 fileName(path) + " has a bad gap " + std::to_string(k + 1));
        }
        table.holes.push_back(hole);
    }
    // Establishes the order by offset that BwaIndexTable promises its users, whatever order the
    // file had.
    std::sort(table.holes.begin(), table.holes.end(),
              [](const BwaHole& a, const BwaHole& b) { return a.offset < b.offset; });
}

void checkBinaries(const std::string& fasta, const BwaIndexTable& table) {
    // The BWT covers the genome and its reverse complement, hence twice the packed length.
    const std::uint64_t basesInBwt = 2 * static_cast<std::uint64_t>(table.packedLength);
    const std::string pac = fasta + ".pac";
    // Four bases go to a byte, and a last byte holds the remainder. For 10 bases that is 3 bytes
    // and 1, for 8 bases 2 bytes, a zero byte and 1: both are 4, as length / 4 + 2 gives.
    if (sizeOf(pac, fasta) != static_cast<std::uintmax_t>(table.packedLength / 4 + 2)) {
        fail(FaultKind::Malformed, fasta, fileName(pac) + " has the wrong size for its .ann");
    }
    const std::string bwt = fasta + ".bwt";
    const std::uintmax_t bwtBytes = sizeOf(bwt, fasta);
    // One block of counts for each started 128 bases and one more at the end, each 8 words of 32
    // bits. For a genome of 100 bases, the BWT has 200: 3 blocks, 13 + 24 = 37 words, and a file
    // of 40 + 148 = 188 bytes.
    const std::uint64_t occBlocks = (basesInBwt + occInterval - 1) / occInterval + 1;
    const std::uint64_t words = (basesInBwt + 15) / 16 + occBlocks * 8;
    if (bwtBytes != 40 + 4 * words) {
        fail(FaultKind::Malformed, fasta,
             fileName(bwt) + " has the wrong size for its .ann (a partial "
                             "or foreign index)");
    }
    const auto header = readWords(bwt, 5, fasta); // primary, L2[1..4]
    // The L2 values are running totals of the bases, so they may not fall, and the last equals the
    // BWT's length. The primary row may equal that length, since the $ adds one row.
    if (header[4] != basesInBwt || header[0] > basesInBwt || header[1] > header[2] ||
        header[2] > header[3] || header[3] > header[4]) {
        fail(FaultKind::Malformed, fasta, fileName(bwt) + " does not belong with its .ann");
    }
    const std::string sa = fasta + ".sa";
    const std::uintmax_t saBytes = sizeOf(sa, fasta);
    // Seven header words of 8 bytes; this has to hold before they are read.
    if (saBytes < 56) {
        fail(FaultKind::Malformed, fasta, fileName(sa) + " is truncated");
    }
    const auto saHeader = readWords(sa, 7, fasta); // primary, L2[1..4], interval, length
    const std::uint64_t interval = saHeader[5];
    // The .sa repeats the .bwt's primary and totals, so a mismatch shows files from different
    // builds. A zero interval is refused here because the next step divides by it.
    if (saHeader[0] != header[0] || saHeader[6] != basesInBwt || interval == 0 ||
        !std::equal(header.begin() + 1, header.end(), saHeader.begin() + 1)) {
        fail(FaultKind::Malformed, fasta, fileName(sa) + " does not belong with its .bwt");
    }
    // Rows 0 to basesInBwt are sampled every interval rows, and the sample of row 0 is not stored.
    // With 200 bases and an interval of 32 there are 7 samples, 6 of them in the file: 56 + 48 =
    // 104 bytes.
    const std::uint64_t samples = (basesInBwt + interval) / interval;
    if (saBytes != 56 + 8 * (samples - 1)) {
        fail(FaultKind::Malformed, fasta, fileName(sa) + " has the wrong size for its .bwt");
    }
}

// The FASTA's own index, when there is one, must list the same contigs.
void checkAgainstFai(const std::string& fasta, const BwaIndexTable& table) {
    std::ifstream in(fasta + ".fai");
    if (!in) {
        return;
    }
    std::string line;
    std::size_t k = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        long long length = 0;
        // Lines without a name and a length, such as blank ones, are skipped and do not advance k.
        if (!(fields >> name >> length)) {
            continue;
        }
        if (k >= table.contigs.size() || table.contigs[k].name != name ||
            table.contigs[k].length != length) {
            fail(FaultKind::Malformed, fasta,
                 "its .ann lists other contigs than " + fileName(fasta + ".fai") +
                     " (an index of another FASTA?)");
        }
        ++k;
    }
    // A .fai that ends early is a mismatch too; one with no usable line says nothing and is let
    // through.
    if (k != 0 && k != table.contigs.size()) {
        fail(FaultKind::Malformed, fasta,
             "its .ann lists other contigs than " + fileName(fasta + ".fai") +
                 " (an index of another FASTA?)");
    }
}

// A bare file name has an empty parent path, which access would reject, so the current folder
// stands in for it.
bool folderWritable(const std::string& fasta) {
    fs::path folder = fs::path(fasta).parent_path();
    if (folder.empty()) {
        folder = ".";
    }
    return ::access(folder.c_str(), W_OK) == 0;
}

// Gives the last non-empty line, or an empty string when the log is missing or blank; the caller
// then leaves the reason out.
std::string lastLine(const std::string& path) {
    std::ifstream in(path);
    std::string line;
    std::string last;
    while (std::getline(in, line)) {
        if (!line.empty()) {
            last = line;
        }
    }
    return last;
}

// A duration for a progress line: seconds, minutes or hours.
std::string durationText(double seconds) {
    char text[64];
    // Seconds and minutes are rounded up, so a short job does not show as 0: 0.5 gives "1 s", 150
    // gives "3 min", and 9000 gives "2.5 h".
    if (seconds < 120.0) {
        std::snprintf(text, sizeof text, "%.0f s", std::ceil(seconds));
    } else if (seconds < 7200.0) {
        std::snprintf(text, sizeof text, "%.0f min", std::ceil(seconds / 60.0));
    } else {
        std::snprintf(text, sizeof text, "%.1f h", seconds / 3600.0);
    }
    return text;
}

} // namespace

// The .ann goes first because the .amb is validated against its length and contig count.
BwaIndexTable parseBwaTables(std::string_view ann, std::string_view amb, const std::string& fasta) {
    BwaIndexTable table = readAnn(ann, fasta + ".ann", fasta);
    readAmb(amb, fasta + ".amb", fasta, table);
    return table;
}

BwaIndexPresence bwaIndexPresence(const std::string& fasta) {
    BwaIndexPresence presence;
    for (const char* suffix : bwaIndexSuffixes) {
        std::error_code error;
        (fs::is_regular_file(fasta + suffix, error) ? presence.present : presence.missing)
            .push_back(fasta + suffix);
    }
    return presence;
}

// Runs from cheap to costly: presence, then the text tables, then the binaries, whose expected
// sizes come from those tables. The message tells an absent index from a partial one, naming the
// files that lack.
BwaIndexTable checkBwaIndex(const std::string& fasta) {
    const BwaIndexPresence presence = bwaIndexPresence(fasta);
    if (!presence.missing.empty()) {
        std::string names;
        for (const std::string& path : presence.missing) {
            names += (names.empty() ? "" : ", ") + fileName(path);
        }
        fail(FaultKind::Unreadable, fasta,
             (presence.present.empty() ? "no index files" : "a partial index, without " + names));
    }
    BwaIndexTable table =
        parseBwaTables(readText(fasta + ".ann", fasta), readText(fasta + ".amb", fasta), fasta);
    checkBinaries(fasta, table);
    checkAgainstFai(fasta, table);
    return table;
}

double bwaIndexEstimateSeconds(std::uintmax_t fastaBytes, bool gzipped) {
    // About 3 bases a byte of gzip; BWA's "is" algorithm (under 50 Mb) about 0.5 s a Mb,
    // its blockwise one (larger genomes) about 1.5 s a Mb (docs/performance.md).
    const double megabases = static_cast<double>(fastaBytes) * (gzipped ? 3.0 : 1.0) / 1e6;
    // The rate is chosen by the expanded size: 30 MB of gzip counts as 90 Mb and gives 135.5 s,
    // while 10 MB of plain text gives 5.5 s. The half second is a floor for tiny files.
    return megabases * (megabases > 50.0 ? 1.5 : 0.5) + 0.5;
}

void buildBwaIndex(const std::string& fasta,
                   const std::function<void(const std::string&)>& progress) {
    {
        std::ifstream probe(fasta, std::ios::binary);
        char first = 0;
        // Reading one byte tells an empty file from a usable one, which opening alone would not.
        if (!probe || !probe.get(first)) {
            throw Fault(FaultKind::Unreadable, "genome " + fasta + " cannot be read (or is empty)");
        }
    }
    // Tested before the long build starts, since the temporary files, the log and the final names
    // all live in this folder.
    if (!folderWritable(fasta)) {
        throw Fault(FaultKind::Unreadable, "genome " + fasta +
                                               " has no BWA index and its folder is not "
                                               "writable: run `bwa index " +
                                               fasta + "` where it can write");
    }
    // The length test comes first because size() - 3 would wrap around on a shorter name.
    const bool gzipped = fasta.size() > 3 && fasta.compare(fasta.size() - 3, 3, ".gz") == 0;
    const double estimate = bwaIndexEstimateSeconds(sizeOf(fasta, fasta), gzipped);
    progress("building the BWA index of " + fasta + " (about " + durationText(estimate) +
             "; done once, `bwa index` makes the same files)");
    // A steady clock, so that a change of the system time during the build does not distort the
    // duration.
    const auto started = std::chrono::steady_clock::now();

    // The library writes its own progress to standard error and ends the process on a bad
    // FASTA: it runs in a child, its messages kept in a log beside the temporary files.
    std::random_device entropy;
    // Staying in the FASTA's folder keeps the later renames within one file system. The process id
    // and a random number keep simultaneous builds from writing to the same names.
    const std::string prefix = fasta + ".zelnor-" + std::to_string(::getpid()) + "-" +
                               std::to_string(entropy() % 1000000) + ".tmp";
    const std::string log = prefix + ".log";
    const auto cleanUp = [&] {
        for (const char* suffix : bwaIndexSuffixes) {
            std::remove((prefix + suffix).c_str());
        }
        std::remove(log.c_str());
    };
    // Output still buffered at the fork would be copied into the child and written twice.
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) {
        throw Fault(FaultKind::Unreadable,
                    "genome " + fasta + ": cannot start the index build: " + std::strerror(errno));
    }
    if (child == 0) {
        const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            ::dup2(out, STDERR_FILENO);
            ::dup2(out, STDOUT_FILENO);
        }
        bwa_verbose = 3;
        // Algorithm 0 lets BWA choose by genome size, which is what the estimate assumes.
        const int status = bwa_idx_build(fasta.c_str(), prefix.c_str(), 0, 10000000);
        // _exit does not flush stdio, so the messages are pushed to the log first. It also skips
        // the exit handlers and static destructors inherited from the parent, which must run only
        // there.
        std::fflush(nullptr);
        ::_exit(status == 0 ? 0 : 1);
    }
    int status = 0;
    // A signal can interrupt the wait while the child still runs, so it is taken up again.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // A child killed by a signal counts as failed, like one with a nonzero status. The reason is
    // read before cleanUp, which deletes the log.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        const std::string why = lastLine(log);
        cleanUp();
        throw Fault(FaultKind::Malformed, "genome " + fasta + ": `bwa index` could not index it" +
                                              (why.empty() ? std::string() : " (" + why + ")"));
    }
    // An index of no sequence at all (a file that is not a FASTA) is not put in place.
    try {
        (void)checkBwaIndex(prefix);
    } catch (const Fault&) {
        // The caught Fault speaks of the temporary prefix, so it is replaced by one that names the
        // user's FASTA.
        cleanUp();
        throw Fault(FaultKind::Malformed, "genome " + fasta +
                                              ": `bwa index` found no DNA sequence in it (not a "
                                              "FASTA?)");
    }
    for (const char* suffix : bwaIndexSuffixes) {
        std::error_code error;
        fs::rename(prefix + suffix, fasta + suffix, error);
        if (error) {
            cleanUp();
            throw Fault(FaultKind::Unreadable,
                        "genome " + fasta + ": cannot put the index in place: " + error.message());
        }
    }
    // The index files have left their temporary names by now, so only the log remains to be
    // removed.
    std::remove(log.c_str());
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    progress("built the BWA index of " + fasta + " in " + durationText(took));
}

} // namespace zelnor::formats
