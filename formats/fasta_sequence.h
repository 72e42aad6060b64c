// A FASTA record's sequence as the design reads it, fed as it arrives: its lines joined,
// line ends removed. Every bracketed SNP ([A/G], either case, any of the six two-base
// pairs) becomes its IUPAC code. The record is refused (status Refused, kind
// InvalidSequence, its detail in words) for anything that is not one two-allele SNP in
// brackets or a DNA letter: an indel or multi-base allele ([A/-], [AT/G]), three alleles
// ([A/C/G]), an unclosed bracket, a non-DNA letter (with its position among the sequence's
// characters). The first fault in the sequence's order decides; the rest of the record is
// then passed over and not kept. The letters are held as a plain text's are (see
// PlainTextReading), so that a record of any length takes bounded memory.
//
// Masked letters: with exactly one SNP in brackets, every other N or IUPAC code (two or
// three bases, either case) is handed on as its placeholder base and listed in the
// record's `masked` (input letter positions) and options.avoidPositions (the positions of
// the letters handed on): no primer may cover it. Without a bracket an N is refused as
// before (the detail says to mark the SNP with brackets) and so is a record with several
// codes (the scan's "more than one SNP", with the same advice). Until a bracket is seen the
// letters are also kept as written, up to the whole-text limit, so that a record without
// one reads exactly as before; past the limit without a bracket codes are handed on as
// written. A record cut to the letters around its SNP lists only the masked letters among
// those: no primer can lie on the others.

#include "design/core/design.h"
#include "formats/input_record.h"
#include "formats/plain_text.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor::formats {

class FastaSequenceReading {
public:
    // `wholeLimit`: as PlainTextReading's.
    explicit FastaSequenceReading(std::size_t wholeLimit = PlainTextReading::wholeTextLimit)
        : wholeLimit_(wholeLimit), letters_(wholeLimit) {}

    // The next characters of the sequence (line ends removed).
    void add(std::string_view raw);
    // The record's sequence, or its refusal (the reader's own, or the scan's of the
    // letters); its name and index are the caller's.
    InputRecord finish();

private:
    void closeBracket();
    // `count` letters `c` to mask, the first at text index `at`: their placeholders go on,
    // they are listed. While the letters are kept as written the run ends at the letter
    // that outgrows the whole-text limit.
    void mask(char c, std::size_t at, std::size_t count);
    // No bracket so far and the text outgrows what is kept as written: the codes masked
    // so far are handed on as written after all.
    void stopProvisionalMasks();
    std::optional<Design> nRefusal() const;

    struct Uncertain {
        char base = '\0';
        std::size_t textIndex = 0; // 1-based index among the sequence's characters
    };
    std::size_t wholeLimit_;
    std::size_t brackets_ = 0;
    // The masked letters, as runs; in a record cut to the letters around its SNP only
    // those that may be among them, so that endless Ns take bounded memory.
    MaskedRuns uncertain_;
    std::optional<Uncertain>
        firstN_; // the first N (or three-base code): a refusal without a bracket
    bool keepWritten_ = true;
    std::string written_; // the letters as written while no bracket has been seen

    std::optional<Design> refused_;
    std::size_t index_ = 0;       // characters of the sequence before the piece in hand
    std::size_t letterCount_ = 0; // letters so far: bases, codes and bracketed SNPs
    bool inBracket_ = false;
    std::size_t bracketIndex_ = 0;  // the open bracket's 1-based index
    std::size_t bracketLetter_ = 0; // the letter it stands for
    // What is written inside it so far: its first bracketShown characters, which the
    // refusal shows, and its alleles judged as the characters arrive, so that a bracket
    // that never closes takes bounded memory.
    static constexpr std::size_t bracketShown = 64;
    void addToBracket(char c);
    // The characters of `text` inside the open bracket; the index of the ']' that closes
    // it, or npos when it stays open.
    std::size_t addToBracket(std::string_view text);
    std::string bracket_;
    bool bracketCut_ = false;
    std::string inside_; // its first three characters other than spaces and tabs
    std::size_t alleles_ = 1;
    std::size_t alleleLength_ = 0;
    bool indel_ = false;
    bool multiBase_ = false;
    bool nonDna_ = false;
    PlainTextReading letters_;
    // Placeholders handed to letters_ at most this many at a time, from placeholders_.
    static constexpr std::size_t maskedPiece = std::size_t{1} << 16;
    std::string placeholders_;
};

} // namespace zelnor::formats
