#include "design/select/product.h"

#include <cmath>

namespace zelnor {

// Salt-adjusted G/C formula for PCR products; every step in double precision and in
// this grouping so that the value is reproducible to the last bit.
double ProductTm(int gc, int size, int cmc) {
    return productTmWithSaltTerm(productSaltTerm(cmc), gc, size);
}

double productSaltTerm(int cmc) {
    const double c = static_cast<double>(cmc) / 1000.0; // mM -> mol/L
    return 16.6 * std::log(c) / std::log(10.0) + 81.5;
}

double productTmWithSaltTerm(double saltTerm, int gc, int size) {
    const double b = 0.41 * ((static_cast<double>(gc) * 100.0) / static_cast<double>(size));
    return (saltTerm + b) - (600.0 / static_cast<double>(size));
}

double AnnealingTemp(double innerTm, double outerTm, double productTm) {
    const double lowerTm = innerTm < outerTm ? innerTm : outerTm;
    return ((0.3 * lowerTm) + (0.7 * productTm)) - 14.9;
}

} // namespace zelnor
