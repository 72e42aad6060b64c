// Exact answers of the structure functions, kept in tests/data/structure_bits.tsv: every
// dg and tm to the last bit (hexadecimal floating point), so that work on the speed of the
// alignments can be shown to change no result at all, not only none beyond rounding.
#pragma once

#include "design/structure/secondary_structure.h"

#include <string>
#include <vector>

namespace zelnor::test {

// The buffers the answers are kept for (index into this list in each row).
std::vector<StructureConditions> bitsBuffers();

// One row: what was asked (kind "pair": pairDimers and dimerBothModes of a with b;
// "fold": hairpin and endHairpin of a; "template": templateDuplex of primer a on
// site b) and the answer.
struct BitsRow {
    int buffer = 0;
    std::string kind;
    std::string a;
    std::string b;
    std::string answer;
};

// The inputs: the structure tests' cases (random, designed-looking and self-complementary
// pairs, known stem-loops, primers of real designs, template sites with mismatches), random
// strands of 1 to 64 bases with letters that pair with nothing: all in the first buffer,
// every fourth in the others.
std::vector<BitsRow> freshBitsInputs();

// The answer to a row's question under `model` (of the row's buffer): every Structure as
// found, dg and tm in %a.
std::string bitsAnswer(const StructureModel& model, const BitsRow& row);

std::string bitsLine(const BitsRow& row);
// Throws std::runtime_error for a line that is not a row.
BitsRow parseBitsLine(const std::string& line);

inline constexpr const char* bitsHeader = "buffer\tkind\ta\tb\tanswer";

} // namespace zelnor::test
