#include "formats/fasta_sequence.h"

#include "design/core/bases.h"
#include "design/input/sequence_scan.h"
#include "design/masks/masked_letters.h"
#include "design/report/refusal_text.h"

#include <algorithm>
#include <utility>
#include <variant>

namespace zelnor::formats {

namespace {

Design refusal(std::string text, std::size_t index, char character) {
    Design design;
    design.status = DesignStatus::Refused;
    design.refusal = RefusalKind::InvalidSequence;
    design.detail.character = character;
    design.detail.textIndex = index;
    design.detail.text = std::move(text);
    return design;
}

} // namespace

void FastaSequenceReading::add(std::string_view raw) {
    // Runs of letters go to the letters' reading whole.
    std::size_t run = 0;
    std::size_t i = 0;
    const auto flush = [&](std::size_t end) {
        if (end > run) {
            const std::string_view piece = raw.substr(run, end - run);
            letters_.add(piece);
            if (keepWritten_) {
                written_.append(piece);
                if (written_.size() > wholeLimit_) {
                    stopProvisionalMasks();
                }
            }
        }
    };
    while (i < raw.size() && !refused_) {
        if (inBracket_) {
            const std::size_t close = addToBracket(raw.substr(i));
            if (close == std::string_view::npos) {
                break; // the bracket goes on in the next piece
            }
            i += close + 1;
            inBracket_ = false;
            closeBracket();
            run = i;
            continue;
        }
        // A run of bases stays in the run of letters: counted, passed on at its end. So
        // does a run of codes once masking has given up on them (the SNP as written).
        const bool codesAsWritten = !keepWritten_ && brackets_ == 0;
        const std::string_view rest = raw.substr(i);
        if (const std::size_t letters =
                codesAsWritten ? sequenceLetterRun(rest) : baseLetterRun(rest);
            letters > 0) {
            letterCount_ += letters;
            i += letters;
            continue;
        }
        const char c = raw[i];
        const std::size_t at = index_ + i + 1;
        flush(i);
        if (isUncertainLetter(c)) {
            // A run of one letter is masked at once, up to the letter at which the text
            // outgrows what is kept as written (the codes after it are no longer masked).
            std::size_t count = 1;
            while (i + count < raw.size() && raw[i + count] == c) {
                ++count;
            }
            if (keepWritten_) {
                count = std::min(count, wholeLimit_ + 1 - written_.size());
            }
            mask(c, at, count);
            i += count;
            run = i;
            continue;
        }
        run = ++i;
        if (isSkippedCharacter(c)) {
            continue;
        }
        if (c == '[') {
            if (++brackets_ == 2) {
                uncertain_ = MaskedRuns();
            }
            keepWritten_ = false;
            written_ = std::string();
            inBracket_ = true;
            bracketIndex_ = at;
            bracketLetter_ = letterCount_ + 1;
            bracket_.clear();
            bracketCut_ = false;
            inside_.clear();
            alleles_ = 1;
            alleleLength_ = 0;
            indel_ = multiBase_ = nonDna_ = false;
            continue;
        }
        // Without a bracket so far, an N before this character is the first fault.
        if (brackets_ == 0) {
            refused_ = nRefusal();
            if (refused_) {
                break;
            }
        }
        const auto byte = static_cast<unsigned char>(c);
        std::string shown = byte >= 0x21 && byte < 0x7f ? std::string(1, c) : "byte";
        refused_ = refusal("'" + shown + "' at position " + std::to_string(at) +
                               " of the sequence is not a DNA letter",
                           at, c);
    }
    if (!refused_ && !inBracket_) {
        flush(i);
    }
    index_ += raw.size();
}

std::size_t FastaSequenceReading::addToBracket(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        // A run of bases is one allele's letters, taken at once: a bracket left open over
        // a whole chromosome is judged as fast as it is read.
        if (const std::size_t bases = baseLetterRun(text.substr(i)); bases > 0) {
            const std::size_t shown = std::min(bases, bracketShown - bracket_.size());
            bracket_.append(text.substr(i, shown));
            bracketCut_ = bracketCut_ || shown < bases;
            inside_.append(text.substr(i, std::min(bases, std::size_t{3} - inside_.size())));
            alleleLength_ += bases;
            multiBase_ = multiBase_ || alleleLength_ > 1;
            i += bases;
            continue;
        }
        if (text[i] == ']') {
            return i;
        }
        addToBracket(text[i++]);
    }
    return std::string_view::npos;
}

