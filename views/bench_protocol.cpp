/*
 * Turns a design and the bench settings into the rows of a pipetting table, and a primer set into
 * a timed cycling program. Each stock-based volume comes from one dilution rule, final
 * concentration / stock concentration * reaction volume, so both values must be in the same unit.
 * The rows are collected first and water is computed from their sum, which makes their order
 * matter. The two public functions share no state and can be called independently.
 */
#include "views/bench_protocol.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace zelnor::views {

namespace {

// Stocks of the recipe.
constexpr double primerStockNanoMolar = 10000.0;  // 10 uM working stocks
// Per nucleotide, like the default below it: 0.2 mM from 10 mM in 25 uL is 0.5 uL.
constexpr double dntpStockMilliMolarEach = 10.0;  // 10 mM of each dNTP
constexpr double dntpDefaultMilliMolarEach = 0.2; // 200 uM of each dNTP
constexpr double magnesiumStockMilliMolar = 25.0; // 25 mM MgCl2
constexpr double polymeraseUnitsPerMicroLitre = 5.0;
constexpr double polymeraseUnits = 0.625; // per 25 uL reaction
constexpr double templateMicroLitres = 1.0;

// Fixed-point text without trailing zeros: 1.50 gives "1.5" and 2.00 gives "2". The search for a
// point protects whole numbers, since "10" printed with 0 decimals would otherwise shrink to "1".
std::string trimmed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    std::string out = text;
    if (out.find('.') != std::string::npos) {
        while (out.back() == '0') {
            out.pop_back();
        }
        if (out.back() == '.') {
            out.pop_back();
        }
    }
    return out;
}

} // namespace

ReactionMix reactionMix(const Design& design, const BenchConditions& conditions) {
    ReactionMix mix;
    // A negative count is treated as 0. The result stays fractional: 96 reactions give 105.6, and
    // the volumes scale by exactly that.
    mix.masterReactions =
        static_cast<double>(std::max(0, conditions.reactions)) * (1.0 + spareFraction);
    mix.innerNanoMolar = design.conditions.innerPrimerNanoMolar;
    mix.outerNanoMolar = design.conditions.outerPrimerNanoMolar;
    mix.magnesiumFromBuffer = !conditions.magnesiumMilliMolar.has_value();
    mix.magnesiumMilliMolar = conditions.magnesiumMilliMolar.value_or(bufferMagnesiumMilliMolar);

    const double volume = reactionMicroLitres;
    if (mix.magnesiumFromBuffer) {
        mix.components.push_back(
            {"10X standard Taq buffer (with 1.5 mM MgCl2)", "10X", "1X", volume / 10.0, true});
        // A row of 0 uL: it shows the final Mg2+ on the sheet without adding to the volume sum,
        // because the buffer row already holds it.
        mix.components.push_back({"MgCl2 (the buffer's own)", "in the buffer",
                                  trimmed(bufferMagnesiumMilliMolar, 2) + " mM", 0.0, true});
    } else {
        mix.components.push_back({"10X Mg-free Taq buffer", "10X", "1X", volume / 10.0, true});
        mix.components.push_back({"MgCl2", trimmed(magnesiumStockMilliMolar, 0) + " mM",
                                  trimmed(mix.magnesiumMilliMolar, 2) + " mM",
                                  mix.magnesiumMilliMolar / magnesiumStockMilliMolar * volume,
                                  true});
    }
    // The setting is the total of four nucleotides, the recipe is per nucleotide: 0.8 mM total
    // becomes 0.2 mM, printed as "200 uM each".
    const double dntpEach =
        conditions.dntpMilliMolar ? *conditions.dntpMilliMolar / 4.0 : dntpDefaultMilliMolarEach;
    mix.components.push_back({"dNTP mix", trimmed(dntpStockMilliMolarEach, 0) + " mM each",
                              trimmed(dntpEach * 1000.0, 1) + " uM each",
                              dntpEach / dntpStockMilliMolarEach * volume, true});
    const struct {
        const char* name;
        double nanoMolar;
    } primers[] = {{"FO primer (outer forward)", mix.outerNanoMolar},
                   {"FI primer (inner forward)", mix.innerNanoMolar},
                   {"RI primer (inner reverse)", mix.innerNanoMolar},
                   {"RO primer (outer reverse)", mix.outerNanoMolar}};
    // Stock and final are both in nM here; only the stock label is converted to uM. A primer at
    // 200 nM takes 200 / 10000 * 25 = 0.5 uL.
    for (const auto& primer : primers) {
        mix.components.push_back({primer.name, trimmed(primerStockNanoMolar / 1000.0, 0) + " uM",
                                  trimmed(primer.nanoMolar, 1) + " nM",
                                  primer.nanoMolar / primerStockNanoMolar * volume, true});
    }
    mix.components.push_back(
        {"Taq DNA polymerase", trimmed(polymeraseUnitsPerMicroLitre, 0) + " U/uL",
         trimmed(polymeraseUnits, 3) + " U", polymeraseUnits / polymeraseUnitsPerMicroLitre, true});
    // Left out of the master mix but still counted below, so the water leaves room for the 1 uL
    // added to each well.
    mix.components.push_back(
        {"Template DNA (10-100 ng genomic)", "", "", templateMicroLitres, false});
    // Must run after every other row is in place, as a row added later would push the reaction
    // past 25 uL. With buffer magnesium, default dNTP and all primers at 200 nM, the sum is 6.125
    // uL and water 18.875 uL.
    double used = 0.0;
    for (const MixComponent& component : mix.components) {
        used += component.perReaction;
    }
    mix.components.push_back({"Water, nuclease-free", "", "to 25 uL", volume - used, true});
    return mix;
}

CyclingProgram cyclingProgram(const DesignedSet& set) {
    CyclingProgram program;
    program.cycles = 35;
    // All primers share one tube, so the pair with the lower annealing temperature sets the limit
    // for both.
    program.annealingCelsius =
        std::min(set.forwardProduct.annealingTemp, set.reverseProduct.annealingTemp);
    program.largestProduct =
        std::max({set.outerProductSize, set.forwardProduct.size, set.reverseProduct.size});
    // 1 min per kb, in whole 15 s, at least 30 s.
    const double seconds = static_cast<double>(program.largestProduct) / 1000.0 * 60.0;
    // Rounds up to the next 15 s step: 600 bases need 36 s and get 45 s, while 200 bases need 12 s
    // and are raised to 30 s.
    const int extension = std::max(30, static_cast<int>(std::ceil(seconds / 15.0)) * 15);
    program.steps = {{"Initial denaturation", 95.0, 180, false},
                     {"Denaturation", 95.0, 30, true},
                     {"Annealing", program.annealingCelsius, 30, true},
                     {"Extension", 72.0, extension, true},
                     {"Final extension", 72.0, 300, false}};
    return program;
}

} // namespace zelnor::views
