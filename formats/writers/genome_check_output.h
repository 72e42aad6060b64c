// The genome specificity of a set in the data outputs (TSV columns, the JSON object) and
// the report's warning lines on standard error. Internal to the writers and zelnor-cli.
#pragma once

#include "formats/input_record.h"
#include "formats/writers/json_text.h"

#include <array>
#include <string>
#include <vector>

namespace zelnor::formats {

// The TSV columns of a run with a genome, before reason: each primer's site count, the
// predicted off-target products, the smallest one's size (empty when none) and whether
// the set is specific ("true"/"false").
inline constexpr std::array<const char*, 7> specificityColumns{"outer_forward_sites",
                                                               "inner_forward_sites",
                                                               "inner_reverse_sites",
                                                               "outer_reverse_sites",
                                                               "predicted_off_target_products",
                                                               "smallest_off_target_product",
                                                               "specific"};

// The fields of those columns; all empty for a set that was not checked.
std::vector<std::string> specificityFields(const DesignedSet& set);

// The JSON object "specificity" of a set, written as the next value of j: genome,
// target_found, rules, primers (each with sites, repetitive and its listed sites),
// off_target_products and specific.
void writeSpecificity(JsonText& j, const SetSpecificity& specificity);

// One line per set of the record that is not specific, naming the set, the record and
// why: "set 2 of 'rs1' is not specific in chrX.fa: 3 predicted off-target products, the
// smallest 812 bp (outer_forward x inner_reverse at chrX:1234-2045)". Empty when every
// checked set is specific.
std::vector<std::string> specificityWarnings(const DesignedRecord& record);

} // namespace zelnor::formats
