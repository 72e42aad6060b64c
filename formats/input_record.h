// One record of the input as the design reads it.
#pragma once

#include "design/core/design.h"
#include "design/explain/explanation.h"

#include <cstddef>
#include <optional>
#include <string>

namespace zelnor::formats {

enum class InputKind {
    PlainText, // one record, read exactly as the window reads its box
    Fasta,     // one record per '>' header
};

struct InputRecord {
    std::size_t index = 0; // 0-based, in input order
    std::string name;      // FASTA: the header's first word; plain text: empty
    std::string sequence;  // the text handed to the design (brackets already written as codes)
    // Set when the reader has refused the record itself (a bracket that is not one SNP,
    // a character that is not DNA): the design is not run and this is its result.
    std::optional<Design> refused;
};

// A record with its design, ready to be written.
struct DesignedRecord {
    std::size_t index = 0;
    std::string name;
    InputKind kind = InputKind::PlainText;
    Design design;
    // Why the design found what it found, when asked for (see the batch's explain hook).
    std::optional<Explanation> explanation = std::nullopt;
};

} // namespace zelnor::formats
