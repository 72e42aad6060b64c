/*
 * Moves a design's positions into contig coordinates, finds the known variants under a set's
 * primers and writes variant lists as single TSV fields. Both coordinate steps go through
 * placed(), which adds the location's offset. The list functions add no offset and write each
 * start as stored.
 */
#include "formats/writers/genome_placement.h"

#include "formats/writers/field_text.h"

namespace zelnor::formats {

Design placedDesign(const DesignedRecord& record) {
    // Works on a copy, so the record keeps its own coordinates and cannot be shifted twice.
    Design design = record.design;
    if (!record.location) {
        return design;
    }
    design.snp.position = placed(record, design.snp.position);
    for (DesignedSet& set : design.sets) {
        for (DesignedPrimer& primer : set.primers) {
            primer.start = placed(record, primer.start);
            primer.end = placed(record, primer.end);
            // Without this test an offset of 1000 would turn the 0 into position 1000.
            if (primer.mismatchPosition != 0) { // 0: a matched outer primer has none
                primer.mismatchPosition = placed(record, primer.mismatchPosition);
            }
        }
    }
    return design;
}

std::vector<VariantUnderPrimers> variantsUnderPrimers(const DesignedRecord& record,
                                                      const DesignedSet& set) {
    std::vector<VariantUnderPrimers> found;
    if (!record.location) {
        return found;
    }
    for (const KnownVariant& variant : record.nearbyVariants) {
        // Holds a pointer into the record's nearbyVariants, so the record must outlive the result
        // and that list must stay unchanged.
        VariantUnderPrimers under{&variant, {}};
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const DesignedPrimer& p = set.primers[k];
            // Both intervals include their ends: a variant at 105 to 107 overlaps a primer at 86
            // to 105, but not one ending at 104.
            if (variant.start <= placed(record, p.end) && placed(record, p.start) <= variant.end) {
                under.roles.push_back(static_cast<PrimerRole>(k));
            }
        }
        if (!under.roles.empty()) {
            found.push_back(std::move(under));
        }
    }
    return found;
}

std::string variantsField(const std::vector<VariantUnderPrimers>& variants) {
    std::string out;
    for (const VariantUnderPrimers& under : variants) {
        if (!out.empty()) {
            out += ',';
        }
        out += tsvText(under.variant->name, ",@");
        out += '@';
        out += std::to_string(under.variant->start);
    }
    return out;
}

std::string maskedVariantsField(const std::vector<MaskedVariant>& variants) {
    std::string out;
    for (const MaskedVariant& variant : variants) {
        if (!out.empty()) {
            out += ',';
        }
        out += tsvText(variant.name, ",@");
        out += '@';
        out += std::to_string(variant.start);
    }
    return out;
}

} // namespace zelnor::formats
