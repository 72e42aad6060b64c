// The nearest-neighbour terms of the structure model as its alignments use them: base
// codes, the loop and helix-end terms, the bounds of what a loop can add, and the terms
// that depend on the reaction conditions only (Terms, which StructureModel keeps). Internal to
// design/structure.
#pragma once

#include "design/structure/nearest_neighbour_tables.h"
#include "design/structure/structure_records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace zelnor::structure_internal {

using nn::inf;
using nn::Step;

constexpr double gasConstant = 1.9872; // cal/(K mol)
constexpr double kelvinOffset = 273.15;
constexpr int noBase = 4; // anything but a, c, g, t

// Row index of a base in the parameter tables: a 0, c 1, g 2, t 3, either case.
struct BaseCodeTable {
    std::uint8_t code[256];
    constexpr BaseCodeTable() : code{} {
        for (std::uint8_t& entry : code) {
            entry = noBase;
        }
        code[static_cast<unsigned char>('a')] = 0;
        code[static_cast<unsigned char>('A')] = 0;
        code[static_cast<unsigned char>('c')] = 1;
        code[static_cast<unsigned char>('C')] = 1;
        code[static_cast<unsigned char>('g')] = 2;
        code[static_cast<unsigned char>('G')] = 2;
        code[static_cast<unsigned char>('t')] = 3;
        code[static_cast<unsigned char>('T')] = 3;
    }
};
inline constexpr BaseCodeTable baseCodeTable;

// The codes of a sequence's bases (baseCodeTable), 5' to 3' or reversed.
std::vector<std::uint8_t> encode(std::string_view sequence, bool reversed);

// Throws std::length_error for a sequence longer than maxStructureLength.
void checkLength(std::string_view sequence);

// Watson-Crick pairs only: a.t and c.g.
inline bool canPair(int x, int y) {
    return x < noBase && y < noBase && x + y == 3;
}

// The base a base pairs with (noBase for one that pairs with nothing).
inline int partnerOf(int base) {
    return base < noBase ? 3 - base : noBase;
}

inline bool isAt(int x) {
    return x == 0 || x == 3;
}

inline bool allowed(const Step& step) {
    return step.dH != inf && step.dS != inf;
}

// A table term for four bases, or a disallowed one when a base is not a, c, g, t.
inline Step lookup(const Step (&table)[4][4][4][4], int p, int q, int r, int s) {
    if (p >= noBase || q >= noBase || r >= noBase || s >= noBase) {
        return {inf, inf};
    }
    return table[p][q][r][s];
}

inline Step lookup(const Step (&table)[4][4][4], int p, int q, int r) {
    if (p >= noBase || q >= noBase || r >= noBase) {
        return {inf, inf};
    }
    return table[p][q][r];
}

// The sums of a partial structure: 1 M NaCl enthalpy (cal/mol) and entropy
// (cal/(K mol)) and the number of base pairs. dH == inf marks no structure.
struct Partial {
    double dH = inf;
    double dS = inf;
    int pairs = 0;
    double g = inf; // dH - T dS at the temperature, cal/mol (where it is kept)
};

// The melting temperature (K) of enthalpy dH over entropy dS, by which helix ends and
// folds along a strand are compared. A denominator of the wrong sign means the structure
// never forms.
inline double meltingKelvin(double dH, double dS) {
    if (!(dS < 0.0)) {
        return -inf;
    }
    return dH / dS;
}

// Lower bounds of the free energy (cal/mol, 1 M, at one temperature) a loop can add.
// An inner pair whose dG plus the bound is not below the best found so far cannot
// improve it and is not tried, which leaves the result unchanged and skips most of the
// loop search.
struct LoopBounds {
    // Over every loop of that total length.
    double exact[nn::maxLoopLength + 2];
    // Loops of at least [length] unpaired bases (three or more), without the terms of
    // the closing pair on the cell's side (that pair's A.T penalty for a bulge, its
    // terminal mismatch for an internal loop), which the cell adds itself.
    double bulgeAtLeast[nn::maxLoopLength + 2];
    double internalAtLeast[nn::maxLoopLength + 2];
    // The least any step from one pair to the next can add: a stack or any loop.
    double anyStep;
    // The least a loop of at least [length] unpaired bases can add (the lowest of
    // exact[length..]).
    double exactAtLeast[nn::maxLoopLength + 2];
    // The least the terms of a stem's outer end add along a folding strand: its A.T
    // penalty with a dangling base or the terminal mismatch, or none (at most 0).
    double stemEndLeast;
};

