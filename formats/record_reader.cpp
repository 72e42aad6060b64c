#include "formats/record_reader.h"

#include "formats/fasta_sequence.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace zelnor::formats {

namespace {

// Whether any of the eight bytes of `word` is `byte` (the exact zero-byte test of
// word ^ byte repeated).
constexpr bool holdsByte(std::uint64_t word, char byte) {
    constexpr std::uint64_t ones = 0x0101010101010101;
    const std::uint64_t x = word ^ (ones * static_cast<unsigned char>(byte));
    return ((x - ones) & ~x & (ones << 7)) != 0;
}

// Whole lines (each ending with LF) joined without their line ends, LF or CR LF, into
// `joined`. Eight bytes without a LF are copied at once (most of a line of sixty); the
// others go one at a time, without a branch per byte (lines of one letter).
void joinLines(std::string_view lines, std::string& joined) {
    joined.resize(lines.size());
    const char* const in = lines.data();
    char* const out = joined.data();
    std::size_t kept = 0;
    char previous = '\n';
    for (std::size_t i = 0; i < lines.size();) {
        std::uint64_t word = 0;
        if (lines.size() - i >= sizeof word) {
            std::memcpy(&word, in + i, sizeof word);
            if (!holdsByte(word, '\n')) {
                std::memcpy(out + kept, &word, sizeof word);
                kept += sizeof word;
                i += sizeof word;
                previous = in[i - 1];
                continue;
            }
        }
        for (const std::size_t end = std::min(lines.size(), i + sizeof word); i < end; ++i) {
            const char c = in[i];
            const bool lineFeed = c == '\n';
            out[kept] = c;
            kept += lineFeed ? 0 : 1;
            kept -= lineFeed && previous == '\r' ? 1 : 0; // the CR of a CR LF
            previous = c;
        }
    }
    joined.resize(kept);
}

} // namespace

std::string plainTextNote(const Design& design) {
    if (design.refusal != RefusalKind::InvalidSequence) {
        return {};
    }
    if (design.detail.textIndex == 0) {
        return {};
    }
    if (design.detail.character == '[' || design.detail.character == '/') {
        return "bracket notation such as [A/G] is read in FASTA records (input that starts with "
               "a '>' header line)";
    }
    if (design.detail.character == '>') {
        return "a '>' line starts a FASTA record only when the input begins with one";
    }
    return {};
}

std::optional<std::size_t> countFastaRecords(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::vector<char> buffer(1 << 20);
    std::size_t count = 0;
    bool lineStart = true;
    bool first = true;
    for (;;) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got <= 0) {
            ::close(fd);
            if (got < 0) {
                return std::nullopt;
            }
            return count;
        }
        if (first && got >= 2 && static_cast<unsigned char>(buffer[0]) == 0x1f &&
            static_cast<unsigned char>(buffer[1]) == 0x8b) {
            ::close(fd);
            return std::nullopt; // gzip: not worth a second decompression
        }
        first = false;
        for (ssize_t i = 0; i < got; ++i) {
            if (lineStart && buffer[static_cast<std::size_t>(i)] == '>') {
                ++count;
            }
            lineStart = buffer[static_cast<std::size_t>(i)] == '\n';
        }
    }
}

RecordReader::RecordReader(ByteSource& source) : source_(source), lines_(source) {
    // A long run of blanks at the start goes to the plain-text reading as it comes (it is
    // blank lines before a FASTA header otherwise), so that it is not held.
    const char first = lines_.peekFirstNonBlank(
        std::size_t{1} << 20, [this](std::string_view blanks) { plainText_.add(blanks); });
    kind_ = first == '>' ? InputKind::Fasta : InputKind::PlainText;
}

std::optional<InputRecord> RecordReader::next() {
    if (done_) {
        return std::nullopt;
    }
    if (kind_ == InputKind::Fasta) {
        return nextFasta();
    }
    // The whole input as one record, read only as far as its outcome needs.
    done_ = true;
    bool more = plainText_.add(lines_.takeRest());
    std::string chunk(std::size_t{1} << 16, '\0');
    while (more) {
        const std::size_t got = source_.read(chunk.data(), chunk.size());
        if (got == 0) {
            break;
        }
        more = plainText_.add(std::string_view(chunk.data(), got));
    }
    return plainText_.finish();
}

std::string RecordReader::readHeader(std::string_view first, bool lineEnd) {
    // The first word after the '>' and any spaces or tabs; the rest of the line is
    // passed over.
    std::string name;
    bool started = false;
    bool ended = false;
    std::string_view piece = first.substr(1);
    for (;;) {
        for (const char c : piece) {
            if (ended) {
                break;
            }
            const bool blank = c == ' ' || c == '\t';
            if (!started && blank) {
                continue;
            }
            started = true;
            if (blank || c == '\r') {
                ended = true;
            } else {
                name += c;
            }
        }
        if (lineEnd || !lines_.nextPiece(piece, lineEnd)) {
            return name;
        }
    }
}

std::optional<InputRecord> RecordReader::nextFasta() {
    std::string_view piece;
    bool lineEnd = false;
    if (!pendingName_) {
        // Blank lines before the first header.
        bool lineStart = lines_.atLineStart();
        while (!pendingName_ && lines_.nextPiece(piece, lineEnd)) {
            if (lineStart && !piece.empty() && piece[0] == '>') {
                pendingName_ = readHeader(piece, lineEnd);
                break;
            }
            lineStart = lineEnd;
        }
        if (!pendingName_) {
            done_ = true;
            return std::nullopt;
        }
    }
    InputRecord record;
    record.index = index_++;
    record.name = std::move(*pendingName_);
    if (record.name.empty()) {
        record.name = "record" + std::to_string(record.index + 1);
    }
    pendingName_.reset();
    // The sequence lines joined, each without its line end (LF, or CR LF).
    FastaSequenceReading sequence;
    bool lineStart = true;
    bool heldReturn = false; // a CR that ended a piece: a line end only if the line ends
    for (;;) {
        // Whole lines at once while they are there (at a line start no CR is held).
        if (std::string_view lines; lineStart && lines_.nextLines(lines, '>')) {
            joinLines(lines, joined_);
            sequence.add(joined_);
            continue;
        }
        if (!lines_.nextPiece(piece, lineEnd)) {
            break;
        }
        if (lineStart && !piece.empty() && piece[0] == '>') {
            pendingName_ = readHeader(piece, lineEnd);
            break;
        }
        if (heldReturn && !(lineEnd && piece.empty())) {
            sequence.add("\r");
        }
        heldReturn = !piece.empty() && piece.back() == '\r';
        if (heldReturn) {
            piece.remove_suffix(1);
        }
        sequence.add(piece);
        if (lineEnd) {
            heldReturn = false;
        }
        lineStart = lineEnd;
    }
    if (!pendingName_) {
        done_ = true;
    }
    InputRecord read = sequence.finish();
    record.sequence = std::move(read.sequence);
    record.refused = std::move(read.refused);
    record.lettersLeftOut = read.lettersLeftOut;
    record.letterCount = read.letterCount;
    record.masked = std::move(read.masked);
    record.options.avoidPositions = std::move(read.options.avoidPositions);
    return record;
}

} // namespace zelnor::formats
