// Design assembly: the structured result of a run, read off the workspace once the set
// search has filled the result list.
#pragma once

#include "design/core/design.h"
#include "design/core/design_options.h"
#include "design/core/records.h"
#include "design/core/workspace.h"

#include <cstddef>
#include <vector>

namespace zelnor {

// Where the flanks sit in the record: what turns flank positions into the record's
// letter coordinates.
struct FlankPlacement {
    std::size_t snpPosition = 0; // the SNP's letter position in the record, 1-based
    int leftLength = 0;          // n: L[i] is the letter snpPosition - n - 1 + i
};

// The sets of workspace.resultList (at most nop), best first, with every primer's
// sequence, Tm, strand, interval and mismatch, both products, the control product and
// the bands of each genotype. Primer alleles are read off the inner primers themselves
// (the forward primer's 3' base, the complement of the reverse primer's 3' base).
// Matched outer primers (OuterPrimerDesign::Matched) carry no mismatch: hasMismatch false,
// mismatchPosition 0, mismatchBase '\0'.
std::vector<DesignedSet>
assembleSets(const DesignWorkspace& workspace, const DesignParameters& parameters,
             const FlankPlacement& placement,
             OuterPrimerDesign outerPrimers = OuterPrimerDesign::Mismatched);

// The whole record of a run that passed the input checks: status Designed or NotFound.
Design DesignAssembly(const DesignWorkspace& workspace, const DesignParameters& parameters,
                      const SequenceScan& scan, const SnpFlanks& flanks,
                      OuterPrimerDesign outerPrimers = OuterPrimerDesign::Mismatched);

// The alleles of an ambiguity code (either case), upper case and alphabetical
// (R gives A, G); two '\0' for anything else.
std::array<char, 2> allelesOf(char code);

} // namespace zelnor
