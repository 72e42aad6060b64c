/*
 * Turns a source text and the parameter texts into a report or the first warning, in two halves.
 * The first checks the input and fills the primer and product tables of a fresh workspace; the
 * second runs a set search on that workspace and has the report written from it. The stages share
 * the workspace by reference, so their order is part of the contract: each reads tables that
 * earlier ones filled.
 */
#include "design/core/pipeline.h"

#include "design/core/workspace.h"
#include "design/input/flank_extraction.h"
#include "design/input/parameter_checks.h"
#include "design/input/sequence_scan.h"
#include "design/primers/allele_ends.h"
#include "design/primers/inner_primers.h"
#include "design/primers/outer_primers.h"
#include "design/report/results_report.h"
#include "design/select/tm_matching.h"
#include "design/thermo/primer_tm_tables.h"

#include <utility>
#include <variant>

namespace zelnor {

StageResult<PreparedDesign> prepareDesign(std::string_view source, const ParameterTexts& texts) {
    // The three checking stages; the first warning ends the run.
    auto scanned = SourceSequenceScan(source);
    if (auto* warning = std::get_if<Warning>(&scanned)) {
        return std::move(*warning);
    }
    SequenceScan scan = std::get<SequenceScan>(std::move(scanned));

    // The boxes are checked only after the sequence passes: a text with two SNP codes and a
    // non-numeric box gets the SNP warning.
    auto checked = ParameterChecks(texts);
    if (auto* warning = std::get_if<Warning>(&checked)) {
        return std::move(*warning);
    }
    PreparedDesign prepared{std::get<DesignParameters>(checked), {}};
    const DesignParameters& parameters = prepared.parameters;

    auto extracted = FlankExtraction(source, scan, parameters);
    if (auto* warning = std::get_if<Warning>(&extracted)) {
        return std::move(*warning);
    }
    const SnpFlanks flanks = std::get<SnpFlanks>(std::move(extracted));

    // From here on no stage looks at the raw text, and none can fail.
    DesignWorkspace& workspace = prepared.workspace;
    // This call also writes the two alleles into scan.snpSite, which is why scan is not const.
    const InnerPrimerEnds ends = buildInnerPrimerEnds(scan.snpSite, flanks);
    buildInnerPrimers(flanks, ends, parameters, workspace);
    buildOuterPrimers(flanks, scan.snpSite.code, parameters, workspace);
    // Matching compares primer Tm values, so the Tm tables must be filled before it pairs inner
    // with outer primers.
    PrimerTmTables(workspace, parameters);
    TmMatching(workspace, parameters, flanks);
    return prepared;
}

DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts) {
    return designPrimers(source, texts, &PrimerSetSearch);
}

DesignOutcome designPrimers(std::string_view source, const ParameterTexts& texts,
                            SetSearchFunction search) {
    auto prepared = prepareDesign(source, texts);
    if (auto* warning = std::get_if<Warning>(&prepared)) {
        // Only the text travels on; the warning's kind and detail end here.
        return {DesignOutcome::Kind::Warning, std::move(warning->text)};
    }
    PreparedDesign& design = std::get<PreparedDesign>(prepared);
    search(design.workspace, design.parameters);
    return {DesignOutcome::Kind::Report, ResultsReport(design.workspace, design.parameters)};
}

} // namespace zelnor
