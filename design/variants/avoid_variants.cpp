/*
 * Removes candidate primers that would lie on known variant positions other than the SNP being
 * typed. Each kind of primer is first turned into an interval of sequence letters, both ends
 * included, in the same coordinates as the variant positions. The two filters then hand their
 * candidate lists, the sorted positions and the matching interval function to dropCovering.
 */
#include "design/variants/avoid_variants.h"

#include <algorithm>
#include <vector>

namespace zelnor {

// The forward inner primer ends on the SNP; the reverse inner primer starts on it.
LetterInterval innerForwardInterval(const std::string& primer, std::size_t snpPosition) {
    // Signed, so a primer reaching before letter 0 gives a negative first letter instead of
    // wrapping. SNP 100 and 20 bases give 81 to 100.
    const auto snp = static_cast<long long>(snpPosition);
    return {snp - static_cast<long long>(primer.size()) + 1, snp};
}

LetterInterval innerReverseInterval(const std::string& primer, std::size_t snpPosition) {
    const auto snp = static_cast<long long>(snpPosition);
    // SNP 100 and 20 bases give 100 to 119; the - 1 is there because the last letter is included.
    return {snp, snp + static_cast<long long>(primer.size()) - 1};
}

// L[i] is the letter snp - n - 1 + i; the primer covers L[endPosition - length] up to
// L[endPosition - 1].
LetterInterval outerForwardInterval(const OuterForwardPrimer& primer, std::size_t snpPosition,
                                    int leftLength) {
    // The letter that L[0] stands for. With SNP 100, leftLength 60, endPosition 25 and length 20
    // it is 39, and the primer covers letters 44 to 63.
    const long long base = static_cast<long long>(snpPosition) - leftLength - 1;
    const auto length = static_cast<long long>(primer.length);
    return {base + primer.endPosition - length, base + primer.endPosition - 1};
}

// R[j] is the letter snp + j; the primer pairs with R[snpGap + 1] up to R[snpGap + length].
LetterInterval outerReverseInterval(const OuterReversePrimer& primer, std::size_t snpPosition) {
    // SNP 100, snpGap 30 and length 20 give letters 131 to 150.
    const long long first = static_cast<long long>(snpPosition) + primer.snpGap + 1;
    return {first, first + static_cast<long long>(primer.length) - 1};
}

std::vector<long long> sortedPositionsWithout(const std::vector<std::size_t>& positions,
                                              std::size_t snpPosition) {
    std::vector<long long> sorted;
    sorted.reserve(positions.size());
    for (const std::size_t position : positions) {
        // Every non-empty inner primer covers the SNP itself, so leaving its position in would
        // count against all of them. Duplicates of other positions stay: 120, 100, 95, 95 with SNP
        // 100 becomes 95, 95, 120.
        if (position != snpPosition) {
            sorted.push_back(static_cast<long long>(position));
        }
    }
    std::sort(sorted.begin(), sorted.end());
    return sorted;
}

void AvoidKnownVariantsInInnerPrimers(DesignWorkspace& workspace, std::size_t snpPosition,
                                      const std::vector<std::size_t>& positions) {
    const std::vector<long long> sorted = sortedPositionsWithout(positions, snpPosition);
    if (sorted.empty()) {
        return;
    }
    // Just the primer list is passed, not innerForwardTm, so Tm values filled in earlier would not
    // follow the removals.
    dropCovering(workspace.innerForwardPrimers, sorted,
                 [&](const std::string& p) { return innerForwardInterval(p, snpPosition); });
    dropCovering(workspace.innerReversePrimers, sorted,
                 [&](const std::string& p) { return innerReverseInterval(p, snpPosition); });
}

void AvoidKnownVariantsInOuterPrimers(DesignWorkspace& workspace, const SnpFlanks& flanks,
                                      std::size_t snpPosition,
                                      const std::vector<std::size_t>& positions) {
    // Cleared even when no position remains and the lists stay as they are.
    workspace.outerInputsKnown = false;
    const std::vector<long long> sorted = sortedPositionsWithout(positions, snpPosition);
    if (sorted.empty()) {
        return;
    }
    // The forward interval needs leftLength because endPosition counts from the far end of the
    // left flank; the reverse one counts from the SNP.
    dropCovering(workspace.outerForwardPrimers, sorted, [&](const OuterForwardPrimer& p) {
        return outerForwardInterval(p, snpPosition, flanks.leftLength);
    });
    dropCovering(workspace.outerReversePrimers, sorted,
                 [&](const OuterReversePrimer& p) { return outerReverseInterval(p, snpPosition); });
}

} // namespace zelnor
