#include "design/select/tm_matching.h"

#include "design/select/product.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace zelnor {

namespace {

bool isGc(char base) {
    return base == 'g' || base == 'c';
}

int countGc(const std::string& text) {
    return static_cast<int>(std::count_if(text.begin(), text.end(), isGc));
}

// prefix[k] = number of "g" and "c" among the first k characters of text, so the G/C
// count of any stretch is a difference of two entries.
std::vector<int> prefixGc(const std::string& text) {
    std::vector<int> prefix(text.size() + 1, 0);
    for (std::size_t k = 0; k < text.size(); ++k) {
        prefix[k + 1] = prefix[k] + (isGc(text[k]) ? 1 : 0);
    }
    return prefix;
}

// Prefix entry k, with k held to the text it was built from (a stretch that would reach
// past a flank counts only the bases that are there).
int prefixAt(const std::vector<int>& prefix, long long k) {
    const long long last = static_cast<long long>(prefix.size()) - 1;
    return prefix[static_cast<std::size_t>(std::clamp(k, 0LL, last))];
}

// Both Tm in mintm..maxtm and at most dtm apart, every limit inclusive.
bool tmCompatible(double innerTm, double outerTm, const DesignParameters& parameters) {
    if (std::fabs(outerTm - innerTm) > parameters.dtm) {
        return false;
    }
    if (outerTm < parameters.mintm || innerTm < parameters.mintm) {
        return false;
    }
    if (outerTm > parameters.maxtm || innerTm > parameters.maxtm) {
        return false;
    }
    return true;
}

AlleleProduct evaluateProduct(int innerSlot, int outerSlot, int size, int gc, double innerTm,
                              double outerTm, double saltTerm) {
    AlleleProduct product;
    product.innerSlot = innerSlot;
    product.outerSlot = outerSlot;
    product.size = size;
    product.productTm = productTmWithSaltTerm(saltTerm, gc, size);
    product.annealingTemp = AnnealingTemp(innerTm, outerTm, product.productTm);
    return product;
}

} // namespace

void TmMatching(DesignWorkspace& workspace, const DesignParameters& parameters,
                const SnpFlanks& flanks) {
    // The salt term of the product Tm depends on cmc alone.
    const double saltTerm = productSaltTerm(parameters.cmc);

    // Pass 1: reverse inner primer with forward outer primer. The product runs from the
    // outer primer's 5' end s through the end of the left flank, then the inner primer.
    {
        std::vector<AlleleProduct>& products = workspace.innerReverseProducts;
        products.clear();
        const std::vector<int> leftPrefix = prefixGc(flanks.leftFlank);
        const int leftGc = leftPrefix.back();
        const std::size_t innerCount =
            std::min(workspace.innerReversePrimers.size(), workspace.innerReverseTm.size());
        for (std::size_t j = 0; j < innerCount; ++j) {
            const std::string& inner = workspace.innerReversePrimers[j];
            const double innerTm = workspace.innerReverseTm[j];
            const int innerLength = static_cast<int>(inner.size());
            const int innerGc = countGc(inner);
            for (std::size_t i = 0; i < workspace.outerForwardPrimers.size(); ++i) {
                const OuterForwardPrimer& outer = workspace.outerForwardPrimers[i];
                if (!tmCompatible(innerTm, outer.tm, parameters)) {
                    continue;
                }
                const int start = outer.endPosition - static_cast<int>(outer.sequence.size());
                const int size = (flanks.leftLength - start + 1) + innerLength;
                const int gc = leftGc - prefixAt(leftPrefix, start - 1LL) + innerGc;
                products.push_back(evaluateProduct(static_cast<int>(j), static_cast<int>(i), size,
                                                   gc, innerTm, outer.tm, saltTerm));
            }
        }
    }

    // Pass 2: forward inner primer with reverse outer primer. The product is the inner
    // primer followed by the first snpGap + (outer length) bases of the right flank.
    {
        std::vector<AlleleProduct>& products = workspace.innerForwardProducts;
        products.clear();
        const std::vector<int> rightPrefix = prefixGc(flanks.rightFlank);
        const std::size_t innerCount =
            std::min(workspace.innerForwardPrimers.size(), workspace.innerForwardTm.size());
        for (std::size_t j = 0; j < innerCount; ++j) {
            const std::string& inner = workspace.innerForwardPrimers[j];
            const double innerTm = workspace.innerForwardTm[j];
            const int innerLength = static_cast<int>(inner.size());
            const int innerGc = countGc(inner);
            for (std::size_t i = 0; i < workspace.outerReversePrimers.size(); ++i) {
                const OuterReversePrimer& outer = workspace.outerReversePrimers[i];
                if (!tmCompatible(innerTm, outer.tm, parameters)) {
                    continue;
                }
                const int outerLength = static_cast<int>(outer.sequence.size());
                const int size = innerLength + outer.snpGap + outerLength;
                const int gc =
                    innerGc +
                    prefixAt(rightPrefix, static_cast<long long>(outer.snpGap) + outerLength);
                products.push_back(evaluateProduct(static_cast<int>(j), static_cast<int>(i), size,
                                                   gc, innerTm, outer.tm, saltTerm));
            }
        }
    }
}

} // namespace zelnor
