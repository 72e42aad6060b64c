// The plain records that the design stages hand on to one another.
//
// Conventions (shared by every stage):
// - Primer texts are lower-case "a", "c", "g", "t", written 5' to 3' as synthesised;
//   a reverse primer is the reverse complement of a stretch of the top strand.
// - Around the SNP the top strand reads L[1..n], SNP, R[1..m]; n and m are the flank
//   lengths and L[n], R[1] are the bases next to the SNP. Positions stored in the
//   records (endPosition, snpGap, textIndex, letterPos) are 1-based as in that
//   notation; indices into the workspace tables (innerSlot, outerSlot,
//   reverseProduct, forwardProduct) are 0-based vector indices.
// - Temperatures are doubles in degrees Celsius, stored unrounded.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zelnor {

// The fifteen parameter box texts, exactly as typed; the defaults are the
// window's initial texts.
struct ParameterTexts {
    std::string minfragsize = "70";
    std::string maxfragsize = "400";
    std::string minfracratio = "1.1";
    std::string maxfracratio = "3";
    std::string minantemp = "55";
    std::string maxantmep = "65";
    std::string mintm = "50";
    std::string maxtm = "65";
    std::string minpl = "22";
    std::string maxpl = "28";
    std::string cip = "200";
    std::string cop = "200";
    std::string cmc = "50";
    std::string dtm = "3";
    std::string nop = "20";
};

// The numeric inputs of a run, one field per parameter box. The 16-bit fields
// hold the box's number rounded to the nearest integer, halves to even.
struct DesignParameters {
    std::int16_t minfragsize = 0; // bases
    std::int16_t maxfragsize = 0; // bases; also the most bases taken on each side of the SNP
    double minfracratio = 0.0;    // product size ratio window, strict on both sides
    double maxfracratio = 0.0;
    double minantemp = 0.0; // annealing temperature window, degrees C
    double maxantmep = 0.0;
    double mintm = 0.0; // primer Tm window, degrees C
    double maxtm = 0.0;
    std::int16_t minpl = 0; // primer length, bases
    std::int16_t maxpl = 0;
    std::int16_t cip = 0; // inner primer concentration, nM
    std::int16_t cop = 0; // outer primer concentration, nM
    std::int16_t cmc = 0; // monovalent cation concentration, mM
    double dtm = 0.0;     // allowed Tm difference between paired primers, degrees C
    std::int16_t nop = 0; // number of primer sets to report
    bool operator==(const DesignParameters&) const = default;
};

// The one SNP of the source text.
struct SnpSite {
    char code = '\0';          // the ambiguity code exactly as typed (upper or lower case)
    std::size_t textIndex = 0; // 1-based index in the raw text, skipped characters included
    std::size_t letterPos = 0; // 1-based position among the sequence letters
    char forwardAllele = '\0'; // lower case; set by buildInnerPrimerEnds
    char reverseAllele = '\0'; // lower case; set by buildInnerPrimerEnds
};

// What the source sequence scan hands on.
struct SequenceScan {
    SnpSite snpSite;
    std::size_t letterCount = 0; // bases plus the one code in the whole text
};

// The clean lower-case bases on both sides of the SNP, at most maxfragsize each.
struct SnpFlanks {
    std::string leftFlank;  // L[1..n], 5' to 3'; its last character is next to the SNP
    std::string rightFlank; // R[1..m], 5' to 3'; its first character is next to the SNP
    int leftLength = 0;     // n
    int rightLength = 0;    // m
};

// The three 3'-terminal bases shared by every inner primer of one direction,
// 5' to 3'. forwardEnd is empty when the left flank has fewer than two bases.
struct InnerPrimerEnds {
    std::string forwardEnd;
    std::string reverseEnd;
};

// An outer primer candidate is stored by its place, not its text (there are hundreds of
// thousands on long flanks); DesignWorkspace::outerForwardSequence and
// outerReverseSequence give the text of the few that are reported.
struct OuterForwardPrimer {
    int endPosition = 0; // left-flank position of the first base after the 3' end (start + length)
    int length = 0;      // bases
    double tm = 0.0;
};

struct OuterReversePrimer {
    int snpGap = 0; // right-flank bases between the SNP and the base paired with the 3' end
    int length = 0; // bases
    double tm = 0.0;
};

// One inner primer paired with an outer primer of the opposite direction.
struct AlleleProduct {
    double annealingTemp = 0.0;
    int innerSlot = 0; // 0-based index into the inner primer table of its pass
    int outerSlot = 0; // 0-based index into the outer primer table of its pass
    int size = 0;      // product length, bases
    double productTm = 0.0;
};

// One tetra-primer set: a product of each table.
struct PrimerSet {
    double taDifference = 0.0; // |annealingTemp of the two products|
    int reverseProduct = 0;    // 0-based index into innerReverseProducts
    int forwardProduct = 0;    // 0-based index into innerForwardProducts
};

} // namespace zelnor
