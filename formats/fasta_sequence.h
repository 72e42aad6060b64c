// A FASTA record's sequence as the design reads it, fed as it arrives: its lines joined,
// line ends removed. Every bracketed SNP ([A/G], either case, any of the six two-base
// pairs) becomes its IUPAC code. The record is refused (status Refused, kind
// InvalidSequence, its detail in words) for anything that is not one two-allele SNP in
// brackets or a DNA letter: an indel or multi-base allele ([A/-], [AT/G]), three alleles
// ([A/C/G]), an unclosed bracket, a non-DNA letter (with its position among the sequence's
// characters). The first fault in the sequence's order decides; the rest of the record is
// then passed over and not kept. The letters are held as a plain text's are (see
// PlainTextReading), so that a record of any length takes bounded memory.
#pragma once

#include "design/core/design.h"
#include "formats/input_record.h"
#include "formats/plain_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace zelnor::formats {

class FastaSequenceReading {
public:
    // `wholeLimit`: as PlainTextReading's.
    explicit FastaSequenceReading(std::size_t wholeLimit = PlainTextReading::wholeTextLimit)
        : letters_(wholeLimit) {}

    // The next characters of the sequence (line ends removed).
    void add(std::string_view raw);
    // The record's sequence, or its refusal (the reader's own, or the scan's of the
    // letters); its name and index are the caller's.
    InputRecord finish();

private:
    void closeBracket();

    std::optional<Design> refused_;
    std::size_t index_ = 0;       // characters of the sequence before the piece in hand
    std::size_t letterCount_ = 0; // letters so far: bases, codes and bracketed SNPs
    bool inBracket_ = false;
    std::size_t bracketIndex_ = 0;  // the open bracket's 1-based index
    std::size_t bracketLetter_ = 0; // the letter it stands for
    std::string bracket_;           // what is written inside it so far
    PlainTextReading letters_;
};

} // namespace zelnor::formats
