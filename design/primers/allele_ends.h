// Allele-specific ends: the alleles of the SNP code, the destabilising mismatch rule and
// the three 3'-terminal bases shared by all inner primers of one direction.
#pragma once

#include "design/core/bases.h"
#include "design/core/records.h"

namespace zelnor {

enum class MismatchRule {
    Transition, // a-g, c-t  (codes M, K)
    Complement, // a-t, c-g  (codes W, S)
    Crosswise,  // a-c, g-t  (codes R, Y)
};

// The mismatch rule of an ambiguity code (either case). The code must be one of mrwsyk
// (the sequence scan lets no other through); anything else gets Transition.
MismatchRule mismatchRuleOf(char code);

// The partner of ownBase (either case) under the rule of the code, lower case; '\0' when
// ownBase is not a base. ownBase is the base the primer would carry there if it matched
// its template: the top-strand base for a forward primer, its complement for a reverse one.
char mismatchBase(char code, char ownBase);

// Sets snpSite.forwardAllele and snpSite.reverseAllele from the code and builds both ends.
// forwardEnd stays empty when the left flank has fewer than two bases.
InnerPrimerEnds buildInnerPrimerEnds(SnpSite& snpSite, const SnpFlanks& flanks);
// The same with the two alleles exchanged when `swapped`: the forward inner primer ends on
// the allele the window gives the reverse one (the other tetra-primer ARMS assay of the
// same SNP); the mismatch rule stays that of the code.
InnerPrimerEnds buildInnerPrimerEnds(SnpSite& snpSite, const SnpFlanks& flanks, bool swapped);

} // namespace zelnor
