// Records from an input: plain text (one record, exactly as the window reads its box) or
// FASTA / multi-FASTA (the first non-blank character is '>'), streamed one record at a
// time so that memory does not grow with the number of records.
#pragma once

#include "formats/byte_source.h"
#include "formats/input_record.h"
#include "formats/plain_text.h"

#include <optional>
#include <string>
#include <string_view>

namespace zelnor::formats {

class RecordReader {
public:
    explicit RecordReader(ByteSource& source);

    InputKind kind() const { return kind_; }

    // The next record in input order, or nothing at the end. Throws Fault when the
    // input cannot be read.
    std::optional<InputRecord> next();

private:
    std::optional<InputRecord> nextFasta();
    // The name of the header line whose first piece is `first` (its '>' included).
    std::string readHeader(std::string_view first, bool lineEnd);

    ByteSource& source_;
    LineReader lines_;
    InputKind kind_ = InputKind::PlainText;
    bool done_ = false;
    std::size_t index_ = 0;
    std::optional<std::string> pendingName_; // the next record's, its header already read
    PlainTextReading plainText_;             // fed from the start, in case the input is one
    std::string joined_; // a record's lines that arrived together, without their line ends
};

// The number of records of an uncompressed FASTA file, counted by a quick pass over its
// bytes (lines that start with '>'); nothing for a compressed or unreadable file. For a
// progress line only: the batch itself never depends on it.
std::optional<std::size_t> countFastaRecords(const std::string& path);

// What a plain text holds that a FASTA record would read: a note for the detail line of
// a refused plain-text record (its design's refusal of the scan), or empty.
std::string plainTextNote(const Design& design);

} // namespace zelnor::formats
