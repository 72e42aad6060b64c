#include "design/pipeline/pipeline.h"

#include "design/assay/assay_checks.h"
#include "design/flags/bench_flags.h"
#include "design/flags/flag_avoidance.h"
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

// How prepare runs: the orientation.
struct Preparation {
    bool swapped = false;
};

// What the outer primer tables and their Tm of this run are built from. They do not depend
// on the orientation (only the inner primers do), nor on the window boxes other than the
// flanks' length, minfragsize and the lengths: the other orientation of a record and an
// explanation's trial runs find the workspace's tables built from equal inputs.
OuterPrimerInputs outerInputsOf(const SnpFlanks& flanks, const SnpSite& site,
                                const DesignParameters& parameters, const DesignOptions& options) {
    OuterPrimerInputs inputs;
    inputs.leftFlank = flanks.leftFlank;
    inputs.rightFlank = flanks.rightFlank;
    inputs.code = site.code;
    inputs.snpPosition = site.letterPos;
    inputs.minfragsize = parameters.minfragsize;
    inputs.minpl = parameters.minpl;
    inputs.maxpl = parameters.maxpl;
    inputs.cop = parameters.cop;
    inputs.cmc = parameters.cmc;
    inputs.design = options.outerPrimers;
    inputs.divalentMilliMolar = options.divalentMilliMolar;
    inputs.dntpMilliMolar = options.dntpMilliMolar;
    inputs.avoidPositions = options.avoidPositions;
    inputs.endMaskPositions = options.endMaskPositions;
    return inputs;
}

// Empties the tables that depend on the orientation, keeping the outer primer tables.
void clearKeepingOuter(DesignWorkspace& workspace) {
    workspace.innerForwardPrimers.clear();
    workspace.innerReversePrimers.clear();
    workspace.innerForwardTm.clear();
    workspace.innerReverseTm.clear();
    workspace.innerReverseProducts.clear();
    workspace.innerForwardProducts.clear();
    workspace.innerReversePairs.clear();
    workspace.innerForwardPairs.clear();
    workspace.resultList.clear();
}

