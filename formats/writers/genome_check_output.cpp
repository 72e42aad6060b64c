/*
 * Turns the stored result of a genome specificity check into TSV fields, a JSON object and warning
 * lines for people. Counts and verdicts are copied from SetSpecificity, not worked out again. The
 * functions share no state and work on one result at a time, with the primers in roleNames order
 * in each output. A set without a result gives blank TSV fields and no warning; writeSpecificity
 * needs a result, so its caller tests for one first.
 */
#include "formats/writers/genome_check_output.h"

#include "formats/writers/field_text.h"
#include "formats/writers/writer_fields.h"

#include <cstdio>
#include <numeric>

namespace zelnor::formats {

namespace {

// One decimal for the warning lines, so 61.27 reads "61.3"; the data outputs keep the full value.
std::string rounded(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

std::vector<std::string> specificityFields(const DesignedSet& set) {
    if (!set.specificity) {
        // One empty string per column, so that an unchecked set's row keeps its width and later
        // columns do not shift.
        return std::vector<std::string>(specificityColumns.size());
    }
    const SetSpecificity& s = *set.specificity;
    std::vector<std::string> fields;
    // The fields carry no names, so roleNames must run in the order of the first entries of
    // specificityColumns.
    for (const RoleName& role : roleNames) {
        fields.push_back(std::to_string(s.primers[static_cast<std::size_t>(role.role)].sites));
    }
    fields.push_back(std::to_string(s.predictedProducts));
    // Blank rather than 0 when nothing is predicted, so that no reader takes 0 for a product size.
    fields.push_back(s.predictedProducts > 0 ? std::to_string(s.smallestPredictedSize) : "");
    fields.emplace_back(s.specific ? "true" : "false");
    return fields;
}

// Writes one complete value, so inside an object the caller must have written its key just before.
void writeSpecificity(JsonText& j, const SetSpecificity& s) {
    j.beginObject().member("genome", s.genome).member("target_found", s.targetFound);
    j.key("rules")
        .beginObject()
        .member("mismatches", s.rules.mismatches)
        .member("end_mismatches", s.rules.endMismatches)
        .member("end_length", s.rules.endLength)
        .member("max_product", s.rules.maxProduct)
        .member("tm_margin", s.rules.tmMargin)
        .member("max_sites", s.rules.maxSites)
        .endObject();
    j.key("primers").beginObject();
    for (const RoleName& role : roleNames) {
        const PrimerSites& p = s.primers[static_cast<std::size_t>(role.role)];
        j.key(role.key)
            .beginObject()
            .member("sites", p.sites)
            .member("repetitive", p.repetitive)
            .key("listed")
            .beginArray();
        for (const BindingSite& site : p.listed) {
            j.beginObject()
                .member("contig", losslessUtf8(site.contig))
                .member("position", site.position)
                .member("strand", std::string(1, site.strand))
                .member("mismatches", site.mismatches)
                .member("dg", site.dg)
                .member("tm", site.tm)
                .member("intended", site.own)
                .endObject();
        }
        j.endArray().endObject();
    }
    j.endObject().key("off_target_products").beginArray();
    for (const OffTargetProduct& product : s.offTargetProducts) {
        j.beginObject()
            .key("primers")
            .beginArray()
            .value(roleKey(product.primers[0]))
            .value(roleKey(product.primers[1]))
            .endArray()
            .member("contig", losslessUtf8(product.contig))
            .member("start", product.start)
            .member("end", product.end)
            .member("size", product.size)
            .key("tm")
            .beginArray()
            .value(product.tm[0])
            .value(product.tm[1])
            .endArray()
            .member("predicted", product.predicted)
            .endObject();
    }
    j.endArray().member("specific", s.specific).endObject();
}

std::vector<std::string> specificityWarnings(const DesignedRecord& record) {
    std::vector<std::string> lines;
    for (const DesignedSet& set : record.design.sets) {
        // Unchecked sets are passed over like specific ones, so an empty result does not prove
        // that a check was run.
        if (!set.specificity || set.specificity->specific) {
            continue;
        }
        const SetSpecificity& s = *set.specificity;
        std::string line = "set " + std::to_string(set.rank);
        if (!record.name.empty()) {
            line += " of '" + record.name + "'";
        }
        line += " is not specific in " + s.genome + ":";
        std::vector<std::string> reasons;
        if (!s.targetFound) {
            reasons.emplace_back("its locus was not found there");
        }
        for (const RoleName& role : roleNames) {
            const PrimerSites& p = s.primers[static_cast<std::size_t>(role.role)];
            if (p.repetitive) {
                reasons.push_back(std::string(role.key) + " is repetitive (" +
                                  std::to_string(p.sites) + " sites)");
            }
        }
        if (s.predictedProducts > 0) {
            // The first product is reported as the smallest, so the list must hold the smallest
            // predicted one first and not be empty when predictedProducts is above 0.
            const OffTargetProduct& smallest = s.offTargetProducts.front();
            reasons.push_back(
                std::to_string(s.predictedProducts) + " predicted off-target product" +
                (s.predictedProducts == 1 ? "" : "s") + ", the smallest " +
                std::to_string(smallest.size) + " bp (" + roleKey(smallest.primers[0]) + " x " +
                roleKey(smallest.primers[1]) + " at " + smallest.contig + ":" +
                std::to_string(smallest.start) + "-" + std::to_string(smallest.end) + ", Tm " +
                rounded(smallest.tm[0]) + "/" + rounded(smallest.tm[1]) + " C)");
        }
        // A space follows the colon before the first reason and "; " parts the others, as in
        // "chrX.fa: its locus was not found there; 1 predicted off-target product".
        for (std::size_t k = 0; k < reasons.size(); ++k) {
            line += (k == 0 ? " " : "; ") + reasons[k];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace zelnor::formats
