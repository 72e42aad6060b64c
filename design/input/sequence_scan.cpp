/*
 * Reduces a text to a letter count and one SNP site, or to the warning that refuses it.
 * SequenceScanner keeps all its state between calls of feed, so a text may be split anywhere, and
 * result only reads that state, so it can be asked for between pieces. Until a warning is set the
 * counts go into scan_; after a second code scan_ stays as it was and only the warning's detail
 * grows. SourceSequenceScan is the case of a single piece.
 */
#include "design/input/sequence_scan.h"

#include "design/core/bases.h"
#include "design/core/messages.h"

#include <algorithm>
#include <array>

namespace zelnor {

namespace {

using CharClass = ScanClass;

constexpr CharClass classOf(char c) {
    return scanClassOf(c);
}

// How many characters at the start of text are of a class `wanted` accepts.
template <typename Wanted> std::size_t classRun(std::string_view text, Wanted wanted) {
    const char* const begin = text.data();
    const char* const end = begin + text.size();
    const char* at = begin;
    // Eight at a time while all eight are wanted: a long sequence is mostly such runs.
    while (end - at >= 8) {
        bool all = true;
        for (int k = 0; k < 8; ++k) {
            // No early exit within the block: all eight classes are combined first and tested
            // once.
            all &= wanted(classOf(at[k]));
        }
        if (!all) {
            break;
        }
        at += 8;
    }
    // Finds the exact end, in the block that failed or in the last few characters: a run of 11 is
    // one block of eight and three single steps.
    while (at != end && wanted(classOf(*at))) {
        ++at;
    }
    return static_cast<std::size_t>(at - begin);
}

} // namespace

std::size_t baseLetterRun(std::string_view text) {
    return classRun(text, [](CharClass kind) { return kind == CharClass::Base; });
}

std::size_t sequenceLetterRun(std::string_view text) {
    return classRun(text, [](CharClass kind) {
        return kind == CharClass::Base || kind == CharClass::AmbiguityCode;
    });
}

char ambiguityCodeOf(char first, char second) {
    if (!isBaseLetter(first) || !isBaseLetter(second)) {
        return '\0';
    }
    // Ordering the upper-case pair makes the result independent of argument order, so six tests
    // are enough: 't' and 'C' become C and T, giving Y.
    const char a = std::min(upperBase(first), upperBase(second));
    const char b = std::max(upperBase(first), upperBase(second));
    if (a == 'A' && b == 'C') {
        return 'M';
    }
    if (a == 'A' && b == 'G') {
        return 'R';
    }
    if (a == 'A' && b == 'T') {
        return 'W';
    }
    if (a == 'C' && b == 'G') {
        return 'S';
    }
    if (a == 'C' && b == 'T') {
        return 'Y';
    }
    if (a == 'G' && b == 'T') {
        return 'K';
    }
    return '\0'; // the same base twice
}

bool SequenceScanner::feed(std::string_view piece) {
    for (std::size_t i = 0; i < piece.size() && !done_; ++i) {
        // A run of bases only counts letters, before a second code and after it alike.
        if (const std::size_t run = baseLetterRun(piece.substr(i)); run > 0) {
            index_ += run;
            (warning_ ? letters_ : scan_.letterCount) += run;
            // One less than the run, because the loop's own ++i adds the last step.
            i += run - 1;
            continue;
        }
        const char c = piece[i];
        // Counted before the character is classified, so positions in the text are 1-based and
        // include skipped characters.
        ++index_;
        const CharClass kind = classOf(c);
        if (warning_) {
            // A second code was met: the detail goes on listing the codes up to the end of
            // the text, its first invalid character or the first code beyond those listed.
            if (kind == CharClass::Invalid) {
                // The warning stays the one for several codes; the invalid character only ends the
                // listing.
                done_ = true;
            } else if (kind != CharClass::Skipped) {
                ++letters_;
                if (kind == CharClass::AmbiguityCode) {
                    RefusalDetail& detail = warning_->detail;
                    if (detail.snpPositions.size() < listedSnpCodes) {
                        detail.snpPositions.push_back(letters_);
                    } else {
                        detail.moreSnpCodes = true;
                        done_ = true;
                    }
                }
            }
            continue;
        }
        switch (kind) {
        case CharClass::Invalid:
            warning_ = Warning{
                std::string(messages::invalidInputSequence), RefusalKind::InvalidSequence, {}};
            warning_->detail.character = c;
            warning_->detail.textIndex = index_;
            done_ = true;
            break;
        case CharClass::Base:
            ++scan_.letterCount;
            break;
        case CharClass::AmbiguityCode:
            ++scan_.letterCount;
            // Letter positions start at 1, so 0 means that no code has been met yet.
            if (scan_.snpSite.letterPos != 0) {
                warning_ =
                    Warning{std::string(messages::moreThanOneSnp), RefusalKind::MoreThanOneSnp, {}};
                warning_->detail.character = c;
                warning_->detail.textIndex = index_;
                // For "acMgtR" this lists 3 and 6.
                warning_->detail.snpPositions = {scan_.snpSite.letterPos, scan_.letterCount};
                // Hands the count over to letters_, so that later codes get positions in the same
                // numbering.
                letters_ = scan_.letterCount;
                break;
            }
            scan_.snpSite.code = c;
            scan_.snpSite.textIndex = index_;
            scan_.snpSite.letterPos = scan_.letterCount;
            break;
        case CharClass::Skipped:
            break;
        }
    }
    return !done_;
}

StageResult<SequenceScan> SequenceScanner::result() const {
    if (warning_) {
        return *warning_;
    }
    // Tested only at the end, since a later piece could still bring the code.
    if (scan_.snpSite.letterPos == 0) {
        return Warning{std::string(messages::addOneSnp), RefusalKind::NoSnp, {}};
    }
    return scan_;
}

StageResult<SequenceScan> SourceSequenceScan(std::string_view source) {
    SequenceScanner scanner;
    scanner.feed(source);
    return scanner.result();
}

} // namespace zelnor