// The checks and the stages up to Tm matching, into the given workspace. Returns the
// warning of the first checking stage that refuses the input.
std::optional<Warning> prepare(std::string_view source, const DesignRequest& request,
                               SequenceScan& scan, DesignParameters& parameters, SnpFlanks& flanks,
                               DesignWorkspace& workspace, std::optional<double>& productMonovalent,
                               Preparation& how) {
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
    OuterPrimerInputs outerInputs = outerInputsOf(flanks, scan.snpSite, parameters, options);
    const bool outerReady = workspace.outerInputsKnown && workspace.outerInputs == outerInputs;
    if (outerReady) {
        clearKeepingOuter(workspace);
    } else {
        workspace.clear();
    }
    const InnerPrimerEnds ends = buildInnerPrimerEnds(scan.snpSite, flanks, how.swapped);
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
    if (!outerReady) {
        buildOuterPrimers(flanks, scan.snpSite.code, parameters, workspace,
                          options.outerPrimers == OuterPrimerDesign::Matched);
        AvoidKnownVariantsInOuterPrimers(workspace, flanks, snp, options.avoidPositions);
        AvoidMaskedEndsInOuterPrimers(workspace, flanks, snp, options.endMaskPositions);
        OuterPrimerTmTables(workspace, parameters, options.divalentMilliMolar,
                            options.dntpMilliMolar);
        workspace.outerInputs = std::move(outerInputs);
        workspace.outerInputsKnown = true;
    }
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
               bool structure, AssayStructureChecker* shared = nullptr,
               TemplateModels* models = nullptr) {
    const bool benchFlags =
        options.checkStructure || options.ranking == SetRanking::Assay || options.avoidFlags;
    if (design.status == DesignStatus::Designed && (structure || benchFlags)) {
        // The search's checker, when it has one, knows most of these primers already.
        std::optional<StructureChecker> own;
        if (shared == nullptr) {
            own.emplace(assayChecker(design, options));
        }
        StructureChecker& checker = shared != nullptr ? shared->folds() : *own;
        if (structure) {
            if (models != nullptr) {
                AssayChecks(design, flanks, options, checker, *models);
            } else {
                AssayChecks(design, flanks, options, checker);
            }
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

DesignScratch::DesignScratch()
    : workspace_(std::make_unique<DesignWorkspace>()),
      templateModels_(std::make_unique<TemplateModels>()) {}
DesignScratch::~DesignScratch() = default;
DesignScratch::DesignScratch(DesignScratch&&) noexcept = default;
DesignScratch& DesignScratch::operator=(DesignScratch&&) noexcept = default;

DesignWorkspace& DesignScratch::workspace() {
    if (!workspace_) {
        workspace_ = std::make_unique<DesignWorkspace>();
    }
    return *workspace_;
}

TemplateModels& DesignScratch::templateModels() {
    if (!templateModels_) {
        templateModels_ = std::make_unique<TemplateModels>();
    }
    return *templateModels_;
}

StageResult<PreparedDesign> prepareDesign(std::string_view source, const DesignRequest& request) {
    PreparedDesign prepared;
    Preparation how;
    if (auto warning = prepare(source, request, prepared.scan, prepared.parameters, prepared.flanks,
                               prepared.workspace, prepared.productMonovalentMilliMolar, how)) {
        return std::move(*warning);
    }
    return prepared;
}

Design runDesign(std::string_view source, const DesignRequest& request,
                 DesignWorkspace& workspace) {
    return runDesign(source, request, workspace, &PrimerSetSearch);
}

namespace {

bool carriesFlag(const DesignedSet& set) {
    return (set.structure && set.structure->flagCount > 0) || set.benchFlagCount > 0;
}

// One orientation's sets: the search asked for; with avoidFlags the best sets without a
// flag, or, when there is none, the search's own sets on the same tables (clean tells
// which).
Design searchOrientation(DesignWorkspace& workspace, const DesignParameters& parameters,
                         const SequenceScan& scan, const SnpFlanks& flanks,
                         const DesignOptions& options, SetSearchFunction search,
                         AssayStructureChecker* structures, bool& clean) {
    clean = false;
    if (structures != nullptr) {
        FlagFreeSetSearch(workspace, parameters, options, *structures);
        clean = !workspace.resultList.empty();
    }
    if (!clean) {
        search(workspace, parameters);
    }
    return DesignAssembly(workspace, parameters, scan, flanks, options.outerPrimers);
}

} // namespace

Design runDesign(std::string_view source, const DesignRequest& request, DesignWorkspace& scratch,
                 SetSearchFunction search) {
    TemplateModels models;
    return runDesign(source, request, scratch, search, models);
}

Design runDesign(std::string_view source, const DesignRequest& request, DesignWorkspace& scratch,
                 SetSearchFunction search, TemplateModels& models) {
    const DesignOptions& options = request.options();
    SequenceScan scan;
    DesignParameters parameters;
    SnpFlanks flanks;
    std::optional<double> productMonovalent;
    Preparation how;
    if (auto warning =
            prepare(source, request, scan, parameters, flanks, scratch, productMonovalent, how)) {
        Design refused;
        refused.status = DesignStatus::Refused;
        refused.refusal = warning->kind;
        refused.detail = std::move(warning->detail);
        return refused;
    }
    // With avoidFlags the structure check of the search, kept for the sets' own check.
    std::optional<AssayStructureChecker> structures;
    if (options.avoidFlags) {
        structures.emplace(parameters, options);
    }
    AssayStructureChecker* checker = structures ? &*structures : nullptr;
    bool clean = false;
    Design design =
        searchOrientation(scratch, parameters, scan, flanks, options, search, checker, clean);
    if (options.bothOrientations && design.status != DesignStatus::Refused) {
        // The other orientation on the same record, its sets ranked with these; the outer
        // primers and their Tm are the same.
        SequenceScan swappedScan;
        how.swapped = true;
        if (!prepare(source, request, swappedScan, parameters, flanks, scratch, productMonovalent,
                     how)) {
            bool otherClean = false;
            Design other = searchOrientation(scratch, parameters, swappedScan, flanks, options,
                                             search, checker, otherClean);
            // Sets without a flag, where either orientation has them, before flagged ones.
            if (clean && !otherClean) {
                other.sets.clear();
            } else if (otherClean && !clean) {
                design.sets.clear();
            }
            clean = clean || otherClean;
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
    // The structure is needed to rank by it even when the caller does not show it, and to
    // tell the sets without a flag.
    setChecks(design, flanks, options,
              options.checkStructure || options.ranking != SetRanking::Ta || options.avoidFlags,
              checker, &models);
    RankSets(design.sets, options);
    if (clean) {
        // The search judges the sets as the checks do; should a set still carry a flag, it
        // goes after the clean ones.
        std::stable_partition(design.sets.begin(), design.sets.end(),
                              [](const DesignedSet& set) { return !carriesFlag(set); });
        for (std::size_t k = 0; k < design.sets.size(); ++k) {
            design.sets[k].rank = static_cast<int>(k) + 1;
        }
    }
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
