#include "bench/cases.h"

#include "design/input/flank_extraction.h"
#include "design/input/parameter_checks.h"
#include "design/input/sequence_scan.h"
#include "design/primers/allele_ends.h"
#include "design/primers/inner_primers.h"
#include "design/primers/outer_primers.h"
#include "design/select/tm_matching.h"
#include "design/thermo/primer_tm_tables.h"

#include <random>
#include <variant>

namespace zelnor::bench {

std::string randomSequence(int flank, std::uint32_t seed) {
    static constexpr char bases[] = {'a', 'c', 'g', 't'};
    std::mt19937 random(seed);
    std::string text;
    for (int k = 0; k < 2 * flank + 1; ++k) {
        text.push_back(k == flank ? 'R' : bases[random() % 4]);
    }
    return text;
}

ParameterTexts defaultCase() {
    return ParameterTexts{};
}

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
    auto scanned = SourceSequenceScan(source);
    auto checked = ParameterChecks(texts);
    if (!std::holds_alternative<SequenceScan>(scanned) ||
        !std::holds_alternative<DesignParameters>(checked)) {
        return std::nullopt;
    }
    SequenceScan scan = std::get<SequenceScan>(scanned);
    parameters = std::get<DesignParameters>(checked);
    auto extracted = FlankExtraction(source, scan, parameters);
    if (!std::holds_alternative<SnpFlanks>(extracted)) {
        return std::nullopt;
    }
    const SnpFlanks flanks = std::get<SnpFlanks>(extracted);
    DesignWorkspace workspace;
    const InnerPrimerEnds ends = buildInnerPrimerEnds(scan.snpSite, flanks);
    buildInnerPrimers(flanks, ends, parameters, workspace);
    buildOuterPrimers(flanks, scan.snpSite.code, parameters, workspace);
    PrimerTmTables(workspace, parameters);
    TmMatching(workspace, parameters, flanks);
    return workspace;
}

} // namespace zelnor::bench
