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
double productSaltTerm(int cmc);
double productTmWithSaltTerm(double saltTerm, int gc, int size);

// Annealing temperature in degrees C: 0.3 * (the lower primer Tm) + 0.7 * product Tm - 14.9.
double AnnealingTemp(double innerTm, double outerTm, double productTm);

} // namespace zelnor
