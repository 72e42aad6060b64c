#include "formats/record_reader.h"

#include "design/input/sequence_scan.h"
#include "formats/plain_text.h"

#include <algorithm>
#include <cctype>
#include <fcntl.h>
#include <unistd.h>
#include <vector>
#include <utility>

namespace zelnor::formats {

namespace {

// The IUPAC code of two distinct bases (upper case), or '\0'.
char codeOf(char first, char second) {
    const auto up = [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    };
    const char a = std::min(up(first), up(second));
    const char b = std::max(up(first), up(second));
    if (a == 'A' && b == 'C')
        return 'M';
    if (a == 'A' && b == 'G')
        return 'R';
    if (a == 'A' && b == 'T')
        return 'W';
    if (a == 'C' && b == 'G')
        return 'S';
    if (a == 'C' && b == 'T')
        return 'Y';
    if (a == 'G' && b == 'T')
        return 'K';
    return '\0';
}

Design refusal(std::string text, std::size_t index, char character) {
    Design design;
    design.status = DesignStatus::Refused;
    design.refusal = RefusalKind::InvalidSequence;
    design.detail.character = character;
    design.detail.textIndex = index;
    design.detail.text = std::move(text);
    return design;
}

// The first word of a header line after its '>'.
std::string headerName(std::string_view header) {
    header.remove_prefix(1);
    std::size_t start = 0;
    while (start < header.size() && (header[start] == ' ' || header[start] == '\t')) {
        ++start;
    }
    std::size_t end = start;
    while (end < header.size() && header[end] != ' ' && header[end] != '\t' &&
           header[end] != '\r') {
        ++end;
    }
    return std::string(header.substr(start, end - start));
}

} // namespace

std::optional<Design> readFastaSequence(std::string_view raw, std::string& sequence) {
    sequence.clear();
    sequence.reserve(raw.size());
    std::size_t letter = 0; // letters so far: bases, codes and bracketed SNPs
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (isBaseLetter(c) || isAmbiguityCode(c)) {
            ++letter;
            sequence += c;
            continue;
        }
        if (isSkippedCharacter(c)) {
            continue;
        }
        if (c != '[') {
            const auto byte = static_cast<unsigned char>(c);
            std::string shown = byte >= 0x21 && byte < 0x7f ? std::string(1, c) : "byte";
            return refusal("'" + shown + "' at position " + std::to_string(i + 1) +
                               " of the sequence is not a DNA letter",
                           i + 1, c);
        }
        const std::size_t close = raw.find(']', i);
        const std::size_t position = letter + 1;
        if (close == std::string_view::npos) {
            return refusal("the bracket at letter " + std::to_string(position) + " is not closed",
                           i + 1, c);
        }
        const std::string_view written = raw.substr(i + 1, close - i - 1);
        const std::string shown =
            "[" + std::string(written) + "] at letter " + std::to_string(position);
        // Spaces and tabs inside the bracket are skipped as they are in the sequence
        // ("[A / G]" is [A/G]).
        std::string inside;
        for (const char a : written) {
            if (a != ' ' && a != '\t') {
                inside += a;
            }
        }
        std::size_t alleles = 1;
        bool indel = false;
        bool multiBase = false;
        bool nonDna = false;
        std::size_t alleleLength = 0;
        for (const char a : inside) {
            if (a == '/') {
                indel = indel || alleleLength == 0;
                ++alleles;
                alleleLength = 0;
            } else if (a == '-') {
                indel = true;
                ++alleleLength;
            } else {
                ++alleleLength;
                multiBase = multiBase || alleleLength > 1;
                nonDna = nonDna || !isBaseLetter(a);
            }
        }
        indel = indel || alleleLength == 0;
        if (alleles > 2) {
            return refusal(shown + " has " + std::to_string(alleles) +
                               " alleles; only two-allele SNPs can be designed",
                           i + 1, c);
        }
        if (alleles < 2) {
            return refusal(shown + " is not two alleles written as [A/G]", i + 1, c);
        }
        if (indel) {
            return refusal(shown + " is an indel; only single-base SNPs can be designed", i + 1, c);
        }
        if (multiBase) {
            return refusal(shown +
                               " has a multi-base allele; only single-base SNPs can be designed",
                           i + 1, c);
        }
        if (nonDna) {
            return refusal(shown + " has an allele that is not A, C, G or T", i + 1, c);
        }
        const char code = codeOf(inside[0], inside[2]);
        if (code == '\0') {
            return refusal(shown + " has the same base twice", i + 1, c);
        }
        ++letter;
        sequence += code;
        i = close;
    }
    return std::nullopt;
}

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
    kind_ = lines_.peekFirstNonBlank() == '>' ? InputKind::Fasta : InputKind::PlainText;
}

std::optional<InputRecord> RecordReader::next() {
    if (done_) {
        return std::nullopt;
    }
    if (kind_ == InputKind::PlainText) {
        // The whole input as one record, read only as far as its outcome needs.
        done_ = true;
        PlainTextReading reading;
        bool more = reading.add(lines_.takeRest());
        std::string chunk(std::size_t{1} << 16, '\0');
        while (more) {
            const std::size_t got = source_.read(chunk.data(), chunk.size());
            if (got == 0) {
                break;
            }
            more = reading.add(std::string_view(chunk.data(), got));
        }
        return reading.finish();
    }

    std::string line;
    if (!pendingHeader_) {
        // Blank lines before the first header.
        while (lines_.next(line)) {
            if (!line.empty() && line[0] == '>') {
                pendingHeader_ = line;
                break;
            }
        }
        if (!pendingHeader_) {
            done_ = true;
            return std::nullopt;
        }
    }
    InputRecord record;
    record.index = index_++;
    record.name = headerName(*pendingHeader_);
    if (record.name.empty()) {
        record.name = "record" + std::to_string(record.index + 1);
    }
    pendingHeader_.reset();
    std::string raw;
    while (lines_.next(line)) {
        if (!line.empty() && line[0] == '>') {
            pendingHeader_ = line;
            break;
        }
        if (!line.empty() && line.back() == '\r') {
            line.pop_back(); // a CR LF line end
        }
        raw += line;
    }
    if (!pendingHeader_) {
        done_ = true;
    }
    if (auto refused = readFastaSequence(raw, record.sequence)) {
        record.refused = std::move(refused);
    }
    return record;
}

} // namespace zelnor::formats
