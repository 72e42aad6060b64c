#include "design/genome_check/genome_check.h"

#include "design/core/bases.h"

#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <tuple>
#include <utility>

namespace zelnor {

namespace {

bool isInner(PrimerRole role) {
    return role == PrimerRole::InnerForward || role == PrimerRole::InnerReverse;
}

// Where a primer's own site lies for a locus.
struct OwnSite {
    std::size_t contig = 0;
    std::size_t position = 0;
    bool reverse = false;
    bool valid = false;
};

OwnSite ownSiteOf(const DesignedPrimer& primer, std::size_t contig, const GenomeLocus& locus) {
    OwnSite own;
    own.contig = contig;
    const bool primerReverse = primer.strand == Strand::Reverse;
    if (!locus.reverse) {
        own.position = primer.start + locus.offset;
        own.reverse = primerReverse;
        own.valid = primer.start >= 1;
    } else {
        // Letter k lies at offset - k: the interval [start, end] at [offset - end, offset - start].
        own.valid = locus.offset > primer.end;
        own.position = own.valid ? locus.offset - primer.end : 0;
        own.reverse = !primerReverse;
    }
    return own;
}

bool sameSite(const GenomeHit& hit, const OwnSite& own) {
    return own.valid && hit.contig == own.contig && hit.position == own.position &&
           hit.reverse == own.reverse;
}

// Mismatches of the primer (5' to 3') against a site written in its sense, over every
// position and over the endLength 3'-terminal ones; free positions skipped when asked.
std::pair<int, int> mismatchesOf(std::string_view primer, std::string_view site, int endLength,
                                 const std::vector<std::size_t>* free) {
    int all = 0;
    int end = 0;
    for (std::size_t k = 0; k < primer.size(); ++k) {
        if (free && std::find(free->begin(), free->end(), k) != free->end()) {
            continue;
        }
        const char base = k < site.size() ? site[k] : 'n';
        if (lowerBase(primer[k]) != base) {
            ++all;
            if (k + static_cast<std::size_t>(endLength) >= primer.size()) {
                ++end;
            }
        }
    }
    return {all, end};
}

// A site taking part in the products of a set.
struct SetSite {
    PrimerRole role{};
    const SpecificityCheck::Site* site = nullptr;
    std::size_t length = 0;
    bool own = false;
};

} // namespace

std::vector<std::size_t> ownFreePositions(const DesignedPrimer& primer, PrimerRole role) {
    std::vector<std::size_t> free;
    const std::size_t length = primer.sequence.size();
    if (primer.hasMismatch && primer.mismatchPosition >= primer.start &&
        primer.mismatchPosition <= primer.end && primer.end >= primer.start) {
        const std::size_t k = primer.strand == Strand::Forward
                                  ? primer.mismatchPosition - primer.start
                                  : primer.end - primer.mismatchPosition;
        if (k < length) {
            free.push_back(k);
        }
    }
    if (isInner(role) && length > 0) {
        free.push_back(length - 1); // the SNP base
    }
    std::sort(free.begin(), free.end());
    free.erase(std::unique(free.begin(), free.end()), free.end());
    return free;
}

SiteQuery siteQueryOf(const DesignedPrimer& primer, PrimerRole role,
                      const SpecificityRules& rules) {
    SiteQuery query;
    query.primer = primer.sequence;
    for (char& c : query.primer) {
        c = lowerBase(c);
    }
    const std::size_t length = query.primer.size();
    // A free position multiplies the search by four: only those without which the own site
    // would break the rules. The SNP base of an inner primer (the other allele's primer
    // mismatches there, beside its deliberate mismatch); the deliberate mismatch only when
    // the rules allow no mismatch where it lies.
    for (std::size_t k : ownFreePositions(primer, role)) {
        const bool snp = isInner(role) && k + 1 == length;
        const bool inEnd = k + static_cast<std::size_t>(std::max(rules.endLength, 0)) >= length;
        if (snp || rules.mismatches < 1 || (inEnd && rules.endMismatches < 1)) {
            query.freePositions.push_back(k);
        }
    }
    query.mismatches = rules.mismatches;
    query.endMismatches = rules.endMismatches;
    query.endLength = rules.endLength;
    query.maxSites = rules.maxSites < 0 ? 0 : static_cast<std::size_t>(rules.maxSites);
    return query;
}

SpecificityCheck::SpecificityCheck(const GenomeIndex& index, std::string genomeName,
                                   const SpecificityRules& rules)
    : index_(index), genomeName_(std::move(genomeName)), rules_(rules) {
    const auto& contigs = index_.contigs();
    for (std::size_t k = 0; k < contigs.size(); ++k) {
        contigIndex_.emplace(contigs[k].name, k);
    }
}

const StructureModel& SpecificityCheck::modelFor(const Design& design, double dnaNanoMolar) {
    StructureConditions conditions;
    conditions.monovalentMilliMolar = design.parameters.cmc;
    conditions.divalentMilliMolar = design.conditions.divalentMilliMolar;
    conditions.dntpMilliMolar = design.conditions.dntpMilliMolar;
    conditions.dnaNanoMolar = 50.0;
    // The sites' Tm depend on the conditions: another run's conditions start afresh.
    if (!conditions_ || conditions_->monovalentMilliMolar != conditions.monovalentMilliMolar ||
        conditions_->divalentMilliMolar != conditions.divalentMilliMolar ||
        conditions_->dntpMilliMolar != conditions.dntpMilliMolar) {
        conditions_ = conditions;
        models_.clear();
        primers_.clear();
    }
    auto found = models_.find(dnaNanoMolar);
    if (found == models_.end()) {
        // The template strand at the primer's own concentration, as the template Tm of
        // the structure check.
        conditions.dnaNanoMolar = dnaNanoMolar;
        found = models_.emplace(dnaNanoMolar, StructureModel(conditions)).first;
    }
    return found->second;
}

std::string SpecificityCheck::cacheKey(const SiteQuery& query, double concentration) {
    std::string key = query.primer;
    for (std::size_t k : query.freePositions) {
        key += ',' + std::to_string(k);
    }
    key += '@' + std::to_string(concentration);
    return key;
}

SpecificityCheck::Primer SpecificityCheck::sitesOf(const SiteSearch& search, const SiteQuery& query,
                                                   const DesignedPrimer& primer, PrimerRole role,
                                                   const StructureModel& model) const {
    const std::vector<std::size_t> ownFree = ownFreePositions(primer, role);
    Primer result;
    result.count = search.count;
    result.located = search.located;
    result.length = query.primer.size();
    result.sites.reserve(search.hits.size());
    // Sites reading the same bases (the copies of a repeat) have one duplex, worked out
    // once: the duplex is most of a located site's cost.
    std::map<std::string, std::pair<double, double>> duplexes; // bases: dG, Tm
    for (const GenomeHit& hit : search.hits) {
        Site site;
        site.hit = hit;
        std::string bases = index_.fetch(hit.contig, hit.position, query.primer.size());
        if (hit.reverse) {
            bases = reverseComplementOrN(bases);
        }
        const auto [all, end] = mismatchesOf(query.primer, bases, rules_.endLength, nullptr);
        site.strictMismatches = all;
        site.ownMismatches = mismatchesOf(query.primer, bases, rules_.endLength, &ownFree).first;
        site.withinRules = all <= rules_.mismatches && end <= rules_.endMismatches;
        // A site outside the rules takes part in a set only as that set's own site: its
        // duplex is worked out then (scoreSite), most such sites never need one.
        if (site.withinRules && query.primer.size() <= maxStructureLength &&
            bases.size() == query.primer.size()) {
            auto [known, fresh] = duplexes.try_emplace(bases);
            if (fresh) {
                const Structure duplex = model.templateDuplex(query.primer, bases);
                known->second = {duplex.dg, duplex.tm};
            }
            site.dg = known->second.first;
            site.tm = known->second.second;
        }
        site.scored = site.withinRules;
        result.sites.push_back(site);
    }
    return result;
}

void SpecificityCheck::scoreSite(Site& site, const std::string& primer,
                                 const StructureModel& model) const {
    site.scored = true;
    if (primer.size() > maxStructureLength) {
        return;
    }
    std::string bases = index_.fetch(site.hit.contig, site.hit.position, primer.size());
    if (site.hit.reverse) {
        bases = reverseComplementOrN(bases);
    }
    if (bases.size() == primer.size()) {
        const Structure duplex = model.templateDuplex(primer, bases);
        site.dg = duplex.dg;
        site.tm = duplex.tm;
    }
}

SpecificityCheck::Primer& SpecificityCheck::primerSites(const DesignedPrimer& primer,
                                                        PrimerRole role, const Design& design) {
    const double concentration = isInner(role) ? design.parameters.cip : design.parameters.cop;
    const StructureModel& model = modelFor(design, concentration);
    const SiteQuery query = siteQueryOf(primer, role, rules_);
    std::string key = cacheKey(query, concentration);
    auto found = primers_.find(key);
    if (found != primers_.end()) {
        return found->second;
    }
    Primer result = sitesOf(index_.findSites(query), query, primer, role, model);
    return primers_.emplace(std::move(key), std::move(result)).first->second;
}

void SpecificityCheck::findPrimers(const Design& design) {
    struct Missing {
        const DesignedPrimer* primer;
        PrimerRole role;
        double concentration;
        std::string key;
    };
    std::vector<Missing> missing;
    std::vector<SiteQuery> queries;
    for (const DesignedSet& set : design.sets) {
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            const auto role = static_cast<PrimerRole>(k);
            const double concentration =
                isInner(role) ? design.parameters.cip : design.parameters.cop;
            modelFor(design, concentration); // another run's conditions empty the cache
            SiteQuery query = siteQueryOf(set.primers[k], role, rules_);
            std::string key = cacheKey(query, concentration);
            const bool known = primers_.count(key) > 0 ||
                               std::any_of(missing.begin(), missing.end(),
                                           [&](const Missing& m) { return m.key == key; });
            if (!known) {
                missing.push_back({&set.primers[k], role, concentration, std::move(key)});
                queries.push_back(std::move(query));
            }
        }
    }
    const std::vector<SiteSearch> searches = index_.findSitesOfAll(queries);
    for (std::size_t i = 0; i < missing.size(); ++i) {
        const Missing& m = missing[i];
        Primer result =
            sitesOf(searches[i], queries[i], *m.primer, m.role, modelFor(design, m.concentration));
        primers_.emplace(m.key, std::move(result));
    }
}

