// What a caller may ask of a design run beyond the parameter boxes.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace zelnor {

// How the outer primers are designed: with the inner primers' deliberate mismatch at the
// third base from the 3' end (the window's design), or fully matched to the template as
// in the published tetra-primer ARMS method (Ye et al. 2001, Nucleic Acids Res 29:e88).
enum class OuterPrimerDesign { Mismatched, Matched };

// The order of the sets found: by the difference of their two annealing temperatures
// (the search's own order), or with the sets without a structure flag first.
// Assay: by the assay score of design/ranking/set_ranking.h (flags, structure dG, outer
// template Tm margin, specificity), lowest first, ties in the search's order.
enum class SetRanking { Ta, Structure, Assay };

// Structure flag thresholds, kcal/mol at 37 degC: a structure whose dG lies below its
// threshold is flagged (the usual limits for PCR primers).
struct StructureLimits {
    double dimerDg = -9.0;    // self- or cross-dimer anywhere
    double endDimerDg = -5.0; // dimer with a 3' end paired
    double hairpinDg = -3.0;
    bool operator==(const StructureLimits&) const = default;
};

// The limits of the bench checks of a set (design/flags/bench_flags.h); defaults and
// their sources there.
struct BenchLimits {
    double endHairpinDg = -2.0;          // kcal/mol at 37 degC, a hairpin holding the 3' end
    double hairpinTaMargin = 5.0;        // degrees C below the annealing temperature
    int homopolymerRun = 5;              // bases of one kind in a row
    int endGc = 3;                       // G/C of the 3'-terminal five bases at most
    double bandSeparationFraction = 0.1; // of the larger allele band
    int bandSeparationBases = 30;        // bases
    double outerTemplateTmMargin = 2.0;  // degrees C below the annealing temperature
    bool operator==(const BenchLimits&) const = default;
};

struct DesignOptions {
    // Letter positions of the record (1-based, as in Design) that no primer may cover:
    // known variants near the SNP. Every candidate primer, inner or outer, whose interval
    // holds one of them is left out before the search. The SNP's own position is ignored
    // (every inner primer ends or starts on it). Any order; duplicates allowed.
    std::vector<std::size_t> avoidPositions;
    // Letter positions (1-based) that no primer's 3'-terminal five bases may cover:
    // soft-masked repeats (see design/masks/masked_letters.h). Any order.
    std::vector<std::size_t> endMaskPositions{};

    // The structure check of the reported sets (hairpins, dimers, 3'-end dimers) and each
    // primer's Tm on its template site. Off: the sets carry neither.
    bool checkStructure = false;
    StructureLimits structureLimits{};
    // The bench checks run with the structure check (they read its hairpins and template
    // Tms).
    BenchLimits benchLimits{};

    // Reaction conditions beyond the monovalent cations of the parameters, mM. They enter
    // every primer Tm (as the monovalent equivalent of von Ahsen et al. 2001), the template
    // Tm and the structures; the product Tm keeps its formula. 0 and 0: the window's model.
    double divalentMilliMolar = 0.0;
    double dntpMilliMolar = 0.0;

    OuterPrimerDesign outerPrimers = OuterPrimerDesign::Mismatched;
    // Design the SNP in both orientations: with the window's allele on the forward inner
    // primer and with the other one, all sets ranked together (DesignedSet::swapped).
    bool bothOrientations = false;

    // Report only sets without a structure flag or a bench flag, the search looking past
    // every flagged set (design/flags/flag_avoidance.h); a record with no such set reports
    // the flagged sets of the run without this option, so no record loses its design.
    bool avoidFlags = false;

    // Post-processing of the sets found (design/ranking/); the defaults keep the search's
    // order and every set.
    SetRanking ranking = SetRanking::Ta;
    // Leave out a set whose inner primers are those of a better set and whose outer
    // primers each differ from that set's by at most distinctBases bases of start and of
    // end together (see design/ranking/set_ranking.h).
    bool distinct = false;
    int distinctBases = 5;
    // Order the sets by the larger distance of their two annealing temperatures from this
    // one, degrees C.
    std::optional<double> targetTa{};

    bool operator==(const DesignOptions&) const = default;
};

} // namespace zelnor
