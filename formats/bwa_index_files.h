// The files `bwa index FASTA` writes beside a FASTA (.amb .ann .bwt .pac .sa): checking
// that a complete, consistent index is there before the library reads it (the library
// ends the process on a bad file), reading its contig table, and building it when it is
// missing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::formats {

// The five index files, in the order they are renamed into place (.bwt last: a reader
// that sees it sees a whole index).
inline constexpr const char* bwaIndexSuffixes[] = {".amb", ".ann", ".pac", ".sa", ".bwt"};

struct BwaContig {
    std::string name;
    std::int64_t offset = 0; // into the packed sequence, 0-based
    std::int64_t length = 0;
};

// A stretch of ambiguous bases (N and the like) that the index holds as random bases.
struct BwaHole {
    std::int64_t offset = 0;
    std::int64_t length = 0;
};

// What .ann and .amb say, checked against the sizes of .pac, .bwt and .sa.
struct BwaIndexTable {
    std::int64_t packedLength = 0; // bases of all contigs together
    std::vector<BwaContig> contigs;
    std::vector<BwaHole> holes; // by offset
};

// Which of the five files exist beside the FASTA.
struct BwaIndexPresence {
    std::vector<std::string> present;
    std::vector<std::string> missing;
};
BwaIndexPresence bwaIndexPresence(const std::string& fasta);

// The contig table from the texts of fasta's .ann and .amb. Throws Fault (Malformed, one
// line naming `bwa index`) when either is not a BWA table or they do not agree.
BwaIndexTable parseBwaTables(std::string_view ann, std::string_view amb, const std::string& fasta);

// Reads and checks the index of fasta. Throws Fault: Unreadable (66) when a file cannot be read,
// Malformed (65) when one is truncated or does not belong with the others or with the FASTA's .fai;
// each message one line naming `bwa index`.
BwaIndexTable checkBwaIndex(const std::string& fasta);

// Builds the index of fasta beside it through the library, into temporary names renamed
// into place. progress receives the lines to show (what is built, the estimate, the
// time it took). Throws Fault: Unreadable (66) when the folder is not writable or the FASTA
// cannot be read, Malformed (65) when the library rejects the FASTA.
void buildBwaIndex(const std::string& fasta,
                   const std::function<void(const std::string&)>& progress);

// The expected time to build the index of a FASTA of this many bytes, seconds (measured
// on this project's benchmark machine, see docs/performance.md).
double bwaIndexEstimateSeconds(std::uintmax_t fastaBytes, bool gzipped);

} // namespace zelnor::formats
