#include "design/masks/masked_letters.h"

#include "design/core/bases.h"
#include "design/variants/avoid_variants.h"

#include <algorithm>
#include <array>

namespace zelnor {

namespace {

// The placeholder base of a byte, '\0' for one that is not an uncertain letter.
constexpr char placeholderOf(char letter) {
    // IUPAC: M A/C, R A/G, W A/T, S C/G, Y C/T, K G/T, B C/G/T, D A/G/T, H A/C/T, V A/C/G.
    char base = '\0';
    switch (lowerBase(letter)) {
    case 'n':
    case 'm':
    case 'r':
    case 'w':
    case 'd':
    case 'h':
    case 'v':
        base = 'a';
        break;
    case 's':
    case 'y':
    case 'b':
        base = 'c';
        break;
    case 'k':
        base = 'g';
        break;
    default:
        return '\0';
    }
    return letter >= 'A' && letter <= 'Z' ? upperBase(base) : base;
}

// The placeholders of all 256 byte values: one load per letter, and the ASCII case rules
// whatever the C library's locale.
constexpr std::array<char, 256> placeholders = [] {
    std::array<char, 256> table{};
    for (std::size_t byte = 0; byte < table.size(); ++byte) {
        table[byte] = placeholderOf(static_cast<char>(static_cast<unsigned char>(byte)));
    }
    return table;
}();

// The 3'-terminal bases of a primer over the top strand: a forward primer's 3' end is the
// end of its interval, a reverse primer's the start.
LetterInterval forwardEnd(LetterInterval whole) {
    return {std::max(whole.start, whole.end - (maskedEndBases - 1)), whole.end};
}
LetterInterval reverseEnd(LetterInterval whole) {
    return {whole.start, std::min(whole.end, whole.start + (maskedEndBases - 1))};
}

} // namespace

bool isUncertainLetter(char c) {
    return placeholders[static_cast<unsigned char>(c)] != '\0';
}

char placeholderBase(char letter) {
    const char base = placeholders[static_cast<unsigned char>(letter)];
    if (base == '\0') { // not an uncertain letter: A, in the letter's case
        return letter >= 'A' && letter <= 'Z' ? 'A' : 'a';
    }
    return base;
}

void MaskedRuns::add(std::size_t position, char base, std::size_t count) {
    if (count == 0) {
        return;
    }
    if (!runs_.empty()) {
        MaskedRun& last = runs_.back();
        if (last.base == base && last.position + last.length == position) {
            last.length += count;
            return;
        }
    }
    runs_.push_back({position, count, base});
}

void MaskedRuns::dropBefore(std::size_t position) {
    while (!runs_.empty()) {
        MaskedRun& first = runs_.front();
        if (first.position + first.length <= position) {
            runs_.pop_front();
            continue;
        }
        if (first.position < position) {
            first.length -= position - first.position;
            first.position = position;
        }
        return;
    }
}

std::vector<MaskedLetter> MaskedRuns::lettersBetween(std::size_t first, std::size_t last) const {
    std::size_t count = 0;
    for (const MaskedRun& run : runs_) {
        const std::size_t from = std::max(run.position, first);
        const std::size_t to = std::min(run.position + run.length - 1, last);
        count += from <= to ? to - from + 1 : 0;
    }
    std::vector<MaskedLetter> letters;
    letters.reserve(count); // a gap of millions of Ns: no doubling on the way
    for (const MaskedRun& run : runs_) {
        if (run.position > last) {
            break;
        }
        const std::size_t from = std::max(run.position, first);
        const std::size_t to = std::min(run.position + run.length - 1, last);
        for (std::size_t p = from; p <= to; ++p) {
            letters.push_back({p, run.base});
        }
    }
    return letters;
}

std::vector<MaskedLetter> maskUncertainLetters(std::string& letters, std::size_t keep) {
    std::vector<MaskedLetter> masked;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i + 1 != keep && isUncertainLetter(letters[i])) {
            masked.push_back({i + 1, letters[i]});
            letters[i] = placeholderBase(letters[i]);
        }
    }
    return masked;
}

std::vector<std::size_t> lowerCasePositions(const std::string& letters, std::size_t keep) {
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < letters.size(); ++i) {
        if (i + 1 != keep && letters[i] >= 'a' && letters[i] <= 'z') {
            positions.push_back(i + 1);
        }
    }
    return positions;
}

void AvoidMaskedEndsInInnerPrimers(DesignWorkspace& workspace, std::size_t snpPosition,
                                   const std::vector<std::size_t>& positions) {
    const std::vector<long long> sorted = sortedPositionsWithout(positions, snpPosition);
    if (sorted.empty()) {
        return;
    }
    dropCovering(workspace.innerForwardPrimers, sorted, [&](const std::string& p) {
        return forwardEnd(innerForwardInterval(p, snpPosition));
    });
    dropCovering(workspace.innerReversePrimers, sorted, [&](const std::string& p) {
        return reverseEnd(innerReverseInterval(p, snpPosition));
    });
}

void AvoidMaskedEndsInOuterPrimers(DesignWorkspace& workspace, const SnpFlanks& flanks,
                                   std::size_t snpPosition,
                                   const std::vector<std::size_t>& positions) {
    workspace.outerInputsKnown = false;
    const std::vector<long long> sorted = sortedPositionsWithout(positions, snpPosition);
    if (sorted.empty()) {
        return;
    }
    dropCovering(workspace.outerForwardPrimers, sorted, [&](const OuterForwardPrimer& p) {
        return forwardEnd(outerForwardInterval(p, snpPosition, flanks.leftLength));
    });
    dropCovering(workspace.outerReversePrimers, sorted, [&](const OuterReversePrimer& p) {
        return reverseEnd(outerReverseInterval(p, snpPosition));
    });
}

} // namespace zelnor
