// The bench protocol's sums: the volumes of one 25 uL reaction and of the master mix, the
// magnesium and dNTP choices, and the cycling program's annealing and extension.
#include "views/bench_protocol.h"

#include <gtest/gtest.h>
#include <map>
#include <string>

namespace zelnor::views {
namespace {

// The design has no primer sets: the mix is worked out from the two concentrations alone, so none
// are needed.
Design designAt(double innerNanoMolar, double outerNanoMolar) {
    Design design;
    design.status = DesignStatus::Designed;
    design.conditions.innerPrimerNanoMolar = innerNanoMolar;
    design.conditions.outerPrimerNanoMolar = outerNanoMolar;
    return design;
}

// Volumes by the first word of each component ("FO", "MgCl2", "Water", ...).
std::map<std::string, double> volumes(const ReactionMix& mix) {
    // Components with the same first word are added together, and a name without a space is used
    // whole, because find then returns npos. Punctuation stays in the key, which is why water is
    // looked up as "Water,".
    std::map<std::string, double> out;
    for (const MixComponent& component : mix.components) {
        out[component.component.substr(0, component.component.find(' '))] += component.perReaction;
    }
    return out;
}

double total(const ReactionMix& mix) {
    double sum = 0.0;
    for (const MixComponent& component : mix.components) {
        sum += component.perReaction;
    }
    return sum;
}

TEST(ReactionMix, DefaultsAreTheStandardTaqRecipe) {
    const ReactionMix mix = reactionMix(designAt(200, 200), {});
    const std::map<std::string, double> v = volumes(mix);
    EXPECT_DOUBLE_EQ(v.at("10X"), 2.5);
    // at throws for a missing key, so this also demands that the magnesium row is present in the
    // mix even when its volume is zero.
    EXPECT_DOUBLE_EQ(v.at("MgCl2"), 0.0); // in the buffer
    EXPECT_TRUE(mix.magnesiumFromBuffer);
    EXPECT_DOUBLE_EQ(mix.magnesiumMilliMolar, 1.5);
    // 200 uM is 0.2 mM, and 0.2 x 25 / 10 gives 0.5 uL.
    EXPECT_DOUBLE_EQ(v.at("dNTP"), 0.5); // 200 uM each from 10 mM each
    for (const char* primer : {"FO", "FI", "RI", "RO"}) {
        EXPECT_DOUBLE_EQ(v.at(primer), 0.5) << primer; // 200 nM from 10 uM
    }
    EXPECT_DOUBLE_EQ(v.at("Taq"), 0.125);
    EXPECT_DOUBLE_EQ(v.at("Template"), 1.0);
    // The 2.0 stands for the four primers at 0.5 uL each; 18.875 uL of water is left.
    EXPECT_DOUBLE_EQ(v.at("Water,"), 25.0 - 2.5 - 0.5 - 2.0 - 0.125 - 1.0);
    EXPECT_DOUBLE_EQ(total(mix), 25.0);
    // rfind with start 0 tests for a prefix. Water has to be the last component, since the test of
    // the overfull mix reads it with back().
    EXPECT_EQ(mix.components.back().component.rfind("Water", 0), 0U);
    // 96 reactions and 10 % spare; the template is not in the master mix.
    EXPECT_DOUBLE_EQ(mix.masterReactions, 96 * 1.1);
    for (const MixComponent& component : mix.components) {
        EXPECT_DOUBLE_EQ(mix.forMaster(component),
                         component.inMasterMix ? component.perReaction * 96 * 1.1 : 0.0);
    }
}

TEST(ReactionMix, AskedForConditionsChangeTheirComponents) {
    struct Case {
        const char* what;
        double inner, outer;
        BenchConditions conditions;
        std::map<std::string, double> expected;
    };
    // Volumes follow stock dilution in 25 uL. An inner primer at 1000 nM from 10 uM takes 2.5 uL
    // and an outer one at 100 nM takes 0.25 uL. The dNTP figure is the sum of four nucleotides:
    // 0.8 mM in all is 0.2 mM each, hence 0.5 uL from a stock of 10 mM each, and 1.6 mM doubles
    // that.
    const std::vector<Case> cases = {
        {"inner 10 x outer", 1000, 100, {}, {{"FI", 2.5}, {"RI", 2.5}, {"FO", 0.25}, {"RO", 0.25}}},
        {"Mg2+ 2.5 mM from a 25 mM stock",
         200,
         200,
         {96, 2.5, std::nullopt},
         {{"MgCl2", 2.5}, {"10X", 2.5}}},
        {"0.8 mM dNTP in all", 200, 200, {96, std::nullopt, 0.8}, {{"dNTP", 0.5}}},
        {"1.6 mM dNTP in all", 200, 200, {96, std::nullopt, 1.6}, {{"dNTP", 1.0}}},
        {"48 reactions", 200, 200, {48, std::nullopt, std::nullopt}, {}},
    };
    for (const Case& c : cases) {
        const ReactionMix mix = reactionMix(designAt(c.inner, c.outer), c.conditions);
        const std::map<std::string, double> v = volumes(mix);
        // Only the components a case lists are compared. The case of 48 reactions lists none,
        // because the count changes the master mix and not the single reaction.
        for (const auto& [component, microLitres] : c.expected) {
            EXPECT_DOUBLE_EQ(v.at(component), microLitres) << c.what << ": " << component;
        }
        // The sum runs over volumes that are not all exact in binary, so a tiny tolerance replaces
        // exact equality.
        EXPECT_NEAR(total(mix), 25.0, 1e-12) << c.what; // water makes up the rest
        EXPECT_DOUBLE_EQ(mix.masterReactions, c.conditions.reactions * 1.1) << c.what;
        EXPECT_EQ(mix.magnesiumFromBuffer, !c.conditions.magnesiumMilliMolar.has_value()) << c.what;
    }
    // With its own Mg2+ the buffer is the Mg-free one.
    const ReactionMix magnesium = reactionMix(designAt(200, 200), {96, 3.0, std::nullopt});
    // The buffer must be the first component for this check. A buffer with its own magnesium would
    // add to the 3.0 mM asked for.
    EXPECT_NE(magnesium.components.front().component.find("Mg-free"), std::string::npos);
    EXPECT_DOUBLE_EQ(magnesium.magnesiumMilliMolar, 3.0);
}

TEST(ReactionMix, AMixTooFullForTwentyFiveMicroLitresShowsNegativeWater) {
    // 20000 nM is twice the 10 uM stock, so each primer would need 50 uL and the four together 200
    // uL. The water comes out at -179.125 uL and is reported like that, not cut off at zero, so
    // that the impossible mix can be seen.
    const ReactionMix mix = reactionMix(designAt(20000, 20000), {});
    EXPECT_LT(mix.components.back().perReaction, 0.0);
}

TEST(CyclingProgram, AnnealsAtTheLowerTaAndTimesTheExtensionFromTheLargestProduct) {
    struct Case {
        int control, forward, reverse;
        double forwardTa, reverseTa;
        double annealing;
        int extension;
    };
    // The extension is one minute per 1000 bases of the largest product, rounded up to 15 s steps
    // and at least 30 s. So 1200 bases need 72 s and get 75, 1000 bases need exactly 60 and keep
    // it, and 90 bases need about 5 s and get 30.
    const std::vector<Case> cases = {
        {455, 231, 275, 56.3, 56.29, 56.29, 30}, // 27 s: at least 30 s
        {1200, 300, 950, 58.0, 61.0, 58.0, 75},  // 72 s: in whole 15 s
        {1000, 400, 700, 60.0, 59.5, 59.5, 60},
        {90, 40, 60, 55.0, 55.0, 55.0, 30},
    };
    for (const Case& c : cases) {
        // Only sizes and annealing temperatures are filled in, as the program depends on nothing
        // else in the set.
        DesignedSet set;
        set.outerProductSize = c.control;
        set.forwardProduct.size = c.forward;
        set.reverseProduct.size = c.reverse;
        set.forwardProduct.annealingTemp = c.forwardTa;
        set.reverseProduct.annealingTemp = c.reverseTa;
        const CyclingProgram program = cyclingProgram(set);
        EXPECT_DOUBLE_EQ(program.annealingCelsius, c.annealing) << c.control;
        EXPECT_EQ(program.largestProduct, c.control);
        // An assertion that stops the test, because the indexed accesses below would run past the
        // end of a shorter list.
        ASSERT_EQ(program.steps.size(), 5U);
        EXPECT_EQ(program.steps[2].name, "Annealing");
        EXPECT_DOUBLE_EQ(program.steps[2].celsius, c.annealing);
        EXPECT_EQ(program.steps[3].seconds, c.extension) << c.control;
        // The first and last steps run once, outside the repeated block of denaturation, annealing
        // and extension.
        EXPECT_FALSE(program.steps.front().cycled);
        EXPECT_TRUE(program.steps[1].cycled && program.steps[2].cycled && program.steps[3].cycled);
        EXPECT_FALSE(program.steps.back().cycled);
        EXPECT_EQ(program.cycles, 35);
    }
}

} // namespace
} // namespace zelnor::views
