// A FASTA file's faidx index (.fai) read as text, and the check that one contig's entry
// agrees with the file: the index is trusted for every base a design is made of, so an
// index that lies (a stale one, one of another file, one cut short) must be caught
// before a primer is designed on the wrong bases. Pure functions over a byte reader, so
// that the checks are the same for a plain file and a bgzipped one read through .gzi.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::formats {

// One line of a .fai: NAME, LENGTH, OFFSET (of the first base), LINEBASES, LINEWIDTH
// (bases and bytes of a full line), and QUALOFFSET for a FASTQ index.
struct FaiEntry {
    std::string name;
    std::uint64_t length = 0;
    std::uint64_t offset = 0;
    std::uint64_t lineBases = 0;
    std::uint64_t lineBytes = 0;
    bool fastq = false;
};

// The entries of a .fai text in its order, or nothing when a line is not five (or six)
// tab-separated fields with whole numbers, a line of at least one base and no fewer
// bytes than bases.
std::optional<std::vector<FaiEntry>> parseFai(std::string_view text);

// Up to `count` bytes of the (uncompressed) file from `offset` on; fewer at its end, none
// past it.
using FileBytes = std::function<std::string(std::uint64_t offset, std::size_t count)>;

// What the file says against a FASTA entry, or nothing when they agree: the bytes just
// before its offset are its own header line (">NAME", then the line's end or white space
// and a description), and its last base is followed by a line end and then the next
// header ('>') or the end of the file; `last` (the entry of the greatest offset): the end
// of the file, so that an index cut short is caught too. Blank lines may follow a
// sequence. The text completes "the index says ... ".
std::optional<std::string> faiEntryFault(const FaiEntry& entry, const FileBytes& bytes, bool last);

} // namespace zelnor::formats
