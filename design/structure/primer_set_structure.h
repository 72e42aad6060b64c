// The structure check of tetra-primer sets: hairpins, self-dimers, cross-dimers and
// 3'-end dimers of the four primers, with flags against thresholds.
#pragma once

#include "design/structure/secondary_structure.h"

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace zelnor {

// A structure is flagged when its dG lies below the threshold (kcal/mol at the
// conditions' temperature). Defaults: the usual limits for PCR primers (Primer3's
// thermodynamic checks sit in the same range).
struct StructureThresholds {
    double dimerDg = -9.0;    // a self- or cross-dimer anywhere
    double endDimerDg = -5.0; // a dimer with a 3' end paired, which a polymerase extends
    double hairpinDg = -3.0;
};

// The four primers of a set, in this order (the index into every array below).
enum class SetPrimer { InnerForward = 0, InnerReverse = 1, OuterForward = 2, OuterReverse = 3 };
inline constexpr int setPrimerCount = 4;

struct CheckedStructure {
    Structure structure;
    bool flagged = false;
};

// The dimers of two primers (first == second for a self-dimer): anywhere, and the more
// stable of the two 3'-end dimers (first's 3' end paired, or second's).
struct PairStructures {
    int first = 0;
    int second = 0;
    CheckedStructure dimer;
    CheckedStructure endDimer;
};

struct PrimerSetStructure {
    std::array<CheckedStructure, setPrimerCount> hairpins;
    std::array<PairStructures, setPrimerCount> selfDimers;
    // (0,1), (0,2), (0,3), (1,2), (1,3), (2,3)
    std::array<PairStructures, 6> crossDimers;

    // True when any structure of the set is flagged; flagCount counts them (a pair's
    // dimer and 3'-end dimer count apart).
    bool flagged() const { return flagCount() > 0; }
    int flagCount() const;
};

// Checks the sets of one design. Every distinct primer and every distinct pair is
// computed once and kept, so the sets of a design, which share most of their primers,
// cost little more than their distinct primers. Not thread-safe (one per thread).
// Primers are written 5' to 3' in either case.
class StructureChecker {
public:
    explicit StructureChecker(StructureConditions conditions = {},
                              StructureThresholds thresholds = {});

    PrimerSetStructure check(const std::array<std::string_view, setPrimerCount>& primers);

    // The parts, cached the same way.
    Structure hairpinOf(std::string_view primer);
    // The hairpin whose stem holds the 3'-terminal base (StructureModel::endHairpin), from
    // the same fold as hairpinOf.
    Structure endHairpinOf(std::string_view primer);
    // The dimer anywhere, and the pair's 3'-end dimer: the more stable of the one with
    // a's 3' end paired and the one with b's (for two different primers that of the
    // primer whose lower-case text sorts first when both are equally stable).
    struct Dimers {
        Structure any;
        Structure end;
    };
    Dimers dimersOf(std::string_view a, std::string_view b);

    const StructureConditions& conditions() const { return model_.conditions(); }
    const StructureThresholds& thresholds() const { return thresholds_; }

private:
    // All take primers already in lower case.
    const StructureModel::Folds& foldsOf(std::string_view primer);
    const DimerPair& selfDimersOf(std::string_view primer);
    Dimers lowerCaseDimers(std::string_view a, std::string_view b);

    // Pairs of texts ordered as pairs of string views, so that a pair of views finds its
    // entry without a copy.
    struct PairOrder {
        using is_transparent = void;
        template <typename X, typename Y> bool operator()(const X& x, const Y& y) const {
            return std::pair<std::string_view, std::string_view>(x.first, x.second) <
                   std::pair<std::string_view, std::string_view>(y.first, y.second);
        }
    };

    StructureModel model_;
    StructureThresholds thresholds_;
    std::map<std::string, StructureModel::Folds, std::less<>> folds_;
    std::map<std::string, DimerPair, std::less<>> selves_;
    std::map<std::pair<std::string, std::string>, Dimers, PairOrder> pairs_;
};

// One set without a cache kept between calls.
PrimerSetStructure checkPrimerSet(const std::array<std::string_view, setPrimerCount>& primers,
                                  const StructureConditions& conditions = {},
                                  const StructureThresholds& thresholds = {});

// A set's structures judged against the thresholds, whatever computes them: hairpinOf(k)
// folds primer k, dimersOf(x, y) pairs primers x and y (x == y: the self-dimer), with k,
// x and y indices of SetPrimer.
PrimerSetStructure
judgeSetStructures(const StructureThresholds& thresholds,
                   const std::function<Structure(int)>& hairpinOf,
                   const std::function<StructureChecker::Dimers(int, int)>& dimersOf);

} // namespace zelnor
