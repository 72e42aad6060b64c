// Nearest-neighbour melting temperature of one primer.
#pragma once

#include <string_view>

namespace zelnor {

// Tm in degrees C of a primer written 5' to 3' in lower case, for a strand concentration
// in nM and a monovalent cation concentration in mM: SantaLucia 1998 unified parameters
// (1 M NaCl) with terminal initiation terms, SantaLucia salt correction
// 0.368 * (L - 1) * ln[Na+] and the strand term ln(C / 2). Unrounded.
double PrimerTm(std::string_view primer, int strandConcentration, int cationConcentration);

} // namespace zelnor
