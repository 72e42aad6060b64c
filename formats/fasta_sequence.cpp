#include "formats/fasta_sequence.h"

#include "design/input/sequence_scan.h"

#include <algorithm>
#include <cctype>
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

} // namespace

void FastaSequenceReading::add(std::string_view raw) {
    // Runs of letters go to the letters' reading whole.
    std::size_t run = 0;
    std::size_t i = 0;
    const auto flush = [&](std::size_t end) {
        if (end > run) {
            letters_.add(raw.substr(run, end - run));
        }
    };
    for (; i < raw.size() && !refused_; ++i) {
        const char c = raw[i];
        const std::size_t at = index_ + i + 1;
        if (inBracket_) {
            if (c == ']') {
                inBracket_ = false;
                closeBracket();
                run = i + 1;
            } else {
                bracket_ += c;
            }
            continue;
        }
        if (isBaseLetter(c) || isAmbiguityCode(c)) {
            ++letterCount_;
            continue;
        }
        flush(i);
        run = i + 1;
        if (isSkippedCharacter(c)) {
            continue;
        }
        if (c == '[') {
            inBracket_ = true;
            bracketIndex_ = at;
            bracketLetter_ = letterCount_ + 1;
            bracket_.clear();
            continue;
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

void FastaSequenceReading::closeBracket() {
    const std::string& written = bracket_;
    const std::size_t position = bracketLetter_;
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
        refused_ = refusal(shown + " has " + std::to_string(alleles) +
                               " alleles; only two-allele SNPs can be designed",
                           bracketIndex_, '[');
        return;
    }
    if (alleles < 2) {
        refused_ = refusal(shown + " is not two alleles written as [A/G]", bracketIndex_, '[');
        return;
    }
    if (indel) {
        refused_ = refusal(shown + " is an indel; only single-base SNPs can be designed",
                           bracketIndex_, '[');
        return;
    }
    if (multiBase) {
        refused_ =
            refusal(shown + " has a multi-base allele; only single-base SNPs can be designed",
                    bracketIndex_, '[');
        return;
    }
    if (nonDna) {
        refused_ = refusal(shown + " has an allele that is not A, C, G or T", bracketIndex_, '[');
        return;
    }
    const char code = codeOf(inside[0], inside[2]);
    if (code == '\0') {
        refused_ = refusal(shown + " has the same base twice", bracketIndex_, '[');
        return;
    }
    ++letterCount_;
    letters_.add(std::string_view(&code, 1));
    bracket_ = std::string();
}

InputRecord FastaSequenceReading::finish() {
    if (!refused_ && inBracket_) {
        refused_ =
            refusal("the bracket at letter " + std::to_string(bracketLetter_) + " is not closed",
                    bracketIndex_, '[');
    }
    if (refused_) {
        InputRecord record;
        record.refused = std::move(refused_);
        return record;
    }
    return letters_.finish();
}

} // namespace zelnor::formats
