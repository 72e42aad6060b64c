#include "design/pipeline/pipeline.h"

#include "design/assay/assay_checks.h"
#include "design/flags/bench_flags.h"
#include "design/input/flank_extraction.h"
#include "design/input/parameter_checks.h"
#include "design/input/sequence_scan.h"
#include "design/masks/masked_letters.h"
#include "design/pipeline/scratch.h"
#include "design/primers/allele_ends.h"
#include "design/primers/inner_primers.h"
#include "design/primers/outer_primers.h"
#include "design/ranking/set_ranking.h"
#include "design/result/design_assembly.h"
#include "design/select/primer_set_search.h"
#include "design/select/tm_matching.h"
#include "design/thermo/primer_tm.h"
#include "design/thermo/primer_tm_tables.h"
#include "design/variants/avoid_variants.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <variant>

namespace zelnor {

namespace {

// The checks and the stages up to Tm matching, into the given workspace. Returns the
// warning of the first checking stage that refuses the input.
std::optional<Warning> prepare(std::string_view source, const DesignRequest& request,
                               SequenceScan& scan, DesignParameters& parameters, SnpFlanks& flanks,
                               DesignWorkspace& workspace, std::optional<double>& productMonovalent,
                               bool swapped = false) {
    const DesignOptions& options = request.options();
    // The three checking stages; the first warning ends the run.
    auto scanned = SourceSequenceScan(source);
    if (auto* warning = std::get_if<Warning>(&scanned)) {
        return std::move(*warning);
    }
    scan = std::get<SequenceScan>(std::move(scanned));

    // The parameters were checked once for the whole run, when the request was made; their
    // warning comes after the sequence's, as in the window.
    if (const Warning* warning = request.refusal()) {
        return *warning;
    }
    parameters = *request.parameters();

    auto extracted = FlankExtraction(source, scan, parameters);
    if (auto* warning = std::get_if<Warning>(&extracted)) {
        return std::move(*warning);
    }
    flanks = std::get<SnpFlanks>(std::move(extracted));

    // From here on no stage looks at the raw text, and none can fail.
    workspace.clear();
    const InnerPrimerEnds ends = buildInnerPrimerEnds(scan.snpSite, flanks, swapped);
    buildInnerPrimers(flanks, ends, parameters, workspace);
    // Known variants: candidates that cover one are left out before their Tm is computed.
    const std::size_t snp = scan.snpSite.letterPos;
    AvoidKnownVariantsInInnerPrimers(workspace, snp, options.avoidPositions);
    AvoidMaskedEndsInInnerPrimers(workspace, snp, options.endMaskPositions);
    InnerPrimerTmTables(workspace, parameters, options.divalentMilliMolar, options.dntpMilliMolar);
    if (!setsPossible(workspace, parameters)) {
        // No set can exist (an empty window, or no usable inner primer on one side): the
        // outer primers and the products, often the bulk of a run, are never built.
        return std::nullopt;
    }
    buildOuterPrimers(flanks, scan.snpSite.code, parameters, workspace,
                      options.outerPrimers == OuterPrimerDesign::Matched);
    AvoidKnownVariantsInOuterPrimers(workspace, flanks, snp, options.avoidPositions);
    AvoidMaskedEndsInOuterPrimers(workspace, flanks, snp, options.endMaskPositions);
    OuterPrimerTmTables(workspace, parameters, options.divalentMilliMolar, options.dntpMilliMolar);
    productMonovalent = productMonovalentMilliMolar(parameters, options);
    TmMatching(workspace, parameters, flanks, ProductTables::SetCandidates, productMonovalent);
    return std::nullopt;
}

// The sets of both orientations in one ranking: by the difference of the two annealing
// temperatures, a tie to the window's orientation, at most nop.
void mergeOrientations(Design& design, Design other, int nop) {
    for (DesignedSet& set : other.sets) {
        set.swapped = true;
        design.sets.push_back(std::move(set));
    }
    std::stable_sort(
        design.sets.begin(), design.sets.end(),
        [](const DesignedSet& a, const DesignedSet& b) { return a.taDifference < b.taDifference; });
    if (design.sets.size() > static_cast<std::size_t>(std::max(nop, 0))) {
        design.sets.resize(static_cast<std::size_t>(std::max(nop, 0)));
    }
    for (std::size_t k = 0; k < design.sets.size(); ++k) {
        design.sets[k].rank = static_cast<int>(k) + 1;
    }
    if (!design.sets.empty()) {
        design.status = DesignStatus::Designed;
    }
}

// The checks of the assembled sets: the structure check and the template Tms (AssayChecks)
// when asked for, then the bench flags where the caller shows them or the assay ranking
// scores them. One checker for both, so that each primer is folded once for its hairpin
// and its end hairpin.
void setChecks(Design& design, const SnpFlanks& flanks, const DesignOptions& options,
               bool structure) {
    const bool benchFlags = options.checkStructure || options.ranking == SetRanking::Assay;
    if (design.status == DesignStatus::Designed && (structure || benchFlags)) {
        StructureChecker checker = assayChecker(design, options);
        if (structure) {
            AssayChecks(design, flanks, options, checker);
        }
        if (benchFlags) {
            BenchFlags(design, options.benchLimits, checker);
        }
    }
}

} // namespace

std::optional<double> productMonovalentMilliMolar(const DesignParameters& parameters,
                                                  const DesignOptions& options) {
    if (!(options.divalentMilliMolar > 0.0)) {
        return std::nullopt;
    }
    return monovalentEquivalent(static_cast<double>(parameters.cmc), options.divalentMilliMolar,
                                options.dntpMilliMolar);
}

DesignScratch::DesignScratch() : workspace_(std::make_unique<DesignWorkspace>()) {}
DesignScratch::~DesignScratch() = default;
DesignScratch::DesignScratch(DesignScratch&&) noexcept = default;
DesignScratch& DesignScratch::operator=(DesignScratch&&) noexcept = default;

DesignWorkspace& DesignScratch::workspace() {
    if (!workspace_) {
        workspace_ = std::make_unique<DesignWorkspace>();
    }
    return *workspace_;
}

StageResult<PreparedDesign> prepareDesign(std::string_view source, const DesignRequest& request) {
    PreparedDesign prepared;
    if (auto warning = prepare(source, request, prepared.scan, prepared.parameters, prepared.flanks,
                               prepared.workspace, prepared.productMonovalentMilliMolar)) {
        return std::move(*warning);
    }
    return prepared;
}

Design runDesign(std::string_view source, const DesignRequest& request,
                 DesignWorkspace& workspace) {
    return runDesign(source, request, workspace, &PrimerSetSearch);
}

Design runDesign(std::string_view source, const DesignRequest& request, DesignWorkspace& scratch,
                 SetSearchFunction search) {
    const DesignOptions& options = request.options();
    SequenceScan scan;
    DesignParameters parameters;
    SnpFlanks flanks;
    std::optional<double> productMonovalent;
    if (auto warning =
            prepare(source, request, scan, parameters, flanks, scratch, productMonovalent)) {
        Design refused;
        refused.status = DesignStatus::Refused;
        refused.refusal = warning->kind;
        refused.detail = std::move(warning->detail);
        return refused;
    }
    search(scratch, parameters);
    Design design = DesignAssembly(scratch, parameters, scan, flanks, options.outerPrimers);
    if (options.bothOrientations && design.status != DesignStatus::Refused) {
        // The other orientation on the same record, its sets ranked with these.
        SequenceScan swappedScan;
        if (!prepare(source, request, swappedScan, parameters, flanks, scratch, productMonovalent,
                     true)) {
            search(scratch, parameters);
            Design other =
                DesignAssembly(scratch, parameters, swappedScan, flanks, options.outerPrimers);
            mergeOrientations(design, std::move(other), parameters.nop);
        }
    }
    design.conditions.divalentMilliMolar = options.divalentMilliMolar;
    design.conditions.dntpMilliMolar = options.dntpMilliMolar;
    if (productMonovalent) {
        design.conditions.productTmFormula =
            "81.5 + 16.6 log10([Na+]eq) + 0.41 %GC - 600/size, [Na+]eq = [Na+] + 120 "
            "sqrt([Mg2+] - [dNTP])";
    }
    // The structure is needed to rank by it even when the caller does not show it.
    setChecks(design, flanks, options, options.checkStructure || options.ranking != SetRanking::Ta);
    RankSets(design.sets, options);
    recountFlaggedSets(design);
    if (!options.checkStructure) {
        dropRankingOnlyChecks(design, options.ranking == SetRanking::Structure);
    }
    return design;
}

void recountFlaggedSets(Design& design) {
    if (design.flaggedSets) {
        design.flaggedSets = static_cast<int>(
            std::count_if(design.sets.begin(), design.sets.end(), [](const DesignedSet& set) {
                return set.structure && set.structure->flagCount > 0;
            }));
    }
}

void checkChosenSets(std::string_view source, const DesignRequest& request, Design& design,
                     const DesignOptions& options) {
    if (design.status != DesignStatus::Designed || request.parameters() == nullptr) {
        return;
    }
    // The flanks the run took (the scan and the extraction alone: cheap beside the check).
    auto scanned = SourceSequenceScan(source);
    if (std::holds_alternative<Warning>(scanned)) {
        return;
    }
    const SequenceScan scan = std::get<SequenceScan>(std::move(scanned));
    auto extracted = FlankExtraction(source, scan, *request.parameters());
    if (std::holds_alternative<Warning>(extracted)) {
        return;
    }
    setChecks(design, std::get<SnpFlanks>(extracted), options, true);
}

void dropRankingOnlyChecks(Design& design, bool keepFlaggedCount) {
    for (DesignedSet& set : design.sets) {
        set.structure.reset();
        set.benchFlags.clear();
        set.benchFlagCount = 0;
        for (DesignedPrimer& primer : set.primers) {
            primer.templateTm.reset();
            primer.templateTmOtherAllele.reset();
        }
    }
    if (!keepFlaggedCount) {
        design.flaggedSets.reset();
    }
}

} // namespace zelnor
