/*
 * Checks the melting temperature of a product and the annealing temperature built on it against
 * hand-worked values. The expected figures follow 81.5 + 16.6 * log10(cmc / 1000) + 0.41 * G/C
 * percentage - 600 / size for the product. The annealing figures then follow 0.3 * lower primer Tm
 * + 0.7 * product Tm - 14.9.
 */
#include "design/select/product.h"

#include <gtest/gtest.h>

namespace zelnor {
namespace {

TEST(ProductTmTest, WorkedValues) {
    struct Case {
        int gc, size, cmc;
        double productTm, tolerance;
    };
    const Case cases[] = {
        {100, 200, 100, 82.4, 1e-9},                              // 64.9 + 20.5 - 3
        {100, 200, 50, 77.403, 5e-4}, {0, 100, 1000, 75.5, 1e-9}, // log10(1) = 0: 81.5 - 6
        {50, 50, 1000, 110.5, 1e-9},                              // all G/C: 81.5 + 41 - 12
        {3, 600, 1000, 80.705, 1e-9},                             // 0.41 * 0.5 = 0.205, 600/600 = 1
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(ProductTm(c.gc, c.size, c.cmc), c.productTm, c.tolerance)
            << "gc " << c.gc << " size " << c.size << " cmc " << c.cmc;
    }
}

TEST(ProductTmTest, PercentageIsNotIntegerDivision) {
    // 1 G/C in 3 bases is 33.33...%, not 33%.
    EXPECT_NEAR(ProductTm(1, 3, 1000) - ProductTm(0, 3, 1000), 0.41 * 100.0 / 3.0, 1e-12);
}

TEST(AnnealingTempTest, WorkedValues) {
    EXPECT_NEAR(AnnealingTemp(60.0, 62.0, 82.4), 60.78, 1e-9);
    // 18 + 0.7 * 77.403 - 14.9 = 57.282; the tolerance is looser because that figure is rounded to
    // three decimals.
    EXPECT_NEAR(AnnealingTemp(60.0, 62.0, ProductTm(100, 200, 50)), 57.282, 5e-4);
}

TEST(AnnealingTempTest, UsesTheLowerPrimerTmWhicheverItIs) {
    const double innerLower = AnnealingTemp(60.0, 62.0, 82.4);
    const double outerLower = AnnealingTemp(62.0, 60.0, 82.4);
    EXPECT_EQ(innerLower, outerLower);
    EXPECT_NEAR(AnnealingTemp(70.0, 50.0, 80.0), 15.0 + 56.0 - 14.9, 1e-9);
    EXPECT_NEAR(AnnealingTemp(55.5, 55.5, 80.0), 0.3 * 55.5 + 56.0 - 14.9, 1e-9);
}

} // namespace
} // namespace zelnor