namespace {

// Whether the genome holds the primer's own site for a locus: among its located sites,
// or, for a repetitive primer, read from the genome.
bool hasOwnSite(const SpecificityCheck::Primer& sites, const SiteQuery& query, const OwnSite& own,
                const GenomeIndex& index) {
    if (!own.valid) {
        return false;
    }
    if (sites.located) {
        return std::any_of(sites.sites.begin(), sites.sites.end(),
                           [&](const SpecificityCheck::Site& s) { return sameSite(s.hit, own); });
    }
    std::string bases = index.fetch(own.contig, own.position, query.primer.size());
    if (own.reverse) {
        bases = reverseComplementOrN(bases);
    }
    if (bases.size() != query.primer.size()) {
        return false;
    }
    const auto [all, end] =
        mismatchesOf(query.primer, bases, query.endLength, &query.freePositions);
    return all <= query.mismatches && end <= query.endMismatches;
}

// The loci a located primer's sites give for the record, if each were its own site.
std::vector<GenomeLocus> candidateLoci(const DesignedPrimer& primer,
                                       const SpecificityCheck::Primer& sites,
                                       const std::vector<GenomeContig>& contigs) {
    std::vector<GenomeLocus> loci;
    const bool primerReverse = primer.strand == Strand::Reverse;
    for (const SpecificityCheck::Site& site : sites.sites) {
        GenomeLocus locus;
        locus.contig = contigs[site.hit.contig].name;
        locus.reverse = site.hit.reverse != primerReverse;
        if (!locus.reverse) {
            if (site.hit.position < primer.start) {
                continue;
            }
            locus.offset = site.hit.position - primer.start;
        } else {
            locus.offset = site.hit.position + primer.end;
        }
        loci.push_back(std::move(locus));
    }
    return loci;
}

// The products of a set's located sites (`located`, all four primers' sites within the
// rules and their own sites): a forward site and a reverse site facing it on the same
// contig within rules.maxProduct, not both own sites. Those whose sites both anneal within
// rules.tmMargin of the set's annealing temperature are predicted (all listed, by size);
// of the others the most stable few are listed (by size after them).
void addOffTargetProducts(std::vector<SetSite>& located, const std::vector<GenomeContig>& contigs,
                          const SpecificityRules& rules, const DesignedSet& set,
                          SetSpecificity& result) {
    std::sort(located.begin(), located.end(), [](const SetSite& a, const SetSite& b) {
        return std::tie(a.site->hit.contig, a.site->hit.position) <
               std::tie(b.site->hit.contig, b.site->hit.position);
    });
    const double annealing =
        std::min(set.forwardProduct.annealingTemp, set.reverseProduct.annealingTemp);
    const double threshold = annealing - rules.tmMargin;
    const std::size_t maxProduct =
        rules.maxProduct < 0 ? 0 : static_cast<std::size_t>(rules.maxProduct);
    std::vector<OffTargetProduct> predicted;
    std::vector<OffTargetProduct> weak;
    for (std::size_t f = 0; f < located.size(); ++f) {
        const SetSite& forward = located[f];
        if (forward.site->hit.reverse) {
            continue;
        }
        const GenomeHit& fh = forward.site->hit;
        for (std::size_t r = f; r < located.size(); ++r) {
            const SetSite& reverse = located[r];
            const GenomeHit& rh = reverse.site->hit;
            if (rh.contig != fh.contig || rh.position > fh.position + maxProduct) {
                break;
            }
            if (!rh.reverse || (forward.own && reverse.own)) {
                continue;
            }
            const std::size_t end = rh.position + reverse.length - 1;
            if (end < fh.position + forward.length - 1) {
                continue; // the reverse site's 3' end lies before the forward site's
            }
            const std::size_t size = end - fh.position + 1;
            if (size > maxProduct) {
                continue;
            }
            OffTargetProduct product;
            product.primers = {forward.role, reverse.role};
            product.contig = contigs[fh.contig].name;
            product.start = fh.position;
            product.end = end;
            product.size = static_cast<int>(size);
            product.tm = {forward.site->tm, reverse.site->tm};
            product.predicted = forward.site->tm >= threshold && reverse.site->tm >= threshold;
            (product.predicted ? predicted : weak).push_back(std::move(product));
        }
    }
    const auto bySize = [](const OffTargetProduct& a, const OffTargetProduct& b) {
        return a.size < b.size;
    };
    std::stable_sort(predicted.begin(), predicted.end(), bySize);
    std::stable_sort(weak.begin(), weak.end(),
                     [](const OffTargetProduct& a, const OffTargetProduct& b) {
                         return std::min(a.tm[0], a.tm[1]) > std::min(b.tm[0], b.tm[1]);
                     });
    weak.resize(std::min(weak.size(), listedWeakProducts));
    std::stable_sort(weak.begin(), weak.end(), bySize);
    result.predictedProducts = static_cast<int>(predicted.size());
    result.smallestPredictedSize = predicted.empty() ? 0 : predicted.front().size;
    result.offTargetProducts = std::move(predicted);
    result.offTargetProducts.insert(result.offTargetProducts.end(), weak.begin(), weak.end());
}

} // namespace