LoopBounds loopBounds(double kelvin);

// The melting temperature (K) a term or partial structure is compared by: with the
// duplex initiation and the strand term (offsetS) for dimers.
inline double compareKelvin(double dH, double dS, double offsetH, double offsetS) {
    return meltingKelvin(dH + offsetH, dS + offsetS);
}

// How much more a loop of the rest bounds (restBounds) costs per unpaired base.
constexpr double restLengthStep = 100.0; // cal/mol

// The terms the rest bounds use, as free energies at the temperature (cal/mol); index 4
// (not a, c, g, t) gives inf.
struct FreeEnergies {
    double stack[5][5][5][5];
    double mismatch[5][5][5][5];         // single mismatch stacks
    double internalMismatch[5][5][5][5]; // terminal mismatches next to internal loops
    double bulgeOne;                     // a bulge of one base, besides its stack
    double bulgeTwo;                     // a bulge of two, besides the A.T penalties
    double atPenalty[5];                 // of a pair by its base (0 for c, g and none)
    // The length terms of long loops (three or more bases) with restLengthStep per base
    // taken off: the least over every length.
    double internalBase;
    double bulgeBase;
};

FreeEnergies freeEnergies(double kelvin);

struct SaltTerms {
    double perStep = 0.0;    // cal/(K mol) per base pair after the first
    double strandTerm = 0.0; // R ln(C / 4), cal/(K mol)
    double kelvin = 310.15;  // temperature dG is given at
};

SaltTerms saltTerms(const StructureConditions& conditions);

// dG and Tm of a chosen structure: its 1 M sums with the salt term of every pair after
// the first.
Structure finish(double dH, double dS, int pairs, double strandTerm, const SaltTerms& salt);

// End terms of a helix end for every end pair and neighbours: [p][q][over][under],
// noBase (4) standing for a strand end.
using EndTable = std::array<Step, 5 * 5 * 5 * 5>;

inline std::size_t endIndex(int p, int q, int over, int under) {
    return static_cast<std::size_t>(((p * 5 + q) * 5 + over) * 5 + under);
}

// The end terms of every helix end (endTerm) at kelvin, compared with the duplex
// initiation enthalpy and the entropy offset offsetS (initiation and strand term).
EndTable endTable(double kelvin, double offsetS);

// The terms a rest-bound pass (restBounds) takes for a row of the table, by the row's
// base p, its neighbours in the strand and the one base of the other strand next to the
// cell that the term depends on ([..][base], noBase included; inf for a row base that is
// not a, c, g, t): worked out once per model instead of once per row. q is p's partner.
struct RestTerms {
    double close[5][5][5];       // [p][p1][after]: closing end (ends, q, p1 over) + initiation
    double open[5][5][5];        // [p][p0][before]: opening end (ends)
    double mismatch[5][5][5][5]; // [p][p1][p2][after]: the two mismatch stacks of a 1 x 1 loop
    double internal[5][5][5];    // [p][p1][after]: internal loop, far side, and its length
    double near[5][5][5];        // [p][p0][before]: internal loop mismatch on the near side
};

// The rest-bound terms with the end terms `ends` (of two strands or of one
// self-complementary strand).
RestTerms restTerms(const EndTable& ends, const FreeEnergies& free, double kelvin);

} // namespace zelnor::structure_internal

namespace zelnor::structure_internal {

// Everything the alignment needs that depends on the conditions only; a StructureModel
// shares one among its copies.
struct Terms {
    StructureConditions conditions;
    SaltTerms salt;
    double symmetricStrandTerm = 0.0; // R ln(C), one self-complementary species
    LoopBounds bounds;
    EndTable ends;          // two strands: offsets with R ln(C / 4)
    EndTable symmetricEnds; // one self-complementary strand: R ln(C)
    FreeEnergies free;
    RestTerms rest;          // with ends
    RestTerms symmetricRest; // with symmetricEnds
};

} // namespace zelnor::structure_internal
