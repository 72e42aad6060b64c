#include "formats/writers/genome_check_output.h"

#include "formats/writers/writer_fields.h"

#include <cstdio>
#include <numeric>

namespace zelnor::formats {

namespace {

using Json = nlohmann::ordered_json;

std::string rounded(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

std::vector<std::string> specificityFields(const DesignedSet& set) {
    if (!set.specificity) {
        return std::vector<std::string>(specificityColumns.size());
    }
    const SetSpecificity& s = *set.specificity;
    std::vector<std::string> fields;
    for (const RoleName& role : roleNames) {
        fields.push_back(std::to_string(s.primers[static_cast<std::size_t>(role.role)].sites));
    }
    fields.push_back(std::to_string(s.predictedProducts));
    fields.push_back(s.predictedProducts > 0 ? std::to_string(s.smallestPredictedSize) : "");
    fields.emplace_back(s.specific ? "true" : "false");
    return fields;
}

Json specificityJson(const SetSpecificity& s) {
    Json j;
    j["genome"] = s.genome;
    j["target_found"] = s.targetFound;
    j["rules"] = {{"mismatches", s.rules.mismatches}, {"end_mismatches", s.rules.endMismatches},
                  {"end_length", s.rules.endLength},  {"max_product", s.rules.maxProduct},
                  {"tm_margin", s.rules.tmMargin},    {"max_sites", s.rules.maxSites}};
    Json primers = Json::object();
    for (const RoleName& role : roleNames) {
        const PrimerSites& p = s.primers[static_cast<std::size_t>(role.role)];
        Json listed = Json::array();
        for (const BindingSite& site : p.listed) {
            listed.push_back({{"contig", site.contig},
                              {"position", site.position},
                              {"strand", std::string(1, site.strand)},
                              {"mismatches", site.mismatches},
                              {"dg", site.dg},
                              {"tm", site.tm},
                              {"intended", site.own}});
        }
        primers[role.key] = {{"sites", p.sites}, {"repetitive", p.repetitive}, {"listed", listed}};
    }
    j["primers"] = std::move(primers);
    Json products = Json::array();
    for (const OffTargetProduct& product : s.offTargetProducts) {
        products.push_back({{"primers", {roleKey(product.primers[0]), roleKey(product.primers[1])}},
                            {"contig", product.contig},
                            {"start", product.start},
                            {"end", product.end},
                            {"size", product.size},
                            {"tm", {product.tm[0], product.tm[1]}},
                            {"predicted", product.predicted}});
    }
    j["off_target_products"] = std::move(products);
    j["specific"] = s.specific;
    return j;
}

std::vector<std::string> specificityWarnings(const DesignedRecord& record) {
    std::vector<std::string> lines;
    for (const DesignedSet& set : record.design.sets) {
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
            const OffTargetProduct& smallest = s.offTargetProducts.front();
            reasons.push_back(
                std::to_string(s.predictedProducts) + " predicted off-target product" +
                (s.predictedProducts == 1 ? "" : "s") + ", the smallest " +
                std::to_string(smallest.size) + " bp (" + roleKey(smallest.primers[0]) + " x " +
                roleKey(smallest.primers[1]) + " at " + smallest.contig + ":" +
                std::to_string(smallest.start) + "-" + std::to_string(smallest.end) + ", Tm " +
                rounded(smallest.tm[0]) + "/" + rounded(smallest.tm[1]) + " C)");
        }
        for (std::size_t k = 0; k < reasons.size(); ++k) {
            line += (k == 0 ? " " : "; ") + reasons[k];
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

} // namespace zelnor::formats
