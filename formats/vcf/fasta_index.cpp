/*
 * Turns the text of a .fai into entries, then holds one entry at a time against the bytes of its
 * FASTA file. One malformed line rejects the whole index, and the line widths this lets through
 * are what the later arithmetic divides by. The check works from both ends of a sequence:
 * backwards from its offset to the header line, then from its last base to whatever follows. No
 * state is kept between calls.
 */
#include "formats/vcf/fasta_index.h"

#include <algorithm>
#include <array>
#include <charconv>

namespace zelnor::formats {

namespace {

bool wholeNumber(std::string_view text, std::uint64_t& value) {
    // Nineteen digits always fit in 64 bits. An unsigned from_chars takes no sign or leading
    // blank, and the end test refuses trailing text such as "12x".
    if (text.empty() || text.size() > 19) {
        return false;
    }
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

// The longest header line the check looks back over.
constexpr std::uint64_t headerReach = std::uint64_t{1} << 20;

} // namespace

std::optional<std::vector<FaiEntry>> parseFai(std::string_view text) {
    std::vector<FaiEntry> entries;
    entries.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    while (!text.empty()) {
        // Without a LF, find gives npos and the size is used instead, so a last line with no line
        // end is still read. An empty line yields one empty field and so rejects the index.
        const std::size_t stop = std::min(text.find('\n'), text.size());
        std::string_view line = text.substr(0, stop);
        text.remove_prefix(std::min(stop + 1, text.size()));
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Up to six fields; a seventh makes the line malformed.
        std::array<std::string_view, 7> fields;
        std::size_t count = 0;
        for (std::size_t at = 0; count < fields.size();) {
            const std::size_t tab = line.find('\t', at);
            fields[count++] = line.substr(at, tab == line.npos ? line.npos : tab - at);
            if (tab == line.npos) {
                break;
            }
            at = tab + 1;
        }
        FaiEntry entry;
        std::uint64_t quality = 0;
        // A sixth field is checked as a number but its value is dropped; its presence alone marks
        // a FASTQ entry. Zero lineBases is refused because faiEntryFault divides by it.
        if ((count != 5 && count != 6) || fields[0].empty() ||
            !wholeNumber(fields[1], entry.length) || !wholeNumber(fields[2], entry.offset) ||
            !wholeNumber(fields[3], entry.lineBases) || !wholeNumber(fields[4], entry.lineBytes) ||
            (count == 6 && !wholeNumber(fields[5], quality)) || entry.lineBases == 0 ||
            entry.lineBytes < entry.lineBases) {
            return std::nullopt;
        }
        entry.name = std::string(fields[0]);
        entry.fastq = count == 6;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::optional<std::string> faiEntryFault(const FaiEntry& entry, const FileBytes& bytes, bool last) {
    // The header line: from the line end before it (or the file's start) to the line end
    // just before the first base.
    const std::string before = entry.offset > 0 ? bytes(entry.offset - 1, 1) : std::string();
    std::uint64_t start = 0;
    bool found = false;
    if (before == "\n") {
        const std::uint64_t lineEnd = entry.offset - 1;
        const std::uint64_t floor = lineEnd > headerReach ? lineEnd - headerReach : 0;
        // Goes back in blocks of 4096 bytes until one holds a LF: with lineEnd 10000 they start at
        // 5904, 1808 and 0. The comparison before each subtraction keeps the unsigned values from
        // wrapping.
        for (std::uint64_t to = lineEnd; to > floor && !found;) {
            const std::uint64_t from = std::max(floor, to > 4096 ? to - 4096 : 0);
            const std::string chunk = bytes(from, static_cast<std::size_t>(to - from));
            const std::size_t newline = chunk.rfind('\n');
            if (newline != std::string::npos) {
                start = from + newline + 1;
                found = true;
            }
            to = from;
        }
        // No LF down to byte 0 means the header is the file's first line, so start stays 0. If the
        // search stopped at a higher floor, the header counts as not found.
        found = found || floor == 0;
        if (found) {
            std::string header = bytes(start, static_cast<std::size_t>(lineEnd - start));
            if (!header.empty() && header.back() == '\r') {
                header.pop_back();
            }
            const std::string_view name(entry.name);
            // The name must be followed by the line's end, a space or a tab, so that chr1 does not
            // match the header >chr10.
            found = header.size() > name.size() && header[0] == '>' &&
                    std::string_view(header).substr(1, name.size()) == name &&
                    (header.size() == name.size() + 1 || header[name.size() + 1] == ' ' ||
                     header[name.size() + 1] == '\t');
        }
    }
    if (!found) {
        return "its sequence does not start just after its header line >" + entry.name +
               " (the index says byte " + std::to_string(entry.offset) + ")";
    }
    // Must come before the arithmetic below, where length - 1 would wrap for zero.
    if (entry.length == 0) {
        return std::nullopt; // an empty sequence: its header line is all there is
    }
    // The byte after the last base: a line end, blank lines, then '>' or the file's end
    // (a last line without its line end is the file's end too).
    const std::uint64_t lastBase = entry.offset +
                                   (entry.length - 1) / entry.lineBases * entry.lineBytes +
                                   (entry.length - 1) % entry.lineBases;
    const std::string notThere =
        "its " + std::to_string(entry.length) + " bases do not end where its sequence does";
    // With offset 6, length 130 and lines of 60 bases in 61 bytes, lastBase is 6 + 2 * 61 + 9 =
    // 137.
    const std::string base = bytes(lastBase, 1);
    if (base.size() != 1 || base[0] == '\n' || base[0] == '\r' || base[0] == '>') {
        return notThere;
    }
    bool lineEnded = false;
    for (std::uint64_t at = lastBase + 1;;) {
        const std::string next = bytes(at, 256);
        if (next.empty()) {
            return std::nullopt;
        }
        const std::size_t text = next.find_first_not_of("\r\n");
        // Kept across blocks, since the line end and the next '>' can fall in different reads of
        // 256 bytes.
        lineEnded = lineEnded || next.substr(0, text).find('\n') != std::string::npos;
        if (text == std::string::npos) {
            at += next.size();
            continue;
        }
        // Other text here means the sequence runs on beyond the length the index gives.
        if (!lineEnded || next[text] != '>') {
            return notThere;
        }
        if (last) {
            return "the index ends with it, but more contigs follow it in the file";
        }
        return std::nullopt;
    }
}

} // namespace zelnor::formats
