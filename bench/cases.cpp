/*
 * Supplies reproducible sequences and parameter texts for the benchmarks, and can take such a pair
 * through the preparation stages to give the workspace that the set search starts from.
 */
#include "bench/cases.h"

#include "design/pipeline/pipeline_testing.h"

#include <random>
#include <variant>

namespace zelnor::bench {

std::string randomSequence(int flank, std::uint32_t seed) {
    static constexpr char bases[] = {'a', 'c', 'g', 't'};
    std::mt19937 random(seed);
    std::string text;
    for (int k = 0; k < 2 * flank + 1; ++k) {
        // With a flank of 2 the text has five characters and the R stands at index 2. No number is
        // drawn for the R, so the bases after it continue the same random stream.
        text.push_back(k == flank ? 'R' : bases[random() % 4]);
    }
    return text;
}

ParameterTexts defaultCase() {
    return ParameterTexts{};
}

// Boxes not named here, such as the ratio window and nop, keep their default texts.
ParameterTexts worstCase() {
    // Designated initialisers (in declaration order) rather than assignments: g++ 12 at
    // -O3 warns falsely (-Wrestrict) on assigning short literals to std::string members.
    return ParameterTexts{.minfragsize = "735",
                          .maxfragsize = "1000",
                          .minantemp = "0",
                          .maxantmep = "100",
                          .mintm = "0",
                          .maxtm = "100",
                          .minpl = "18",
                          .maxpl = "38",
                          .dtm = "100"};
}

std::optional<DesignWorkspace> productTables(const std::string& source, const ParameterTexts& texts,
                                             DesignParameters& parameters) {
    auto prepared = prepareDesign(source, texts);
    if (!std::holds_alternative<PreparedDesign>(prepared)) {
        return std::nullopt;
    }
    // On success the parameters are copied out and the workspace is moved out of the local result;
    // on refusal the caller's parameters stay untouched.
    PreparedDesign& design = std::get<PreparedDesign>(prepared);
    parameters = design.parameters;
    return std::move(design.workspace);
}

} // namespace zelnor::bench
