// Product Tm and annealing temperature of an inner/outer primer pair.
#pragma once

namespace zelnor {

// Product Tm in degrees C: 81.5 + 16.6 log10[Na+] + 0.41 (%GC) - 600 / size, with [Na+]
// = cmc / 1000 mol/L, evaluated in exactly this grouping:
// (16.6 * ln(c) / ln(10) + 81.5 + 0.41 * ((gc * 100) / size)) - 600 / size.
double ProductTm(int gc, int size, int cmc);

// The two steps of ProductTm, for callers that evaluate many products at one cmc:
// productSaltTerm(cmc) = 16.6 * ln(c) / ln(10) + 81.5, and
// productTmWithSaltTerm(productSaltTerm(cmc), gc, size) == ProductTm(gc, size, cmc) bit for bit.
// They are defined here so that Tm matching, which evaluates every accepted pair, can
// inline them.
double productSaltTerm(int cmc);

// The same for a monovalent concentration that need not be whole, mM: the monovalent
// equivalent of a buffer with Mg2+ (monovalentEquivalent of design/thermo/primer_tm.h).
// productSaltTerm(double(cmc)) == productSaltTerm(cmc) bit for bit.
double productSaltTerm(double monovalentMilliMolar);

inline double productTmWithSaltTerm(double saltTerm, int gc, int size) {
    const double b = 0.41 * ((static_cast<double>(gc) * 100.0) / static_cast<double>(size));
    return (saltTerm + b) - (600.0 / static_cast<double>(size));
}

// Annealing temperature in degrees C: 0.3 * (the lower primer Tm) + 0.7 * product Tm - 14.9.
inline double AnnealingTemp(double innerTm, double outerTm, double productTm) {
    const double lowerTm = innerTm < outerTm ? innerTm : outerTm;
    return ((0.3 * lowerTm) + (0.7 * productTm)) - 14.9;
}

} // namespace zelnor
