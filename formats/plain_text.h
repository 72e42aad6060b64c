// A plain text read as the window reads its box, without holding more of it than a
// design can use. The source sequence scan runs as the bytes arrive: its refusal is the
// record's result as soon as it is certain (an invalid character ends the reading at
// once; after a second code only the positions of the codes are kept for the detail).
// A text that passes the scan is handed on whole up to a few MiB; beyond that only the
// letters that any design can use are kept, the largest maxfragsize on each side of the
// SNP, and the record says how many letters were left out before them, so that its
// design's positions are put back in the input's letters (restoreLetterPositions).
#pragma once

#include "design/core/design.h"
#include "design/core/parameter_table.h"
#include "design/input/sequence_scan.h"
#include "formats/input_record.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace zelnor::formats {

class PlainTextReading {
public:
    // Up to this size a text that passes the scan is handed on byte for byte.
    static constexpr std::size_t wholeTextLimit = std::size_t{4} << 20;
    // No design reads more letters on a side of the SNP than the largest maxfragsize (a
    // 16-bit box), the explanation's trial designs included; a text with more is cut there.
    static constexpr std::size_t lettersKept =
        static_cast<std::size_t>(findParameter("maxfragsize")->highest);

    // `wholeLimit`: smaller in tests, so that a short text is cut.
    explicit PlainTextReading(std::size_t wholeLimit = wholeTextLimit) : wholeLimit_(wholeLimit) {}

    // The next bytes of the text. Returns false once nothing later can change the record:
    // the rest need not be read.
    bool add(std::string_view piece);
    // The record of the text read so far, as if it ended here.
    InputRecord finish();

private:
    void keepLetters(std::string_view piece);

    std::size_t wholeLimit_;
    SequenceScanner scanner_;
    std::string whole_; // the text byte for byte, while it is small
    bool wholeKept_ = true;
    std::string left_;        // the letters before the SNP, at most twice lettersKept
    std::size_t leftOut_ = 0; // letters before those of left_
    char code_ = '\0';        // the SNP's code once met
    std::string right_;       // the letters after the SNP, at most lettersKept
};

// Moves the positions of a design of a shortened text (InputRecord::lettersLeftOut) to
// the input's letters and gives it the input's letter count; a refusal has none to move,
// and a text that was not cut (letterCount 0) needs none.
void restoreLetterPositions(Design& design, std::size_t lettersLeftOut, std::size_t letterCount);

} // namespace zelnor::formats
