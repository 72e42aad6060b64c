// The bench protocol of one primer set, free of any drawing: the reaction mix of one
// reaction and of a master mix, and a suggested cycling program. The assay sheet prints
// what these functions compute; the tests check them here directly.
//
// The recipe is that of a standard Taq polymerase in its 10X buffer with 1.5 mM MgCl2
// (e.g. NEB M0273, Taq DNA Polymerase with Standard Taq Buffer, 25 uL reactions: 1X
// buffer, 200 uM of each dNTP, 0.625 U polymerase; initial denaturation at 95 C,
// extension at 68-72 C, 1 min per kb): every stock and volume is stated, so a lab with
// another polymerase can redo the sums.
#pragma once

#include "design/core/design.h"

#include <optional>
#include <string>
#include <vector>

namespace zelnor::views {

// What the bench protocol takes beyond the design.
struct BenchConditions {
    int reactions = 96; // reactions of the master mix, before the 10 % spare
    // Mg2+ of the reaction, mM: nothing when not asked for (the buffer's own 1.5 mM).
    std::optional<double> magnesiumMilliMolar;
    // Total dNTP of the reaction, mM: nothing when not asked for (200 uM of each).
    std::optional<double> dntpMilliMolar;
};

inline constexpr double reactionMicroLitres = 25.0;
inline constexpr double bufferMagnesiumMilliMolar = 1.5; // in 1X standard Taq buffer
inline constexpr double spareFraction = 0.10;            // the master mix's extra 10 %

struct MixComponent {
    std::string component;    // "10X Taq buffer (1.5 mM MgCl2)", "FO primer", ...
    std::string stock;        // "10X", "10 uM", ...
    std::string finalAmount;  // "1X", "200 nM", ...
    double perReaction = 0.0; // uL in one reaction
    bool inMasterMix = true;  // the template goes into each well on its own
};

struct ReactionMix {
    std::vector<MixComponent> components; // water last
    double masterReactions = 0.0;         // reactions + 10 %
    double magnesiumMilliMolar = 0.0;     // final Mg2+
    bool magnesiumFromBuffer = true;      // the buffer's 1.5 mM (no Mg2+ asked for)
    double innerNanoMolar = 0.0;          // each inner primer, final
    double outerNanoMolar = 0.0;          // each outer primer, final
    // The volume of each component for the master mix, uL.
    double forMaster(const MixComponent& component) const {
        return component.inMasterMix ? component.perReaction * masterReactions : 0.0;
    }
};

// The mix of `design`'s conditions (the inner and outer primer concentrations of the
// run, cip and cop) for one 25 uL reaction. An asked-for Mg2+ replaces the buffer's: the
// buffer is then the Mg-free one and all of it comes from a 25 mM MgCl2 stock. Water
// makes up 25 uL; a mix whose components already exceed 25 uL has a negative water
// volume, which the sheet shows as such.
ReactionMix reactionMix(const Design& design, const BenchConditions& conditions);

struct CycleStep {
    std::string name;     // "Initial denaturation", "Denaturation", ...
    double celsius = 0.0; // degrees C
    int seconds = 0;
    bool cycled = false; // one of the repeated steps
};

struct CyclingProgram {
    std::vector<CycleStep> steps;
    int cycles = 0;
    double annealingCelsius = 0.0; // the lower of the set's two annealing temperatures
    int largestProduct = 0;        // bases: the extension is timed from it
};

// A suggestion: 95 C for 3 min; 35 cycles of 95 C 30 s, the set's annealing temperature
// (the lower of its two products', unrounded here) 30 s, 72 C for 1 min per kb of the
// largest product (at least 30 s, in whole 15 s); 72 C for 5 min.
CyclingProgram cyclingProgram(const DesignedSet& set);

} // namespace zelnor::views
