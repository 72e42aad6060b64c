// Nearest-neighbour parameters for DNA secondary structure: SantaLucia & Hicks 2004,
// 1 M NaCl. Bases are indexed a 0, c 1, g 2, t 3.
#pragma once

#include <cstddef>
#include <limits>

namespace zelnor::nn {

inline constexpr double inf = std::numeric_limits<double>::infinity();

// One nearest-neighbour term: enthalpy in cal/mol, entropy in cal/(K mol); an infinite
// value marks a combination the model does not allow.
struct Step {
    double dH;
    double dS;
};

// Loop initiation entropies by loop length (the enthalpies are 0), cal/(K mol).
struct LoopEntropies {
    double internal;
    double bulge;
    double hairpin;
};

// A triloop or tetraloop with its bonus: the closing pair and the loop, lower case 5' to 3'.
struct SpecialLoop {
    const char* sequence;
    double dH; // cal/mol
    double dS; // cal/(K mol)
};

// Four-index tables are keyed [5' top][3' top][3' bottom][5' bottom], i.e. the two
// neighbouring pairs 5'-ab-3'/3'-cd-5' with a opposite c and b opposite d.
extern const Step stack[4][4][4][4];
extern const Step mismatchStack[4][4][4][4];
extern const Step terminalMismatch[4][4][4][4];
extern const Step internalLoopMismatch[4][4][4][4];
// [top base][its partner][dangling base]: dangle3 is the top strand's 3' overhang
// next to the pair, dangle5 the partner strand's 5' overhang next to it (both on the
// side the top strand runs 3').
extern const Step dangle3[4][4][4];
extern const Step dangle5[4][4][4];
extern const LoopEntropies loopEntropies[31];
inline constexpr int maxLoopLength = 30;
extern const SpecialLoop triloops[];
extern const std::size_t triloopCount;
extern const SpecialLoop tetraloops[];
extern const std::size_t tetraloopCount;

// SantaLucia & Hicks 2004 scalar terms.
inline constexpr double initiationDH = 200.0;  // duplex initiation, cal/mol
inline constexpr double initiationDS = -5.7;   // cal/(K mol)
inline constexpr double terminalAtDH = 2200.0; // per terminal A.T pair, cal/mol
inline constexpr double terminalAtDS = 6.9;    // cal/(K mol)
// Internal loop asymmetry: +0.3 kcal/mol per unpaired base of difference, all entropic
// at 37 C: -300 / 310.15 cal/(K mol).
inline constexpr double asymmetryDS = -300.0 / 310.15;

} // namespace zelnor::nn
