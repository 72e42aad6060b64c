// Secondary structure of primers: hairpins, dimers and primer/template duplexes from a
// nearest-neighbour thermodynamic alignment (SantaLucia & Hicks 2004 parameters).
//
// Sequences are written 5' to 3', in lower or upper case. Bases other than a, c, g, t
// pair with nothing and take part in no mismatch, dangling-end or loop term.
#pragma once

#include "design/structure/salt_correction.h"
#include "design/structure/structure_records.h"

#include <memory>
#include <string_view>

namespace zelnor {

namespace structure_internal {
struct Terms; // what the alignments need of the conditions, design/structure/nn_terms.h
} // namespace structure_internal

// How a dimer may lie: anywhere (Any), or with the 3'-terminal base of the first
// sequence paired (End), the dimer a polymerase can extend.
enum class DimerMode { Any, End };

// Dimer of a with b (both 5' to 3'; b is aligned antiparallel to a).
Structure dimer(std::string_view a, std::string_view b, const StructureConditions& conditions,
                DimerMode mode = DimerMode::Any);

// The structures of one ordered pair from a single alignment table: the dimer anywhere
// and the dimer with a's 3' end paired (dimer(a, b, c, Any) and dimer(a, b, c, End)).
struct DimerPair {
    Structure any;
    Structure endOfFirst;
};
DimerPair dimerBothModes(std::string_view a, std::string_view b,
                         const StructureConditions& conditions);

// The structures of two strands together: the dimer anywhere, and the 3'-end dimer of
// the pair, the more stable of a's and b's (dimerBothModes(a, b).endOfFirst and
// dimerBothModes(b, a).endOfFirst; a's on equal dG).
struct PairDimers {
    Structure any;
    Structure end;
};
PairDimers pairDimers(std::string_view a, std::string_view b,
                      const StructureConditions& conditions);

// Hairpin (stem-loops of one strand folding back on itself).
Structure hairpin(std::string_view sequence, const StructureConditions& conditions);

// The primer annealed to its template site: site is the stretch of the template strand
// that reads like the primer (the primer's own sense, 5' to 3', same length or with a
// few flanking bases), so that the primer pairs with its complement; deliberate or
// allele mismatches show as mismatches of the duplex. The Tm is that of the duplex at
// conditions.dnaNanoMolar of each strand.
Structure templateDuplex(std::string_view primer, std::string_view site,
                         const StructureConditions& conditions);

// The same computations with the terms that depend on the conditions worked out once
// (loop bounds, helix end terms); a checker of many primers keeps one. The functions
// above build one per call. Copies share their terms; immutable, so usable from
// several threads.
class StructureModel {
public:
    // Throws std::invalid_argument for negative concentrations, no cations at all, a DNA
    // concentration that is not positive or a temperature not above absolute zero (the
    // free functions above throw the same).
    explicit StructureModel(const StructureConditions& conditions);

    DimerPair dimerBothModes(std::string_view a, std::string_view b) const;
    PairDimers pairDimers(std::string_view a, std::string_view b) const;
    Structure hairpin(std::string_view sequence) const;
    // The most stable hairpin whose stem holds the 3'-terminal base (paired, not dangling):
    // the fold from which a polymerase extends the primer on itself. Not found when no
    // such stem forms.
    Structure endHairpin(std::string_view sequence) const;
    // Both from one fold of the strand: each the same as the function of its name, at the
    // cost of little more than one of them.
    struct Folds {
        Structure hairpin;
        Structure endHairpin;
    };
    Folds folds(std::string_view sequence) const;
    Structure templateDuplex(std::string_view primer, std::string_view site) const;
    const StructureConditions& conditions() const;

private:
    Folds fold(std::string_view sequence, bool anyFold, bool endFold) const;

    std::shared_ptr<const structure_internal::Terms> terms_;
};

} // namespace zelnor
