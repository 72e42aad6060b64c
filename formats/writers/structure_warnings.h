// The assay checks' warning lines, which the report format writes to standard error.
#pragma once

#include "formats/input_record.h"

#include <string>
#include <vector>

namespace zelnor::formats {

// Assay checks: one line per set of the record that carries a structure flag, naming the
// set, the record and its most stable flagged structure (and how many more there are):
// "set 3 of 'rs1': inner_forward/outer_reverse dimer dG -12.8 kcal/mol". Without the
// record's name (plain text) "set 3: ...". Empty when no set was checked or flagged.
std::vector<std::string> structureWarnings(const DesignedRecord& record);

} // namespace zelnor::formats
