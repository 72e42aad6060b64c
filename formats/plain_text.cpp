/*
 * Scans a text piece by piece while holding it in two forms: whole while it fits a limit, and as
 * letters on either side of the ambiguity code. Finishing yields a refusal if the scan refused,
 * the whole text if it is still held, or else the shortened sides joined around the code.
 * Positions in a design made from a shortened record must afterwards be shifted back by the number
 * of letters dropped on the left.
 */
#include "formats/plain_text.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace zelnor::formats {

bool PlainTextReading::add(std::string_view piece) {
    const bool more = scanner_.feed(piece);
    if (scanner_.refused()) {
        // The refusal is certain; its detail is the scanner's.
        whole_ = std::string();
        left_ = std::string();
        right_ = std::string();
        return more;
    }
    if (wholeKept_ && whole_.size() + piece.size() <= wholeLimit_) {
        whole_.append(piece);
    } else {
        // This never turns true again, so a later small piece cannot start a whole text that lacks
        // its beginning.
        wholeKept_ = false;
        whole_ = std::string();
    }
    // Runs even while the whole text is held, because a later piece may pass the limit and the
    // earlier letters could not be recovered then.
    keepLetters(piece);
    return more;
}

// The piece passed the scan: letters, skipped characters and at most the one code.
void PlainTextReading::keepLetters(std::string_view piece) {
    if (code_ != '\0' && right_.size() == lettersKept) {
        return; // all that is kept is there; the scan counts the rest
    }
    for (std::size_t i = 0; i < piece.size();) {
        // A run of bases goes to its side whole.
        if (const std::size_t run = baseLetterRun(piece.substr(i)); run > 0) {
            if (code_ == '\0') {
                left_.append(piece.substr(i, run));
            } else if (right_.size() < lettersKept) {
                right_.append(piece.substr(i, std::min(run, lettersKept - right_.size())));
            }
            i += run;
            continue;
        }
        const char c = piece[i++];
        if (isSkippedCharacter(c)) {
            continue;
        }
        if (code_ == '\0' && isAmbiguityCode(c)) {
            code_ = c;
        } else if (code_ == '\0') {
            left_ += c;
        } else if (right_.size() < lettersKept) {
            right_ += c;
        }
    }
    // Waiting for twice the limit means each erase drops more than lettersKept letters, so the
    // moving cost stays small per letter. If lettersKept were 1000, a left side of 2001 would lose
    // 1001 and leftOut_ would grow by 1001.
    if (left_.size() > 2 * lettersKept) {
        const std::size_t cut = left_.size() - lettersKept;
        leftOut_ += cut;
        left_.erase(0, cut);
    }
}

InputRecord PlainTextReading::finish() {
    InputRecord record;
    const StageResult<SequenceScan> scanned = scanner_.result();
    if (const auto* warning = std::get_if<Warning>(&scanned)) {
        Design refused;
        refused.status = DesignStatus::Refused;
        refused.refusal = warning->kind;
        refused.detail = warning->detail;
        record.refused = std::move(refused);
        return record;
    }
    if (wholeKept_) {
        record.sequence = std::move(whole_);
        return record;
    }
    // Between cuts the left side may hold up to twice the limit, so a last trim brings it down to
    // lettersKept.
    if (left_.size() > lettersKept) {
        const std::size_t cut = left_.size() - lettersKept;
        leftOut_ += cut;
        left_.erase(0, cut);
    }
    record.sequence.reserve(left_.size() + 1 + right_.size());
    record.sequence.append(left_).append(1, code_).append(right_);
    record.lettersLeftOut = leftOut_;
    record.letterCount = std::get<SequenceScan>(scanned).letterCount;
    return record;
}

void restoreLetterPositions(Design& design, std::size_t lettersLeftOut, std::size_t letterCount) {
    if (letterCount == 0 || design.status == DesignStatus::Refused) {
        return; // nothing was left out, or there are no positions
    }
    design.letterCount = letterCount;
    // With 1001 letters left out, position 5 of the shortened text becomes 1006 in the input.
    design.snp.position += lettersLeftOut;
    for (DesignedSet& set : design.sets) {
        for (DesignedPrimer& primer : set.primers) {
            primer.start += lettersLeftOut;
            primer.end += lettersLeftOut;
            if (primer.mismatchPosition != 0) { // 0: a matched outer primer has none
                primer.mismatchPosition += lettersLeftOut;
            }
        }
    }
}

} // namespace zelnor::formats
