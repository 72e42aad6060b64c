// Records from an input: plain text (one record, exactly as the window reads its box) or
// FASTA / multi-FASTA (the first non-blank character is '>'), streamed one record at a
// time so that memory does not grow with the number of records.
#pragma once

#include "formats/byte_source.h"
#include "formats/input_record.h"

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
    ByteSource& source_;
    LineReader lines_;
    InputKind kind_ = InputKind::PlainText;
    bool done_ = false;
    std::size_t index_ = 0;
    std::optional<std::string> pendingHeader_;
};

// A FASTA record's sequence lines (joined, line ends removed) as the design reads them:
// every bracketed SNP ([A/G], either case, any of the six two-base pairs) becomes its
// IUPAC code. Returns the refusal (status Refused, kind InvalidSequence, its detail in
// words) for anything that is not one two-allele SNP in brackets or a DNA letter: an
// indel or multi-base allele ([A/-], [AT/G]), three alleles ([A/C/G]), an unclosed
// bracket, a non-DNA letter (with its position among the sequence's characters).
std::optional<Design> readFastaSequence(std::string_view raw, std::string& sequence);

// The number of records of an uncompressed FASTA file, counted by a quick pass over its
// bytes (lines that start with '>'); nothing for a compressed or unreadable file. For a
// progress line only: the batch itself never depends on it.
std::optional<std::size_t> countFastaRecords(const std::string& path);

// What a plain text holds that a FASTA record would read: a note for the detail line of
// a refused plain-text record (its design's refusal of the scan), or empty.
std::string plainTextNote(const Design& design);

} // namespace zelnor::formats