void FastaSequenceReading::addToBracket(char c) {
    if (bracket_.size() < bracketShown) {
        bracket_ += c;
    } else {
        bracketCut_ = true;
    }
    // Spaces and tabs inside the bracket are skipped as they are in the sequence
    // ("[A / G]" is [A/G]).
    if (c == ' ' || c == '\t') {
        return;
    }
    if (inside_.size() < 3) {
        inside_ += c;
    }
    if (c == '/') {
        indel_ = indel_ || alleleLength_ == 0;
        ++alleles_;
        alleleLength_ = 0;
    } else if (c == '-') {
        indel_ = true;
        ++alleleLength_;
    } else {
        ++alleleLength_;
        multiBase_ = multiBase_ || alleleLength_ > 1;
        nonDna_ = nonDna_ || !isBaseLetter(c);
    }
}

void FastaSequenceReading::closeBracket() {
    const std::string shown = "[" + bracket_ + (bracketCut_ ? "..." : "") + "] at letter " +
                              std::to_string(bracketLetter_);
    if (alleles_ > 2) {
        refused_ = refusal(shown + " has " + std::to_string(alleles_) +
                               " alleles; only two-allele SNPs can be designed",
                           bracketIndex_, '[');
        return;
    }
    if (alleles_ < 2) {
        refused_ = refusal(shown + " is not two alleles written as [A/G]", bracketIndex_, '[');
        return;
    }
    if (indel_ || alleleLength_ == 0) {
        refused_ = refusal(shown + " is an indel; only single-base SNPs can be designed",
                           bracketIndex_, '[');
        return;
    }
    if (multiBase_) {
        refused_ =
            refusal(shown + " has a multi-base allele; only single-base SNPs can be designed",
                    bracketIndex_, '[');
        return;
    }
    if (nonDna_) {
        refused_ = refusal(shown + " has an allele that is not A, C, G or T", bracketIndex_, '[');
        return;
    }
    const char code = ambiguityCodeOf(inside_[0], inside_[2]);
    if (code == '\0') {
        refused_ = refusal(shown + " has the same base twice", bracketIndex_, '[');
        return;
    }
    ++letterCount_;
    letters_.add(std::string_view(&code, 1));
    bracket_ = std::string();
}

void FastaSequenceReading::mask(char c, std::size_t at, std::size_t count) {
    const std::size_t first = letterCount_ + 1;
    letterCount_ += count;
    if (!firstN_ && !isAmbiguityCode(c)) {
        firstN_ = Uncertain{c, at};
    }
    // Which masked letters could lie among those a design is handed (the record's are cut
    // once they outgrow the whole-text limit): without a bracket all of them, of which only
    // the last lettersKept stay once the record is cut (the SNP comes later); with one
    // bracket those up to lettersKept after it (or up to the limit); with a second none,
    // the record is refused. Of a run these are its first letters.
    std::size_t kept = 0;
    if (brackets_ == 0) {
        kept = count;
    } else if (brackets_ == 1) {
        const std::size_t last =
            std::max(wholeLimit_, bracketLetter_ + PlainTextReading::lettersKept);
        kept = last >= first ? std::min(count, last - first + 1) : 0;
    }
    uncertain_.add(first, c, kept);
    if (brackets_ == 0 && letterCount_ > wholeLimit_ &&
        letterCount_ >= PlainTextReading::lettersKept) {
        uncertain_.dropBefore(letterCount_ + 1 - PlainTextReading::lettersKept);
    }
    const char placeholder = placeholderBase(c);
    placeholders_.assign(std::min(count, maskedPiece), placeholder);
    for (std::size_t left = count; left > 0;) {
        const std::size_t piece = std::min(left, maskedPiece);
        letters_.add(std::string_view(placeholders_).substr(0, piece));
        left -= piece;
    }
    if (keepWritten_) {
        written_.append(count, c);
        if (written_.size() > wholeLimit_) {
            stopProvisionalMasks();
        }
    }
}

