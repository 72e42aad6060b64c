// The structured result of one design run: what was asked, what was found, and why
// nothing was when nothing was. Every output of the system (the window's report, the
// command line's TSV and JSON, the pictures) is rendered from this one record.
//
// Coordinates: 1-based, inclusive, among the letters of the record (bases and the one
// SNP code; digits, spaces and line breaks of a pasted text do not count). The SNP is
// one letter. An interval is the stretch of the top strand that a primer pairs with,
// for a reverse primer too (its sequence is the reverse complement of that stretch).
#pragma once

#include "design/core/genome_check.h"
#include "design/core/records.h"
#include "design/core/refusal.h"

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace zelnor {

// How a run ended.
enum class DesignStatus {
    Designed, // at least one primer set was found
    NotFound, // the input was accepted, no set passes every window
    Refused,  // a checking stage refused the input
};

// The Tm model and the conditions of a run.
struct ReactionConditions {
    std::string tmModel = "SantaLucia 1998 unified NN";
    double monovalentMilliMolar = 0.0; // cmc
    double innerPrimerNanoMolar = 0.0; // cip
    double outerPrimerNanoMolar = 0.0; // cop
    double divalentMilliMolar = 0.0;   // Mg2+
    double dntpMilliMolar = 0.0;       // total dNTP
    // The product Tm and the annealing temperature formulas, by name.
    std::string productTmFormula = "81.5 + 16.6 log10([Na+]) + 0.41 %GC - 600/size";
    std::string annealingFormula = "0.3 Tm(lower primer) + 0.7 Tm(product) - 14.9";
    bool operator==(const ReactionConditions&) const = default;
};

// The SNP as the design saw it.
struct DesignedSnp {
    std::size_t position = 0;      // among the record's letters
    char code = '\0';              // as typed
    std::array<char, 2> alleles{}; // upper case, alphabetical (R: A, G)
    char forwardAllele = '\0';     // upper case; the allele the forward inner primer ends on
    char reverseAllele = '\0';     // upper case; the allele the reverse inner primer detects
    bool operator==(const DesignedSnp&) const = default;
};

enum class Strand { Forward, Reverse };

// The four primers of a set, in this order in DesignedSet::primers.
enum class PrimerRole { OuterForward = 0, InnerForward = 1, InnerReverse = 2, OuterReverse = 3 };
inline constexpr std::size_t primerRoleCount = 4;

struct DesignedPrimer {
    std::string sequence; // 5' to 3' as synthesised, lower case as the design builds it
    int length = 0;       // bases
    double tm = 0.0;      // degrees C, unrounded, on the perfect complement
    Strand strand = Strand::Forward;
    std::size_t start = 0; // top-strand interval it pairs with
    std::size_t end = 0;
    std::size_t mismatchPosition = 0; // the deliberate mismatch, same coordinates
    char mismatchBase = '\0';         // the base the primer carries there, lower case
    char allele = '\0';               // inner primers: the allele detected (lower case), else '\0'
    // Matched outer primers carry no deliberate mismatch: mismatchPosition and
    // mismatchBase are then 0 and '\0'.
    bool hasMismatch = true;
    // With the structure check: the Tm of the primer annealed to its template site, its
    // deliberate mismatch included (inner primers: on the allele they detect), and for
    // inner primers on the site carrying the other allele; degrees C, unrounded.
    std::optional<double> templateTm{};
    std::optional<double> templateTmOtherAllele{};
    bool operator==(const DesignedPrimer&) const = default;
};

// One allele-specific product: an inner primer with the outer primer of the other strand.
struct DesignedProduct {
    PrimerRole inner = PrimerRole::InnerForward;
    PrimerRole outer = PrimerRole::OuterReverse;
    char allele = '\0';         // lower case
    int size = 0;               // bases
    double tm = 0.0;            // product Tm, degrees C
    double annealingTemp = 0.0; // degrees C
    bool operator==(const DesignedProduct&) const = default;
};

// The bands one genotype shows on a gel, largest first.
struct GenotypeBands {
    std::string genotype;   // e.g. "G/G", "A/G", "A/A" (upper case)
    std::vector<int> bands; // sizes, bases
    bool operator==(const GenotypeBands&) const = default;
};

// One structure of the structure check: dG in kcal/mol at 37 degC, the Tm of the
// structure in degrees C, and whether its dG lies below the threshold of its kind. found
// is false when no base pair can form (dg and tm are then 0).
struct StructureFigure {
    double dg = 0.0;
    double tm = 0.0;
    bool found = false;
    bool flagged = false;
    bool operator==(const StructureFigure&) const = default;
};

struct PrimerStructure {
    PrimerRole primer = PrimerRole::OuterForward;
    StructureFigure figure;
    bool operator==(const PrimerStructure&) const = default;
};

// A dimer of two primers (first == second for a self-dimer).
struct PairStructure {
    PrimerRole first = PrimerRole::OuterForward;
    PrimerRole second = PrimerRole::OuterForward;
    StructureFigure figure;
    bool operator==(const PairStructure&) const = default;
};

// The structure check of a set's four primers.
struct SetStructure {
    std::array<PrimerStructure, primerRoleCount> hairpins; // PrimerRole order
    std::array<PairStructure, primerRoleCount> selfDimers; // PrimerRole order
    std::array<PairStructure, 6> crossDimers;              // pairs in PrimerRole order
    // The more stable 3'-end dimer (one 3' end paired) of each self and cross pair:
    // the four self pairs, then the six cross pairs.
    std::array<PairStructure, 10> endDimers;
    int flagCount = 0; // flagged structures, all kinds together
    bool operator==(const SetStructure&) const = default;
};

// One bench check of a set: a number of one primer (or of the set, for the band
// separation), the limit it is held against and whether it fails it. value is missing
// where there is nothing to measure (no hairpin forms, no template Tm).
struct BenchFlag {
    std::string name;                   // "homopolymer", "end_gc", "end_hairpin", ...
    std::optional<PrimerRole> primer{}; // none for a check of the set
    std::optional<double> value{};
    double threshold = 0.0;
    bool flagged = false;
    // band_separation: the agarose percentage whose gel tells the two allele bands apart
    // (none: only polyacrylamide does).
    std::optional<double> agarosePercent{};
    bool operator==(const BenchFlag&) const = default;
};

struct DesignedSet {
    int rank = 0;              // 1 = best
    double taDifference = 0.0; // |difference of the two annealing temperatures|, degrees C
    std::array<DesignedPrimer, primerRoleCount> primers; // indexed by PrimerRole
    DesignedProduct forwardProduct; // inner forward x outer reverse (forward allele)
    DesignedProduct reverseProduct; // inner reverse x outer forward (reverse allele)
    int outerProductSize = 0;       // the control product of the two outer primers, bases
    // Homozygous forward allele, heterozygous, homozygous reverse allele, in this order.
    std::array<GenotypeBands, 3> genotypes;
    std::optional<SetStructure> structure{}; // with the structure check
    // With the structure check: the bench checks (design/flags/bench_flags.h), in a fixed
    // order; benchFlagCount of them flagged.
    std::vector<BenchFlag> benchFlags{};
    int benchFlagCount = 0;
    // With a target annealing temperature: the larger distance of the two annealing
    // temperatures from it, degrees C.
    std::optional<double> targetTaDistance{};
    std::optional<SetSpecificity> specificity{}; // with a genome to check against
    // With --rank assay: the set's assay score (lower is better) and its parts, whose sum
    // it is, by name (design/ranking/set_ranking.h).
    std::optional<double> score{};
    std::vector<std::pair<std::string, double>> scoreParts{};
    // Designed with the alleles exchanged (DesignOptions::bothOrientations): the forward
    // inner primer ends on the allele the window gives the reverse one.
    bool swapped = false;

    const DesignedPrimer& primer(PrimerRole role) const {
        return primers[static_cast<std::size_t>(role)];
    }
    bool operator==(const DesignedSet&) const = default;
};

// A window box a run changed to find a set (--relax): its name and its texts before and
// after.
struct Relaxation {
    std::string parameter;
    std::string from;
    std::string to;
    bool operator==(const Relaxation&) const = default;
};

struct Design {
    DesignStatus status = DesignStatus::Refused;
    RefusalKind refusal = RefusalKind::None;
    RefusalDetail detail;

    // Set once the input checks have passed (status Designed or NotFound).
    DesignedSnp snp;
    int leftFlankLength = 0;  // bases used left of the SNP
    int rightFlankLength = 0; // bases used right of the SNP
    std::size_t letterCount = 0;
    DesignParameters parameters; // the accepted parameters
    ReactionConditions conditions;

    std::vector<DesignedSet> sets; // rank order, at most nop
    // Designed only with one box relaxed (the explanation's smallest single change).
    std::optional<Relaxation> relaxed{};
    // With the structure check: how many of the sets carry a structure flag (counted
    // before any set is left out as a near-duplicate).
    std::optional<int> flaggedSets{};
    bool operator==(const Design&) const = default;
};

} // namespace zelnor
