/*
 * Judges candidate primer sets against the structure and bench limits and drives the repeated
 * search that looks past flagged ones. The search asks usesReverse and usesForward about single
 * products and accepts about a pair of them. These answers draw on tables of primer facts, filled
 * on first demand and indexed by role and slot. After a search, keepsFlagged runs the full
 * structure check on the kept sets and writes the dimers it finds back into the same tables.
 * FlagFreeSetSearch repeats the two steps with one acceptance object until a round keeps no
 * flagged set.
 */
#include "design/flags/flag_avoidance.h"

#include "design/flags/bench_flags.h"
#include "design/select/product_pairs.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string_view>

namespace zelnor {

namespace {

// bases[start, start + length), the part within bases: the template site of an outer
// candidate in its own sense (its text without the deliberate mismatch).
std::string stretchOf(const std::string& bases, long long start, int length) {
    const long long size = static_cast<long long>(bases.size());
    // Clamping can shorten the stretch: with 10 bases, start -2 and length 5, from is 0 and to is
    // 3, so 3 bases come back. factsOf then sees a site shorter than the primer and leaves out the
    // template Tm.
    const long long from = std::clamp(start, 0LL, size);
    const long long to = std::clamp(start + length, from, size);
    return bases.substr(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
}

std::string forwardSite(const DesignWorkspace& workspace, const OuterForwardPrimer& primer) {
    return stretchOf(workspace.outerForwardBases,
                     static_cast<long long>(primer.endPosition) - primer.length - 1, primer.length);
}

std::string reverseSite(const DesignWorkspace& workspace, const OuterReversePrimer& primer) {
    // The site is counted back from the end of the bases: with 500 bases, snpGap 40 and length 20
    // it starts at 440. The size is made signed first, so that a primer reaching past the start
    // gives a negative number for stretchOf to clamp instead of wrapping round.
    return stretchOf(workspace.outerReverseBases,
                     static_cast<long long>(workspace.outerReverseBases.size()) - primer.snpGap -
                         primer.length,
                     primer.length);
}

StructureConditions atNanoMolar(StructureConditions conditions, double nanoMolar) {
    conditions.dnaNanoMolar = nanoMolar;
    return conditions;
}

// The larger of the two limits decides. At 30 bases and 10 %, bands of 400 and 350 need 40 and
// differ by 50, so they pass; 250 and 222 need 30 and differ by 28, so they fail. A difference
// equal to the limit passes.
bool bandsApart(int first, int second, const BenchLimits& limits) {
    const int larger = std::max(first, second);
    const double needed = std::max(static_cast<double>(limits.bandSeparationBases),
                                   limits.bandSeparationFraction * larger);
    return !(std::abs(first - second) < needed);
}

} // namespace

bool sequenceFlagged(std::string_view primer, const BenchLimits& limits) {
    // The two limits differ at the boundary: with both defaults, a run of exactly 5 is flagged,
    // while exactly 3 G/C at the 3' end is not.
    return longestRun(primer) >= limits.homopolymerRun || threePrimeGc(primer) > limits.endGc;
}

FlagFreeSets::FlagFreeSets(const DesignWorkspace& workspace, const DesignParameters& parameters,
                           const DesignOptions& options, AssayStructureChecker& structures)
    : workspace_(workspace), options_(options), structures_(structures),
      templateModel_(atNanoMolar(assayConditions(parameters, options), parameters.cop)) {
    // The tables get their sizes here and are never resized, so the workspace's primer lists must
    // keep their slots for as long as this object is used. Empty entries mean not worked out yet.
    facts_[static_cast<std::size_t>(PrimerRole::OuterForward)].resize(
        workspace.outerForwardPrimers.size());
    facts_[static_cast<std::size_t>(PrimerRole::InnerForward)].resize(
        workspace.innerForwardPrimers.size());
    facts_[static_cast<std::size_t>(PrimerRole::InnerReverse)].resize(
        workspace.innerReversePrimers.size());
    facts_[static_cast<std::size_t>(PrimerRole::OuterReverse)].resize(
        workspace.outerReversePrimers.size());
    for (std::size_t k = 0; k < sequenceFlags_.size(); ++k) {
        sequenceFlags_[k].assign(facts_[k].size(), -1);
    }
}

bool FlagFreeSets::usesProduct(const AlleleProduct& product, PrimerRole inner, PrimerRole outer) {
    // Only the two slots of this product are filled; the others stay 0 and must not be read, which
    // holds because factsAt looks up just the role it is given.
    SetSlots slots{};
    const auto i = static_cast<std::size_t>(inner);
    const auto o = static_cast<std::size_t>(outer);
    slots[i] = static_cast<std::size_t>(product.innerSlot);
    slots[o] = static_cast<std::size_t>(product.outerSlot);
    const PrimerFacts& innerFacts = factsAt(slots, static_cast<int>(inner));
    // Rejecting on the product's own temperature loses no set, since the set's is the lower of
    // two. With a product at 60 and a margin of 5, a hairpin at 56 fails here and would fail at
    // any lower temperature too. The template Tm cannot be used this way: a colder partner product
    // could still make it pass.
    if (innerFacts.flagged ||
        (innerFacts.hairpinTm &&
         *innerFacts.hairpinTm >= product.annealingTemp - options_.benchLimits.hairpinTaMargin)) {
        return false;
    }
    // Facts already worked out for a set are preferred, because they also hold the fold flags and
    // any self-dimer learnt by keepsFlagged. Otherwise the cheap sequence test alone decides, and
    // its answer is cached.
    const std::optional<PrimerFacts>& known = facts_[o][slots[o]];
    if (known) {
        return !known->flagged;
    }
    signed char& sequence = sequenceFlags_[o][slots[o]];
    if (sequence < 0) {
        sequence = sequenceFlagged(textOf(static_cast<int>(outer), slots[o]), options_.benchLimits)
                       ? 1
                       : 0;
    }
    return sequence == 0;
}

bool FlagFreeSets::usesReverse(int reverseProduct) {
    return usesProduct(productAt(workspace_.innerReverseProducts, workspace_.innerReversePairs,
                                 static_cast<std::size_t>(reverseProduct)),
                       PrimerRole::InnerReverse, PrimerRole::OuterForward);
}

bool FlagFreeSets::usesForward(int forwardProduct) {
    return usesProduct(productAt(workspace_.innerForwardProducts, workspace_.innerForwardPairs,
                                 static_cast<std::size_t>(forwardProduct)),
                       PrimerRole::InnerForward, PrimerRole::OuterReverse);
}

FlagFreeSets::PrimerFacts FlagFreeSets::factsOf(const std::string& text, const std::string& site) {
    PrimerFacts facts;
    facts.flagged = sequenceFlagged(text, options_.benchLimits);
    // A primer with a sequence flag is rejected whatever its folds, so they are skipped and its Tm
    // values stay empty; callers must therefore test flagged first. A text above
    // maxStructureLength is not folded either and is judged on its sequence alone.
    if (!facts.flagged && text.size() <= maxStructureLength) {
        StructureChecker& folds = structures_.folds();
        const Structure fold = folds.hairpinOf(text);
        const Structure end = folds.endHairpinOf(text);
        // The two limits catch different hairpins: at -3 and -2 kcal/mol, one of -2.5 passes in
        // general but is flagged when its stem holds the 3' end.
        facts.flagged = (fold.found && fold.dg < options_.structureLimits.hairpinDg) ||
                        (end.found && end.dg < options_.benchLimits.endHairpinDg);
        if (fold.found) {
            facts.hairpinTm = fold.tm;
        }
        if (!site.empty() && site.size() == text.size()) {
            const Structure duplex = templateModel_.templateDuplex(text, site);
            if (duplex.found) {
                facts.templateTm = duplex.tm;
            }
        }
    }
    return facts;
}

FlagFreeSets::SetSlots FlagFreeSets::slotsOf(const AlleleProduct& reverse,
                                             const AlleleProduct& forward) {
    // Each product joins an inner primer to the outer primer of the opposite direction, so the
    // reverse product supplies the outer forward slot and the forward product the outer reverse
    // slot.
    SetSlots slots{};
    slots[static_cast<std::size_t>(PrimerRole::OuterForward)] =
        static_cast<std::size_t>(reverse.outerSlot);
    slots[static_cast<std::size_t>(PrimerRole::InnerForward)] =
        static_cast<std::size_t>(forward.innerSlot);
    slots[static_cast<std::size_t>(PrimerRole::InnerReverse)] =
        static_cast<std::size_t>(reverse.innerSlot);
    slots[static_cast<std::size_t>(PrimerRole::OuterReverse)] =
        static_cast<std::size_t>(forward.outerSlot);
    return slots;
}

std::string FlagFreeSets::textOf(int role, std::size_t slot) const {
    switch (static_cast<PrimerRole>(role)) {
    case PrimerRole::OuterForward:
        return workspace_.outerForwardSequence(workspace_.outerForwardPrimers[slot]);
    case PrimerRole::InnerForward:
        return workspace_.innerForwardPrimers[slot];
    case PrimerRole::InnerReverse:
        return workspace_.innerReversePrimers[slot];
    case PrimerRole::OuterReverse:
        return workspace_.outerReverseSequence(workspace_.outerReversePrimers[slot]);
    }
    return {};
}

// The reference points into the table, so keepsFlagged can set flagged through it and later rounds
// see the change.
FlagFreeSets::PrimerFacts& FlagFreeSets::factsAt(const SetSlots& set, int role) {
    const auto k = static_cast<std::size_t>(role);
    std::optional<PrimerFacts>& entry = facts_[k][set[k]];
    if (!entry) {
        // Only the outer primers are held against their template site.
        std::string site;
        if (role == static_cast<int>(PrimerRole::OuterForward)) {
            site = forwardSite(workspace_, workspace_.outerForwardPrimers[set[k]]);
        } else if (role == static_cast<int>(PrimerRole::OuterReverse)) {
            site = reverseSite(workspace_, workspace_.outerReversePrimers[set[k]]);
        }
        entry = factsOf(textOf(role, set[k]), site);
    }
    return *entry;
}

bool FlagFreeSets::clearOf(const PrimerFacts& primer, double annealingTemp) const {
    const BenchLimits& limits = options_.benchLimits;
    if (primer.flagged) {
        return false;
    }
    // A missing Tm counts as passing. At an annealing temperature of 60 with margins of 5 and 2, a
    // hairpin at exactly 55 fails, while a template Tm of exactly 58 passes.
    if (primer.hairpinTm && *primer.hairpinTm >= annealingTemp - limits.hairpinTaMargin) {
        return false;
    }
    return !(primer.templateTm &&
             *primer.templateTm < annealingTemp - limits.outerTemplateTmMargin);
}

std::uint64_t FlagFreeSets::pairKey(const SetSlots& set, int first, int second) {
    const auto id = [&](int role) {
        // The role takes the low two bits and the slot the rest: slot 5 in role 2 gives 22. Each
        // id must fit in 32 bits, so slots must stay below 2^30 or the two halves of the key would
        // overlap.
        return (static_cast<std::uint64_t>(set[static_cast<std::size_t>(role)]) << 2) |
               static_cast<std::uint64_t>(role);
    };
    return (id(first) << 32) | id(second);
}

bool FlagFreeSets::accepts(int reverseProduct, int forwardProduct) {
    const AlleleProduct reverse =
        productAt(workspace_.innerReverseProducts, workspace_.innerReversePairs,
                  static_cast<std::size_t>(reverseProduct));
    const AlleleProduct forward =
        productAt(workspace_.innerForwardProducts, workspace_.innerForwardPairs,
                  static_cast<std::size_t>(forwardProduct));
    if (!bandsApart(forward.size, reverse.size, options_.benchLimits)) {
        return false;
    }
    // The set's annealing temperature, as the bench checks take it: the lower product's.
    const double ta = std::min(forward.annealingTemp, reverse.annealingTemp);
    const SetSlots set = slotsOf(reverse, forward);
    // Facts are worked out role by role, and the first failure returns, so the remaining primers
    // of a rejected set are not folded for it.
    for (int role = 0; role < setPrimerCount; ++role) {
        if (!clearOf(factsAt(set, role), ta)) {
            return false;
        }
    }
    for (int x = 0; x < setPrimerCount; ++x) {
        for (int y = x + 1; y < setPrimerCount; ++y) {
            // The key depends on the order of its two roles. The lookup gives the lower role
            // first, so a pair stored the other way round would not be found.
            if (flaggedPairs_.count(pairKey(set, x, y)) > 0) {
                return false;
            }
        }
    }
    return true;
}

bool FlagFreeSets::keepsFlagged() {
    bool flagged = false;
    // Every kept set is checked, even after a flagged one turns up, so that one round learns as
    // many dimers as it can.
    for (const PrimerSet& kept : workspace_.resultList) {
        const SetSlots set =
            slotsOf(productAt(workspace_.innerReverseProducts, workspace_.innerReversePairs,
                              static_cast<std::size_t>(kept.reverseProduct)),
                    productAt(workspace_.innerForwardProducts, workspace_.innerForwardPairs,
                              static_cast<std::size_t>(kept.forwardProduct)));
        std::array<std::string, setPrimerCount> owned;
        std::array<std::string_view, setPrimerCount> texts;
        for (int role = 0; role < setPrimerCount; ++role) {
            const auto k = static_cast<std::size_t>(role);
            owned[k] = textOf(role, set[k]);
            // The views point into owned, which must stay unchanged until the check has returned.
            texts[k] = owned[k];
        }
        if (std::any_of(owned.begin(), owned.end(),
                        [](const std::string& text) { return text.size() > maxStructureLength; })) {
            continue; // the structure check gives such sets no figures
        }
        const PrimerSetStructure structure = structures_.check(texts);
        for (const PairStructures& self : structure.selfDimers) {
            if (self.dimer.flagged || self.endDimer.flagged) {
                // A self-dimer belongs to one primer and rules out every set with it; a
                // cross-dimer, below, rules out only sets holding both primers.
                factsAt(set, self.first).flagged = true;
                flagged = true;
            }
        }
        for (const PairStructures& pair : structure.crossDimers) {
            if (pair.dimer.flagged || pair.endDimer.flagged) {
                flaggedPairs_.insert(pairKey(set, pair.first, pair.second));
                flagged = true;
            }
        }
        // A flagged hairpin is known to factsOf already; the search never keeps one.
    }
    return flagged;
}

void FlagFreeSetSearch(DesignWorkspace& workspace, const DesignParameters& parameters,
                       const DesignOptions& options, AssayStructureChecker& structures) {
    // Built once, outside the loop, because the learnt dimers must outlast the round. With a fresh
    // object each time, the search would keep the same flagged sets again and the loop would not
    // end.
    FlagFreeSets acceptance(workspace, parameters, options, structures);
    // Each round that keeps a flagged set learns at least one flagged dimer the next round
    // passes over, so the rounds end.
    do {
        PrimerSetSearch(workspace, parameters, acceptance);
    } while (acceptance.keepsFlagged());
}

} // namespace zelnor
