// Assay checks: what the four primers of each reported set do besides priming (hairpins,
// self-, cross- and 3'-end dimers, flagged against thresholds) and the Tm of each primer
// annealed to its real template site, deliberate and allele mismatches included.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/structure/primer_set_structure.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace zelnor {

// Fills DesignedSet::structure, each primer's templateTm (and, for the inner primers,
// templateTmOtherAllele) and Design::flaggedSets for the sets of a design that passed the
// input checks. Each distinct primer and each distinct pair is computed once.
//
// Conditions: [Na+] = cmc, Mg2+ and dNTPs from the options, 37 degC. Structures at 50 nM
// of each strand (the concentration the thresholds and the ntthal comparison assume), or,
// with Mg2+ in the options, each dimer at its primers' concentrations (cip for two inner,
// cop for two outer primers, their mean for an inner with an outer one);
// template duplexes at the primer's own concentration (cip for inner, cop for outer
// primers), the template strand at the same concentration.
void AssayChecks(Design& design, const SnpFlanks& flanks, const DesignOptions& options);

// The same with the caller's checker (assayChecker of the design), which keeps every
// primer's folds for what runs after it (the end hairpins of BenchFlags).
void AssayChecks(Design& design, const SnpFlanks& flanks, const DesignOptions& options,
                 StructureChecker& checker);

// The template duplex models of AssayChecks (one at the inner, one at the outer primer
// concentration), kept by a caller that checks design after design under the same
// conditions: a model's tables are then made once, not for every design. Not thread-safe
// (one per thread, beside the workspace).
class TemplateModels {
public:
    const StructureModel& at(const StructureConditions& conditions);

private:
    // A run has one or two conditions; more (a caller changing them) start the list again.
    static constexpr std::size_t kept = 8;
    std::vector<std::pair<StructureConditions, StructureModel>> models_;
};

// The same with the template duplex models kept in `models`.
void AssayChecks(Design& design, const SnpFlanks& flanks, const DesignOptions& options,
                 StructureChecker& checker, TemplateModels& models);

// The checker of a design's structures: the conditions and thresholds above, at 50 nM of
// each strand.
StructureChecker assayChecker(const Design& design, const DesignOptions& options);

// The conditions of that checker: [Na+] = cmc, Mg2+ and dNTPs from the options, 37 degC,
// 50 nM of each strand.
StructureConditions assayConditions(const DesignParameters& parameters,
                                    const DesignOptions& options);

// The structure check of whole sets as AssayChecks makes it, before there is a design:
// the checker of the structures (folds(), the one AssayChecks and BenchFlags then take, so
// that nothing is folded twice) and, with Mg2+ in the options, the dimers at the primers'
// concentrations. Texts in PrimerRole order. Not thread-safe (one per thread).
class AssayStructureChecker {
public:
    AssayStructureChecker(const DesignParameters& parameters, const DesignOptions& options);
    ~AssayStructureChecker();
    AssayStructureChecker(const AssayStructureChecker&) = delete;
    AssayStructureChecker& operator=(const AssayStructureChecker&) = delete;

    PrimerSetStructure check(const std::array<std::string_view, setPrimerCount>& texts);
    StructureChecker& folds() { return folds_; }

    class AtPrimerConcentrations;

private:
    StructureChecker folds_;
    std::unique_ptr<AtPrimerConcentrations> atPrimerConcentrations_;
};

} // namespace zelnor
