// Positions in the coordinates the outputs give, and the known variants under a set's
// primers: for a record from a genome, the contig's; otherwise the record's own.
#pragma once

#include "formats/input_record.h"

#include <cstddef>
#include <string>
#include <vector>

namespace zelnor::formats {

// A letter position of the record in the coordinates its output gives: the contig's for
// a record from a genome, else the record's own.
inline std::size_t placed(const DesignedRecord& r, std::size_t letter) {
    return r.location ? letter + r.location->offset : letter;
}

// A known variant under a set's primers, with the roles of the primers it lies under.
struct VariantUnderPrimers {
    const KnownVariant* variant = nullptr;
    std::vector<PrimerRole> roles; // in PrimerRole order
};

// The record's nearby variants that overlap a primer of the set (contig coordinates:
// the record's location gives the offset), in the record's order. Empty without a location.
std::vector<VariantUnderPrimers> variantsUnderPrimers(const DesignedRecord& record,
                                                      const DesignedSet& set);

// The record's design with every position (the SNP's, each primer's interval and
// mismatch) in the coordinates the outputs give: the contig's for a record from a genome,
// the record's own otherwise (the design unchanged). For pictures, which show positions.
Design placedDesign(const DesignedRecord& record);

// The same as one TSV field: "name@position" (the variant's first base), comma-separated;
// each name as tsvText writes it, with ',' and '@' escaped too (%2C, %40), so that the
// list splits at its commas and each item at its '@'.
std::string variantsField(const std::vector<VariantUnderPrimers>& variants);

// A record's masked population variants as one TSV field, in the same form.
std::string maskedVariantsField(const std::vector<MaskedVariant>& variants);

} // namespace zelnor::formats
