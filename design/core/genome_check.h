// Genome specificity of a primer set: where each of its four primers binds in a whole
// genome, and which products other than the set's own three the binding sites predict.
//
// Coordinates: 1-based on the genome's contigs. A site's position is its leftmost base on
// the contig's top strand; its strand is Forward ("+") when the primer's own sequence
// reads on the top strand (it extends rightwards), Reverse ("-") when it reads on the
// bottom strand. A product runs from the leftmost base of its forward site to the
// rightmost base of its reverse site.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace zelnor {

// Defined in design/core/design.h, which holds these records in its sets.
enum class PrimerRole;

// What counts as a binding site and as an off-target product.
struct SpecificityRules {
    // At most this many mismatches over the whole primer ...
    int mismatches = 4;
    // ... and at most endMismatches in its endLength 3'-terminal bases: a polymerase
    // hardly extends a primer whose 3' end is mispaired (Kwok et al. 1990, Nucleic Acids
    // Res 18:999; the same 3'-end rule as Primer-BLAST's default, Ye et al. 2012).
    int endMismatches = 1;
    int endLength = 5;
    // Two facing sites make a product when it is at most this long, bases (a standard Taq
    // amplifies a few kb at the usual extension times).
    int maxProduct = 4000;
    // A product is predicted when both sites' duplex Tm reach the set's annealing
    // temperature minus this margin, degrees C.
    double tmMargin = 5.0;
    // A primer with more sites than this is counted, not located, and marked repetitive.
    int maxSites = 1000;
    bool operator==(const SpecificityRules&) const = default;
};

// One binding site of a primer.
struct BindingSite {
    std::string contig;
    std::size_t position = 0; // leftmost base on the top strand, 1-based
    char strand = '+';        // '+' or '-', as above
    int mismatches = 0;       // primer against the site; at the primer's own site the
                              // deliberate mismatch and the SNP base are not counted
    double dg = 0.0;          // duplex dG, kcal/mol at 37 degC
    double tm = 0.0;          // duplex Tm, degrees C
    bool own = false;         // the primer's intended site at the set's target locus
    bool operator==(const BindingSite&) const = default;
};

// The binding sites of one primer of a set.
struct PrimerSites {
    std::size_t sites = 0;   // how many; for a repetitive primer the count of the search
    bool repetitive = false; // more than maxSites: counted, not located
    // The most stable sites (highest Tm first, then genome order), at most
    // listedSitesPerPrimer of them.
    std::vector<BindingSite> listed;
    bool operator==(const PrimerSites&) const = default;
};

inline constexpr std::size_t listedSitesPerPrimer = 10;

// A product of two binding sites other than the set's own.
struct OffTargetProduct {
    std::array<PrimerRole, 2> primers{}; // the forward site's primer, the reverse site's
    std::string contig;
    std::size_t start = 0;      // leftmost base of the forward site
    std::size_t end = 0;        // rightmost base of the reverse site
    int size = 0;               // end - start + 1, bases
    std::array<double, 2> tm{}; // duplex Tm of the two sites, same order, degrees C
    bool predicted = false;     // both Tm reach the annealing temperature minus the margin
    bool operator==(const OffTargetProduct&) const = default;
};

struct SetSpecificity {
    std::string genome; // as the caller names it (the FASTA path)
    // The set's own locus was found in the genome with all four primers' sites on it.
    bool targetFound = false;
    SpecificityRules rules;
    std::array<PrimerSites, 4> primers; // PrimerRole order
    // Every predicted product, then the strongest weak ones (at most
    // listedWeakProducts); each group by size, smallest first.
    std::vector<OffTargetProduct> offTargetProducts;
    int predictedProducts = 0;
    int smallestPredictedSize = 0; // 0 when none is predicted
    // Target found, no primer repetitive and no product predicted.
    bool specific = false;
    bool operator==(const SetSpecificity&) const = default;
};

inline constexpr std::size_t listedWeakProducts = 10;

} // namespace zelnor
