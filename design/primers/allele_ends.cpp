#include "design/primers/allele_ends.h"

#include <string>
#include <utility>

namespace zelnor {

namespace {

// L[pos] or R[pos] with 1-based pos; '\0' outside the flank, which every caller treats as
// "add nothing".
char flankBase(const std::string& flank, int pos) {
    if (pos < 1 || pos > static_cast<int>(flank.size())) {
        return '\0';
    }
    return flank[static_cast<std::size_t>(pos - 1)];
}

void appendBase(std::string& text, char base) {
    if (base != '\0') {
        text.push_back(base);
    }
}

struct CodeAlleles {
    char forwardAllele;
    char reverseAllele;
};

// Which allele goes to which inner primer. For M, K and W the forward inner primer takes
// the first allele of the pair, for S, Y and R the second.
CodeAlleles allelesOf(char code) {
    switch (code) {
    case 'm':
    case 'M':
        return {'a', 'c'};
    case 'k':
    case 'K':
        return {'g', 't'};
    case 'w':
    case 'W':
        return {'a', 't'};
    case 's':
    case 'S':
        return {'g', 'c'};
    case 'y':
    case 'Y':
        return {'t', 'c'};
    case 'r':
    case 'R':
        return {'g', 'a'};
    default:
        return {'\0', '\0'};
    }
}

} // namespace

MismatchRule mismatchRuleOf(char code) {
    switch (code) {
    case 'w':
    case 'W':
    case 's':
    case 'S':
        return MismatchRule::Complement; // complementary alleles
    case 'r':
    case 'R':
    case 'y':
    case 'Y':
        return MismatchRule::Crosswise; // transition alleles
    default:
        return MismatchRule::Transition; // the remaining transversions, M and K
    }
}

char mismatchBase(char code, char ownBase) {
    char base = '\0';
    switch (ownBase) {
    case 'a':
    case 'A':
        base = 'a';
        break;
    case 'c':
    case 'C':
        base = 'c';
        break;
    case 'g':
    case 'G':
        base = 'g';
        break;
    case 't':
    case 'T':
        base = 't';
        break;
    default:
        return '\0';
    }
    switch (mismatchRuleOf(code)) {
    case MismatchRule::Transition: // a-g, c-t
        return base == 'a' ? 'g' : base == 'g' ? 'a' : base == 'c' ? 't' : 'c';
    case MismatchRule::Complement: // a-t, c-g
        return complementBase(base);
    case MismatchRule::Crosswise: // a-c, g-t
        return base == 'a' ? 'c' : base == 'c' ? 'a' : base == 'g' ? 't' : 'g';
    }
    return '\0';
}

InnerPrimerEnds buildInnerPrimerEnds(SnpSite& snpSite, const SnpFlanks& flanks) {
    return buildInnerPrimerEnds(snpSite, flanks, false);
}

InnerPrimerEnds buildInnerPrimerEnds(SnpSite& snpSite, const SnpFlanks& flanks, bool swapped) {
    CodeAlleles alleles = allelesOf(snpSite.code);
    if (swapped) {
        std::swap(alleles.forwardAllele, alleles.reverseAllele);
    }
    snpSite.forwardAllele = alleles.forwardAllele;
    snpSite.reverseAllele = alleles.reverseAllele;

    InnerPrimerEnds ends;
    const int n = static_cast<int>(flanks.leftFlank.size());
    if (n >= 2) {
        // L[n-1] mismatched, L[n] as it stands, then the forward allele on the SNP.
        appendBase(ends.forwardEnd, mismatchBase(snpSite.code, flankBase(flanks.leftFlank, n - 1)));
        appendBase(ends.forwardEnd, flankBase(flanks.leftFlank, n));
        appendBase(ends.forwardEnd, alleles.forwardAllele);
    }
    // Reverse strand, 5' to 3': mismatch for R[2], complement of R[1], then the base that
    // pairs with the reverse allele.
    const char r2 = complementBase(flankBase(flanks.rightFlank, 2));
    appendBase(ends.reverseEnd, mismatchBase(snpSite.code, r2));
    appendBase(ends.reverseEnd, complementBase(flankBase(flanks.rightFlank, 1)));
    appendBase(ends.reverseEnd, complementBase(alleles.reverseAllele));
    return ends;
}

} // namespace zelnor
