/*
 * Turns the index pairs left in the workspace by the set search into the reported design.
 * DesignAssembly copies the SNP, flank and parameter data and hands the workspace to assembleSets,
 * which follows each pair to its two products and from there to four primers. From these it
 * derives record coordinates, alleles, the control product and the genotype bands. Flank positions
 * become letter positions through FlankPlacement, and primerOn works out the rest of each primer's
 * interval. The workspace is only read, so the search must have finished first.
 */
#include "design/result/design_assembly.h"

#include "design/core/bases.h"
#include "design/primers/allele_ends.h"
#include "design/select/product_pairs.h"

#include <algorithm>
#include <functional>
#include <string>

namespace zelnor {

namespace {

// The 3' base, where an inner primer meets the SNP. The '?' keeps back() from being called on an
// empty string, which is undefined.
char lastBase(const std::string& primer) {
    return primer.empty() ? '?' : primer.back();
}

// The base a primer carries at its deliberate mismatch: the third from the 3' end.
char mismatchBaseOf(const std::string& primer) {
    // The length test comes first because size() is unsigned: with fewer than three letters the
    // subtraction would wrap to a huge index.
    return primer.size() >= 3 ? primer[primer.size() - 3] : '\0';
}

// start is the lowest letter the primer covers on either strand, and end is inclusive. For 20
// letters at start 101, end is 120, and the mismatch position is 118 on the forward strand or 103
// on the reverse.
DesignedPrimer primerOn(const std::string& sequence, double tm, Strand strand, std::size_t start) {
    DesignedPrimer primer;
    primer.sequence = sequence;
    primer.length = static_cast<int>(sequence.size());
    primer.tm = tm;
    primer.strand = strand;
    primer.start = start;
    primer.end = start + sequence.size() - 1;
    // A forward primer's 3' end is its interval's end, a reverse primer's its start.
    primer.mismatchPosition = strand == Strand::Forward ? primer.end - 2 : primer.start + 2;
    primer.mismatchBase = mismatchBaseOf(sequence);
    return primer;
}

// The top-strand letter of left-flank position i and of right-flank position j. Signed
// arithmetic: a malformed workspace gives a wrong number, never a wrap-around trap.
std::size_t leftLetter(const FlankPlacement& at, long long i) {
    // i counts from 1 at the far end of the flank: with snpPosition 101 and leftLength 100, i = 1
    // gives letter 1 and i = 100 gives letter 100, next to the SNP.
    return static_cast<std::size_t>(static_cast<long long>(at.snpPosition) - at.leftLength - 1 + i);
}
// j = 1 is the letter just after the SNP; j = 0 would be the SNP itself.
std::size_t rightLetter(const FlankPlacement& at, long long j) {
    return static_cast<std::size_t>(static_cast<long long>(at.snpPosition) + j);
}

std::string genotypeName(char first, char second) {
    // The one-letter strings are needed: adding a char to "/" would be pointer arithmetic, not
    // concatenation.
    return std::string(1, upperBase(first)) + "/" + std::string(1, upperBase(second));
}

} // namespace

std::array<char, 2> allelesOf(char code) {
    switch (lowerBase(code)) {
    case 'm':
        return {'A', 'C'};
    case 'r':
        return {'A', 'G'};
    case 'w':
        return {'A', 'T'};
    case 's':
        return {'C', 'G'};
    case 'y':
        return {'C', 'T'};
    case 'k':
        return {'G', 'T'};
    // Plain bases, n and the three-base codes such as b or v end here too, as the pair has room
    // for two alleles only.
    default:
        return {'\0', '\0'};
    }
}

std::vector<DesignedSet> assembleSets(const DesignWorkspace& ws, const DesignParameters& parameters,
                                      const FlankPlacement& placement,
                                      OuterPrimerDesign outerPrimers) {
    std::vector<DesignedSet> sets;
    // The sign is tested before the cast, since a negative nop would become a huge count; zero or
    // less yields no sets.
    const std::size_t wanted = parameters.nop > 0 ? static_cast<std::size_t>(parameters.nop) : 0;
    const std::size_t count = std::min(wanted, ws.resultList.size());
    sets.reserve(count);
    const auto index = [](int i) { return static_cast<std::size_t>(i); };
    for (std::size_t r = 0; r < count; ++r) {
        const PrimerSet& chosen = ws.resultList[r];
        // The list must hold product indices, not the table keys used during the search;
        // SetSearch::run converts them as its last step.
        const AlleleProduct reverse =
            productAt(ws.innerReverseProducts, ws.innerReversePairs, index(chosen.reverseProduct));
        const AlleleProduct forward =
            productAt(ws.innerForwardProducts, ws.innerForwardPairs, index(chosen.forwardProduct));
        const std::string& fi = ws.innerForwardPrimers.at(index(forward.innerSlot));
        const std::string& ri = ws.innerReversePrimers.at(index(reverse.innerSlot));
        // The slots cross over: the reverse product runs from the forward outer primer to the
        // reverse inner one, so its outerSlot indexes the forward outer primers, and the forward
        // product's the reverse ones.
        const OuterForwardPrimer& fo = ws.outerForwardPrimers.at(index(reverse.outerSlot));
        const OuterReversePrimer& ro = ws.outerReversePrimers.at(index(forward.outerSlot));

        DesignedSet set;
        set.rank = static_cast<int>(r + 1);
        set.taDifference = chosen.taDifference;

        // The forward outer primer starts at left-flank position endPosition - length; the
        // reverse outer primer pairs with R[snpGap + 1 ..]; the forward inner primer ends
        // on the SNP, the reverse inner primer starts on it.
        const long long foStart = static_cast<long long>(fo.endPosition) - fo.length;
        set.primers[static_cast<std::size_t>(PrimerRole::OuterForward)] = primerOn(
            ws.outerForwardSequence(fo), fo.tm, Strand::Forward, leftLetter(placement, foStart));
        set.primers[static_cast<std::size_t>(PrimerRole::InnerForward)] =
            primerOn(fi, ws.innerForwardTm.at(index(forward.innerSlot)), Strand::Forward,
                     placement.snpPosition + 1 - fi.size());
        set.primers[static_cast<std::size_t>(PrimerRole::InnerReverse)] =
            primerOn(ri, ws.innerReverseTm.at(index(reverse.innerSlot)), Strand::Reverse,
                     placement.snpPosition);
        set.primers[static_cast<std::size_t>(PrimerRole::OuterReverse)] =
            primerOn(ws.outerReverseSequence(ro), ro.tm, Strand::Reverse,
                     rightLetter(placement, ro.snpGap + 1LL));

        // Runs after primerOn, which fills in a mismatch position and base for every primer; the
        // inner primers keep theirs.
        if (outerPrimers == OuterPrimerDesign::Matched) {
            for (const PrimerRole role : {PrimerRole::OuterForward, PrimerRole::OuterReverse}) {
                DesignedPrimer& outer = set.primers[static_cast<std::size_t>(role)];
                outer.hasMismatch = false;
                outer.mismatchPosition = 0;
                outer.mismatchBase = '\0';
            }
        }

        const char forwardAllele = lastBase(fi);
        // The reverse primer is written on the bottom strand, so its 3' base is complemented to
        // name the top-strand allele: a primer ending in C detects G.
        const char reverseAllele = complementOrSame(lastBase(ri));
        set.primers[static_cast<std::size_t>(PrimerRole::InnerForward)].allele = forwardAllele;
        set.primers[static_cast<std::size_t>(PrimerRole::InnerReverse)].allele = reverseAllele;

        set.forwardProduct = {
            PrimerRole::InnerForward, PrimerRole::OuterReverse, forwardAllele, forward.size,
            forward.productTm,        forward.annealingTemp};
        set.reverseProduct = {
            PrimerRole::InnerReverse, PrimerRole::OuterForward, reverseAllele, reverse.size,
            reverse.productTm,        reverse.annealingTemp};
        // From the 5' end of the forward outer primer to the base paired with the 5' end of
        // the reverse outer one, SNP included: the two products overlap by both inner
        // primers less the SNP they share.
        set.outerProductSize = static_cast<int>(static_cast<long long>(forward.size) +
                                                reverse.size - static_cast<long long>(ri.size()) +
                                                1 - static_cast<long long>(fi.size()));

        // Takes its list by value and returns it largest first; equal sizes stay as separate
        // entries.
        const auto bands = [&](std::vector<int> sizes) {
            std::stable_sort(sizes.begin(), sizes.end(), std::greater<>());
            return sizes;
        };
        // Only the heterozygote is put in alphabetical order; the homozygotes stay forward allele
        // first. Forward T and reverse C give T/T, C/T, C/C.
        const char lowAllele = std::min(upperBase(forwardAllele), upperBase(reverseAllele));
        const char highAllele = std::max(upperBase(forwardAllele), upperBase(reverseAllele));
        set.genotypes = {{
            {genotypeName(forwardAllele, forwardAllele),
             bands({set.outerProductSize, forward.size})},
            {genotypeName(lowAllele, highAllele),
             bands({set.outerProductSize, forward.size, reverse.size})},
            {genotypeName(reverseAllele, reverseAllele),
             bands({set.outerProductSize, reverse.size})},
        }};
        sets.push_back(std::move(set));
    }
    return sets;
}

Design DesignAssembly(const DesignWorkspace& workspace, const DesignParameters& parameters,
                      const SequenceScan& scan, const SnpFlanks& flanks,
                      OuterPrimerDesign outerPrimers) {
    Design design;
    design.snp.position = scan.snpSite.letterPos;
    design.snp.code = scan.snpSite.code;
    // These come from the ambiguity code in alphabetical order, so alleles[0] need not be the
    // forward allele.
    design.snp.alleles = allelesOf(scan.snpSite.code);
    design.snp.forwardAllele = upperBase(scan.snpSite.forwardAllele);
    design.snp.reverseAllele = upperBase(scan.snpSite.reverseAllele);
    design.leftFlankLength = flanks.leftLength;
    design.rightFlankLength = flanks.rightLength;
    design.letterCount = scan.letterCount;
    design.parameters = parameters;
    design.conditions.monovalentMilliMolar = parameters.cmc;
    design.conditions.innerPrimerNanoMolar = parameters.cip;
    design.conditions.outerPrimerNanoMolar = parameters.cop;
    design.sets = assembleSets(workspace, parameters, {scan.snpSite.letterPos, flanks.leftLength},
                               outerPrimers);
    // NotFound also results when nop is zero or negative, whatever the result list holds.
    design.status = design.sets.empty() ? DesignStatus::NotFound : DesignStatus::Designed;
    return design;
}

} // namespace zelnor