SetSpecificity SpecificityCheck::check(const Design& design, const DesignedSet& set,
                                       const std::optional<GenomeLocus>& target) {
    SetSpecificity result;
    result.genome = genomeName_;
    result.rules = rules_;
    std::array<Primer*, primerRoleCount> sites{};
    std::array<SiteQuery, primerRoleCount> queries;
    for (std::size_t k = 0; k < primerRoleCount; ++k) {
        const auto role = static_cast<PrimerRole>(k);
        sites[k] = &primerSites(set.primers[k], role, design);
        queries[k] = siteQueryOf(set.primers[k], role, rules_);
    }
    const auto& contigs = index_.contigs();

    // The set's locus: all four own sites on it.
    const auto ownSitesAt = [&](const GenomeLocus& locus) {
        std::array<OwnSite, primerRoleCount> own{};
        const auto contig = contigIndex_.find(locus.contig);
        if (contig == contigIndex_.end()) {
            return std::optional<std::array<OwnSite, primerRoleCount>>{};
        }
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            own[k] = ownSiteOf(set.primers[k], contig->second, locus);
            if (!hasOwnSite(*sites[k], queries[k], own[k], index_)) {
                return std::optional<std::array<OwnSite, primerRoleCount>>{};
            }
        }
        return std::optional(own);
    };
    std::optional<std::array<OwnSite, primerRoleCount>> own;
    if (target) {
        own = ownSitesAt(*target);
    } else {
        // Anchored on the located primer with the fewest sites; the first locus in genome
        // order is the target, any other copy gives off-target products.
        const Primer* anchor = nullptr;
        std::size_t anchorRole = 0;
        for (std::size_t k = 0; k < primerRoleCount; ++k) {
            if (sites[k]->located && (!anchor || sites[k]->sites.size() < anchor->sites.size())) {
                anchor = sites[k];
                anchorRole = k;
            }
        }
        if (anchor) {
            for (const GenomeLocus& locus :
                 candidateLoci(set.primers[anchorRole], *anchor, contigs)) {
                own = ownSitesAt(locus);
                if (own) {
                    break;
                }
            }
        }
    }
    result.targetFound = own.has_value();

    // Each primer's sites: within the strict rules, or its own site.
    std::vector<SetSite> located;
    for (std::size_t k = 0; k < primerRoleCount; ++k) {
        PrimerSites& out = result.primers[k];
        const Primer& primer = *sites[k];
        out.repetitive = !primer.located;
        if (!primer.located) {
            out.sites = primer.count;
            continue;
        }
        std::vector<SetSite> mine;
        for (Site& site : sites[k]->sites) {
            const bool isOwn = own && sameSite(site.hit, (*own)[k]);
            if (isOwn && !site.scored) {
                const auto role = static_cast<PrimerRole>(k);
                scoreSite(site, queries[k].primer,
                          modelFor(design,
                                   isInner(role) ? design.parameters.cip : design.parameters.cop));
            }
            if (isOwn || site.withinRules) {
                mine.push_back({static_cast<PrimerRole>(k), &site, primer.length, isOwn});
            }
        }
        out.sites = mine.size();
        std::vector<SetSite> byTm = mine;
        std::stable_sort(byTm.begin(), byTm.end(), [](const SetSite& a, const SetSite& b) {
            return a.site->tm > b.site->tm;
        });
        byTm.resize(std::min(byTm.size(), listedSitesPerPrimer));
        for (const SetSite& s : byTm) {
            const GenomeHit& hit = s.site->hit;
            const bool countFree = s.own;
            out.listed.push_back({contigs[hit.contig].name, hit.position, hit.reverse ? '-' : '+',
                                  countFree ? s.site->ownMismatches : s.site->strictMismatches,
                                  s.site->dg, s.site->tm, s.own});
        }
        located.insert(located.end(), mine.begin(), mine.end());
    }

    // Products: a forward site and a reverse site facing it on the same contig.
    addOffTargetProducts(located, contigs, rules_, set, result);
    const bool repetitive = std::any_of(result.primers.begin(), result.primers.end(),
                                        [](const PrimerSites& p) { return p.repetitive; });
    result.specific = result.targetFound && !repetitive && result.predictedProducts == 0;
    return result;
}

void SpecificityCheck::checkSets(Design& design, const std::optional<GenomeLocus>& target) {
    if (design.status != DesignStatus::Designed) {
        return;
    }
    findPrimers(design);
    for (DesignedSet& set : design.sets) {
        set.specificity = check(design, set, target);
    }
}

} // namespace zelnor
