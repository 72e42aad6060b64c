// Runs Primer3's ntthal and oligotm as independent oracles for the structure and Tm
// tests. Each helper starts the program once for a whole batch of inputs.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace zelnor::test {

// True when the program is on the PATH.
bool haveProgram(const std::string& name);

struct NtthalResult {
    bool found = false;
    double dg = 0.0; // kcal/mol
    double tm = 0.0; // degrees C
};

// ntthal in batch mode (-i) with the given mode (ANY, END1, HAIRPIN) and condition
// flags; each input is "SEQ1,SEQ2" (dimers) or "SEQ" (hairpins), upper case. A structure
// ntthal cannot compute comes back as found = false. Nothing when ntthal did not run.
std::optional<std::vector<NtthalResult>> runNtthal(const std::vector<std::string>& inputs,
                                                   const std::string& mode,
                                                   const std::string& conditionFlags);

// The reference primers of a few designs: every primer of every reported set of the
// default design on reproducible 300 + R + 300 sequences, lower case.
std::vector<std::vector<std::string>> designedPrimerSets(int designs);

} // namespace zelnor::test
