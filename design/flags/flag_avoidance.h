// Avoiding flagged sets (DesignOptions::avoidFlags): the search keeps only sets that
// carry no structure flag and no bench flag, judged as AssayChecks and BenchFlags judge
// the reported sets, so that it looks past a flagged set to the next clean one instead of
// reporting it. The tables the search reads are those of the run without the option, so
// that a record without a clean set is searched again on them for its flagged sets.
//
// Most bench flags belong to one primer, whatever set it joins: a homopolymer run, too
// many G/C at the 3' end, a flagged hairpin, a hairpin holding the 3' end, a flagged
// self-dimer. Those are worked out once per primer, when a set first asks for it (the
// outer candidates are thousands; few are ever asked for); the rest are judged per set.
#pragma once

#include "design/assay/assay_checks.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/core/workspace.h"
#include "design/select/primer_set_search.h"
#include "design/structure/secondary_structure.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelnor {

// Whether a primer text carries one of the two sequence flags (homopolymer, end_gc).
bool sequenceFlagged(std::string_view primer, const BenchLimits& limits);

// The sets of a workspace (after Tm matching) without a flag, cheapest check first: band
// separation; each primer's hairpin, 3'-end hairpin, hairpin Tm against the set's
// annealing temperature and (outer primers) template Tm against it, each primer's
// figures computed once; and the dimers that earlier sets showed to be flagged. The
// dimers of the four primers together are checked on the sets the search keeps
// (keepsFlagged); a flagged one teaches the acceptance its primer or primer pair, so that
// the search run again passes over every set holding it.
class FlagFreeSets final : public SetAcceptance {
public:
    // structures: the structure check of the run, whose caches the sets' own check then
    // reuses.
    FlagFreeSets(const DesignWorkspace& workspace, const DesignParameters& parameters,
                 const DesignOptions& options, AssayStructureChecker& structures);

    bool accepts(int reverseProduct, int forwardProduct) override;
    // A product is of no use when its inner primer carries a flag of its own or a hairpin
    // within hairpinTaMargin of the product's annealing temperature (the set's is not
    // higher), or its outer primer a sequence flag (the outer primers' folds wait for a
    // set).
    bool usesReverse(int reverseProduct) override;
    bool usesForward(int forwardProduct) override;

    // The structure check of the sets in workspace.resultList; true when one of them is
    // flagged (and its flagged dimers are learnt).
    bool keepsFlagged();

private:
    // What one primer brings to every set it joins.
    struct PrimerFacts {
        bool flagged = false; // a flag of its own (sequence, hairpin, end hairpin, self-dimer)
        std::optional<double> hairpinTm;  // degrees C, when a hairpin forms
        std::optional<double> templateTm; // outer primers: on their template site
    };
    // The slots of a set's four primers in their tables, in PrimerRole order.
    using SetSlots = std::array<std::size_t, setPrimerCount>;
    static SetSlots slotsOf(const AlleleProduct& reverse, const AlleleProduct& forward);
    std::string textOf(int role, std::size_t slot) const;
    // site: the template site in the primer's sense, or empty for no template check.
    PrimerFacts factsOf(const std::string& text, const std::string& site);
    PrimerFacts& factsAt(const SetSlots& set, int role);
    bool clearOf(const PrimerFacts& primer, double annealingTemp) const;
    bool usesProduct(const AlleleProduct& product, PrimerRole inner, PrimerRole outer);
    static std::uint64_t pairKey(const SetSlots& set, int first, int second);

    const DesignWorkspace& workspace_;
    const DesignOptions& options_;
    AssayStructureChecker& structures_;
    StructureModel templateModel_; // the outer primers on their template, at cop
    // By PrimerRole, then slot.
    std::array<std::vector<std::optional<PrimerFacts>>, setPrimerCount> facts_;
    // By PrimerRole, then slot: whether the text carries a sequence flag (-1: not known).
    std::array<std::vector<signed char>, setPrimerCount> sequenceFlags_;
    std::unordered_set<std::uint64_t> flaggedPairs_; // pairKey of a flagged cross-dimer
};

// The best nop sets of the workspace without a flag (FlagFreeSets), into
// workspace.resultList, in the search's order.
void FlagFreeSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters,
                       const DesignOptions& options, AssayStructureChecker& structures);

} // namespace zelnor
