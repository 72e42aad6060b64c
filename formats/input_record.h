// One record of the input as the design reads it.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/explain/explanation.h"
#include "design/masks/masked_letters.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace zelnor::formats {

enum class InputKind {
    PlainText, // one record, read exactly as the window reads its box
    Fasta,     // one record per '>' header
    Vcf,       // one record per VCF line, the sequence taken from a reference genome
};

// Where a record built from a genome sits on it: the design's letter coordinates (1-based
// among the record's letters) turn into contig coordinates by adding `offset`.
struct GenomeLocation {
    std::string chrom;
    std::size_t offset = 0;   // contig position of letter k is k + offset
    std::size_t position = 0; // the VCF record's POS, 1-based
    std::string ref;          // the VCF REF and ALT columns as written (ALT: comma-separated)
    std::string alt;
    bool operator==(const GenomeLocation&) const = default;
};

// Another VCF record near a record's SNP: it may lie under a primer.
struct KnownVariant {
    std::string name;      // its ID, or CHROM:POS:REF:ALT
    std::size_t start = 0; // contig interval its REF bases cover, 1-based inclusive
    std::size_t end = 0;
    bool operator==(const KnownVariant&) const = default;
};

// A variant of a population VCF (--mask-vcf) under a record's text, masked there: no
// primer covers its bases.
struct MaskedVariant {
    std::string name;      // its ID, or CHROM:POS:REF:ALT
    std::size_t start = 0; // contig interval its REF bases cover, 1-based inclusive
    std::size_t end = 0;
    std::optional<double> alleleFrequency; // its largest ALT AF; nothing when it gives none
    bool operator==(const MaskedVariant&) const = default;
};

struct InputRecord {
    std::size_t index = 0; // 0-based, in input order
    std::string
        name; // FASTA: the header's first word; VCF: ID or CHROM:POS:REF:ALT; plain text: empty
    std::string sequence; // the text handed to the design (brackets already written as codes)
    // Set when the reader has refused the record itself (a bracket that is not one SNP,
    // a character that is not DNA): the design is not run and this is its result.
    std::optional<Design> refused;
    // Set when the record is not a design's input at all (a VCF indel, say): the reason,
    // written out with status "skipped"; the design is not run.
    std::optional<std::string> skipped;
    std::optional<GenomeLocation> location;   // VCF records
    std::vector<KnownVariant> nearbyVariants; // VCF: other records within the flanks
    // FASTA with a bracketed SNP, VCF: the uncertain letters (N, IUPAC codes) of the text,
    // in letter coordinates; each is in options.avoidPositions too.
    std::vector<MaskedLetter> masked;
    // VCF with --mask-vcf: the population's variants masked under the text (their bases
    // are in options.avoidPositions too).
    std::vector<MaskedVariant> maskedVariants;
    DesignOptions options; // passed to the design run
    // A plain text too long to hold (see PlainTextReading): `sequence` holds the letters
    // around the SNP that any design can use, the first of them the input's letter
    // lettersLeftOut + 1; letterCount counts the input's letters. 0 and 0 otherwise.
    std::size_t lettersLeftOut = 0;
    std::size_t letterCount = 0;
};

// A record with its design, ready to be written.
struct DesignedRecord {
    std::size_t index = 0;
    std::string name;
    InputKind kind = InputKind::PlainText;
    Design design;
    std::optional<std::string> skipped; // the reason; design is then empty
    std::optional<GenomeLocation> location;
    std::vector<KnownVariant> nearbyVariants;
    std::vector<MaskedLetter> masked;          // letter coordinates, as in InputRecord
    std::vector<MaskedVariant> maskedVariants; // contig coordinates, as in InputRecord
    // Why the design found what it found, when asked for (see the batch's explain hook).
    std::optional<Explanation> explanation = std::nullopt;
};

} // namespace zelnor::formats
