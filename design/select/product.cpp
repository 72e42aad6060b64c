#include "design/select/product.h"

#include <cmath>

namespace zelnor {

// Salt-adjusted G/C formula for PCR products; every step in double precision and in
// this grouping so that the value is reproducible to the last bit.
double ProductTm(int gc, int size, int cmc) {
    return productTmWithSaltTerm(productSaltTerm(cmc), gc, size);
}

double productSaltTerm(int cmc) {
    return productSaltTerm(static_cast<double>(cmc));
}

double productSaltTerm(double monovalentMilliMolar) {
    const double c = monovalentMilliMolar / 1000.0; // mM -> mol/L
    return 16.6 * std::log(c) / std::log(10.0) + 81.5;
}

} // namespace zelnor
