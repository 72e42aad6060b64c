// The structure alignment against Primer3's ntthal: the comparisons (random primer
// pairs, designed-looking pairs, known structures, the primers of real designs, primers on
// template sites, in two buffers), how each input is put to ntthal and to our functions,
// and the agreement each comparison must reach. The live comparison runs ntthal on the
// inputs made afresh; the golden one reads ntthal's answers from
// tests/data/ntthal_golden.tsv.
#pragma once

#include "design/structure/secondary_structure.h"
#include "tests/structure/primer3_oracle.h"

#include <optional>
#include <string>
#include <vector>

namespace zelnor::test {

enum class StructureKind {
    DimerAny,     // dimerBothModes(first, second).any, ntthal -a ANY
    DimerEnd,     // dimerBothModes(first, second).endOfFirst, ntthal -a END1
    Hairpin,      // hairpin(first), ntthal -a HAIRPIN
    TemplateSite, // templateDuplex(first, second), ntthal -a ANY on first and the
                  // reverse complement of second; the Tm is compared too
};

// One input: two strands (upper case, 5' to 3'), or one for a hairpin (second empty).
struct StructureInput {
    std::string first;
    std::string second;
};

// One comparison of the table: its name (the golden file's first column), what it
// computes, in which buffer, and the dG threshold (kcal/mol) of its flag decision.
struct ComparisonKind {
    std::string name;
    StructureKind kind;
    bool magnesium; // 1.5 mM Mg2+ and 0.8 mM dNTPs; otherwise neither
    double threshold;
};

// The comparisons, in the order the golden file holds them.
const std::vector<ComparisonKind>& comparisonKinds();
// The one named so, or nullptr.
const ComparisonKind* findComparison(const std::string& name);

// The inputs of a comparison made afresh from the structure cases.
std::vector<StructureInput> freshInputs(const ComparisonKind& comparison);

// ntthal's answers for the inputs (batch mode, one run); nothing when ntthal did not run.
std::optional<std::vector<NtthalResult>> askNtthal(const ComparisonKind& comparison,
                                                   const std::vector<StructureInput>& inputs);

// Our structure for one input.
Structure ourStructure(const ComparisonKind& comparison, const StructureInput& input);

// Checks that ours agree with ntthal's: dG within 0.5 kcal/mol in at least 95% of the
// inputs, the flag decision (below or above the threshold) the same in at least 98%,
// and for template sites the Tm within 0.5 degrees C in at least 95%. Prints the figures
// and the worst cases.
void expectAgreement(const ComparisonKind& comparison, const std::vector<StructureInput>& inputs,
                     const std::vector<NtthalResult>& theirs);

// One row of the golden file: the comparison's name, the input and ntthal's answer.
struct GoldenRow {
    std::string comparison;
    StructureInput input;
    NtthalResult result;
};

// The golden file's rows; a missing file, a malformed row or an unknown comparison
// throws std::runtime_error naming the line.
std::vector<GoldenRow> readGolden(const std::string& path);
// One row as the golden file holds it, with its line end.
std::string goldenLine(const GoldenRow& row);
// The golden file's first line.
extern const char* const goldenHeader;

} // namespace zelnor::test
