/*
 * Finds the hairpins and dimers of a primer set and flags those more stable than the thresholds.
 * StructureChecker puts primers in lower case, looks each result up in its caches and runs the
 * model only on a miss; judgeSetStructures then asks for the results by primer index and applies
 * the limits. The caches are keyed by sequence alone, which works because a checker keeps one
 * model for its conditions.
 */
#include "design/structure/primer_set_structure.h"

#include "design/core/bases.h"

namespace zelnor {

namespace {

// The comparison is strict: with a threshold of -9, a dG of -9 passes and -9.1 is flagged. A
// structure that was not found is never flagged, whatever its dg holds.
CheckedStructure checked(const Structure& structure, double threshold) {
    return {structure, structure.found && structure.dg < threshold};
}

} // namespace

int PrimerSetStructure::flagCount() const {
    int count = 0;
    for (const CheckedStructure& entry : hairpins) {
        count += entry.flagged ? 1 : 0;
    }
    for (const PairStructures& pair : selfDimers) {
        count += (pair.dimer.flagged ? 1 : 0) + (pair.endDimer.flagged ? 1 : 0);
    }
    for (const PairStructures& pair : crossDimers) {
        count += (pair.dimer.flagged ? 1 : 0) + (pair.endDimer.flagged ? 1 : 0);
    }
    return count;
}

StructureChecker::StructureChecker(StructureConditions conditions, StructureThresholds thresholds)
    : model_(conditions), thresholds_(thresholds) {}

// Expects lower case; the same primer in capitals would get a second entry and a second model run.
const StructureModel::Folds& StructureChecker::foldsOf(std::string_view primer) {
    auto found = folds_.find(primer);
    if (found == folds_.end()) {
        found = folds_.emplace(std::string(primer), model_.folds(primer)).first;
    }
    return found->second;
}

// One model run fills both the any and the 3' end result, so asking for either later costs only a
// lookup.
const DimerPair& StructureChecker::selfDimersOf(std::string_view primer) {
    auto found = selves_.find(primer);
    if (found == selves_.end()) {
        found = selves_.emplace(std::string(primer), model_.dimerBothModes(primer, primer)).first;
    }
    return found->second;
}

Structure StructureChecker::hairpinOf(std::string_view primer) {
    return foldsOf(lowerCase(primer)).hairpin;
}

Structure StructureChecker::endHairpinOf(std::string_view primer) {
    return foldsOf(lowerCase(primer)).endHairpin;
}

// The lower-case temporaries live until the call returns, which is long enough because the result
// is returned by value.
StructureChecker::Dimers StructureChecker::dimersOf(std::string_view a, std::string_view b) {
    return lowerCaseDimers(lowerCase(a), lowerCase(b));
}

StructureChecker::Dimers StructureChecker::lowerCaseDimers(std::string_view first,
                                                           std::string_view second) {
    // Both strands are the same primer, so the end result of the first serves for either.
    if (first == second) {
        const DimerPair& self = selfDimersOf(first);
        return {self.any, self.endOfFirst};
    }
    // One entry for both orders: kept under the smaller text first.
    if (second < first) {
        // Asking for ("ttg", "acc") therefore finds the entry made for ("acc", "ttg").
        std::swap(first, second);
    }
    const std::pair<std::string_view, std::string_view> key(first, second);
    auto found = pairs_.find(key);
    if (found == pairs_.end()) {
        const PairDimers both = model_.pairDimers(first, second);
        found = pairs_
                    .emplace(std::make_pair(std::string(first), std::string(second)),
                             Dimers{both.any, both.end})
                    .first;
    }
    return found->second;
}

PrimerSetStructure
StructureChecker::check(const std::array<std::string_view, setPrimerCount>& primers) {
    // Each primer in lower case once.
    std::array<std::string, setPrimerCount> lower;
    // These strings must outlive the judging call, since the callbacks below hand out views of
    // them.
    for (std::size_t x = 0; x < lower.size(); ++x) {
        lower[x] = lowerCase(primers[x]);
    }
    const auto at = [&](int k) -> const std::string& { return lower[static_cast<std::size_t>(k)]; };
    return judgeSetStructures(
        thresholds_, [&](int k) { return foldsOf(at(k)).hairpin; },
        [&](int x, int y) { return lowerCaseDimers(at(x), at(y)); });
}

// Gets its structures through callbacks, so it can judge results from any source. Each primer's
// hairpin is requested once and each pair once, with x not above y.
PrimerSetStructure
judgeSetStructures(const StructureThresholds& thresholds,
                   const std::function<Structure(int)>& hairpinOf,
                   const std::function<StructureChecker::Dimers(int, int)>& dimersOf) {
    const auto pairOf = [&](int x, int y) {
        const StructureChecker::Dimers dimers = dimersOf(x, y);
        PairStructures pair;
        pair.first = x;
        pair.second = y;
        pair.dimer = checked(dimers.any, thresholds.dimerDg);
        pair.endDimer = checked(dimers.end, thresholds.endDimerDg);
        return pair;
    };
    PrimerSetStructure result;
    std::size_t cross = 0;
    for (int x = 0; x < setPrimerCount; ++x) {
        const auto k = static_cast<std::size_t>(x);
        result.hairpins[k] = checked(hairpinOf(x), thresholds.hairpinDg);
        result.selfDimers[k] = pairOf(x, x);
        for (int y = x + 1; y < setPrimerCount; ++y) {
            // Pairs are stored row by row: with four primers the order is 0-1, 0-2, 0-3, 1-2, 1-3,
            // 2-3.
            result.crossDimers[cross++] = pairOf(x, y);
        }
    }
    return result;
}

PrimerSetStructure checkPrimerSet(const std::array<std::string_view, setPrimerCount>& primers,
                                  const StructureConditions& conditions,
                                  const StructureThresholds& thresholds) {
    // The caches last for this one call; to reuse results across several sets, keep a
    // StructureChecker instead.
    StructureChecker checker(conditions, thresholds);
    return checker.check(primers);
}

} // namespace zelnor
