// The values the structure functions take and give: the reaction conditions, a structure
// found, and the longest sequence accepted. Kept out of secondary_structure.h so that the
// model's terms (nn_terms.h) build on them without including the model that keeps them.
#pragma once

#include <cstddef>

namespace zelnor {

// The reaction the structures are computed for.
struct StructureConditions {
    double monovalentMilliMolar = 50.0; // Na+ / K+, mM
    double divalentMilliMolar = 0.0;    // Mg2+, mM
    double dntpMilliMolar = 0.0;        // total dNTP, mM
    double dnaNanoMolar = 50.0;         // each strand, nM
    double temperatureC = 37.0;         // temperature dG is given at, degrees C
};

// The most stable structure found (the one with the highest melting temperature, as
// Primer3's ntthal chooses it). found is false when no base pair is possible; dg and tm
// are then 0.
struct Structure {
    double dg = 0.0; // kcal/mol at StructureConditions::temperatureC
    double tm = 0.0; // degrees C
    bool found = false;
};

// The longest sequence the structure functions accept; longer ones throw
// std::length_error (the alignment table grows with the product of the lengths).
inline constexpr std::size_t maxStructureLength = 1000;

} // namespace zelnor