void FastaSequenceReading::stopProvisionalMasks() {
    // Only the Ns stay masked (they are refused at the end unless a bracket comes).
    letters_ = PlainTextReading(wholeLimit_);
    std::string letters = written_;
    for (char& c : letters) {
        if (isUncertainLetter(c) && !isAmbiguityCode(c)) {
            c = placeholderBase(c);
        }
    }
    MaskedRuns kept;
    for (const MaskedRun& run : uncertain_.runs()) {
        if (!isAmbiguityCode(run.base)) {
            kept.add(run.position, run.base, run.length);
        }
    }
    letters_.add(letters);
    uncertain_ = std::move(kept);
    keepWritten_ = false;
    written_ = std::string();
}

std::optional<Design> FastaSequenceReading::nRefusal() const {
    if (!firstN_) {
        return std::nullopt;
    }
    return refusal("'" + std::string(1, firstN_->base) + "' at position " +
                       std::to_string(firstN_->textIndex) +
                       " of the sequence is not a DNA letter; mark the SNP with "
                       "brackets ([A/G]) and the design masks it",
                   firstN_->textIndex, firstN_->base);
}

InputRecord FastaSequenceReading::finish() {
    if (!refused_ && inBracket_) {
        refused_ =
            refusal("the bracket at letter " + std::to_string(bracketLetter_) + " is not closed",
                    bracketIndex_, '[');
    }
    if (!refused_ && brackets_ == 0) {
        refused_ = nRefusal();
    }
    if (refused_) {
        InputRecord record;
        record.refused = std::move(refused_);
        return record;
    }
    if (brackets_ == 0) {
        // No bracket: the codes are the record's as written (one SNP, or a refusal).
        const bool codesMasked =
            std::any_of(uncertain_.runs().begin(), uncertain_.runs().end(),
                        [](const MaskedRun& run) { return isAmbiguityCode(run.base); });
        if (keepWritten_ && codesMasked) {
            PlainTextReading asWritten(wholeLimit_);
            asWritten.add(written_);
            letters_ = std::move(asWritten);
        }
        InputRecord record = letters_.finish();
        if (record.refused && record.refused->refusal == RefusalKind::MoreThanOneSnp) {
            RefusalDetail& detail = record.refused->detail;
            detail.text = refusalDetailText(RefusalKind::MoreThanOneSnp, detail) +
                          "; mark the SNP with brackets ([A/G]) and the design masks the other "
                          "codes";
        }
        return record;
    }
    InputRecord record = letters_.finish();
    if (brackets_ == 1 && !record.refused) {
        // A cut record: the masked letters among those handed on.
        const std::size_t first = record.lettersLeftOut + 1;
        const std::size_t last =
            record.letterCount == 0 ? letterCount_ : record.lettersLeftOut + record.sequence.size();
        record.masked = uncertain_.lettersBetween(first, last);
        // The design's positions: those a primer can reach, the largest maxfragsize on
        // each side of the SNP, so that a record of Ns does not hand it millions.
        const std::size_t reach = PlainTextReading::lettersKept;
        const std::size_t nearFirst = bracketLetter_ > reach ? bracketLetter_ - reach : 1;
        for (const MaskedLetter& letter : record.masked) {
            if (letter.position >= nearFirst && letter.position <= bracketLetter_ + reach) {
                record.options.avoidPositions.push_back(letter.position - record.lettersLeftOut);
            }
        }
    }
    return record;
}

} // namespace zelnor::formats
