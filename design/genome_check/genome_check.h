// The specificity check of a design's sets against a whole genome: each primer's binding
// sites (both strands, within the mismatch rules), each site's duplex dG and Tm at the
// run's conditions, the set's own locus, and the products any two sites of the four
// primers would give besides the set's own three.
#pragma once

#include "design/core/design.h"
#include "design/core/genome_check.h"
#include "design/genome_check/genome_index.h"
#include "design/structure/secondary_structure.h"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zelnor {

// Where a record's letters (1-based, as in Design) lie on the genome.
struct GenomeLocus {
    std::string contig;
    std::size_t offset = 0; // letter k at contig position k + offset, or offset - k reversed
    bool reverse = false;   // the record reads on the contig's bottom strand
    bool operator==(const GenomeLocus&) const = default;
};

// The positions of a primer that are not counted at its own site, 0-based from its 5'
// end: its deliberate mismatch and, for an inner primer, its 3'-terminal SNP base.
std::vector<std::size_t> ownFreePositions(const DesignedPrimer& primer, PrimerRole role);

// The query of a primer: its text, the rules' limits and those of its own free positions
// without which its own site could break the rules (an inner primer's SNP base; the
// deliberate mismatch only when the rules allow no mismatch where it lies). The search
// finds a superset of the sites within the rules and the own site; the check sorts them.
SiteQuery siteQueryOf(const DesignedPrimer& primer, PrimerRole role, const SpecificityRules& rules);

// Checks the sets of designs against one genome. Keeps each primer's sites once found
// (a design's sets share most primers; --specific-only checks sets one after another), so
// one check object serves one thread; the index may be shared.
class SpecificityCheck {
public:
    SpecificityCheck(const GenomeIndex& index, std::string genomeName,
                     const SpecificityRules& rules);

    // The specificity of one set of a design that passed its checks. target: the record's
    // known locus (a VCF record's), or nothing to find it from the sites.
    SetSpecificity check(const Design& design, const DesignedSet& set,
                         const std::optional<GenomeLocus>& target);

    // check() for every set of the design, into DesignedSet::specificity.
    void checkSets(Design& design, const std::optional<GenomeLocus>& target);

    const SpecificityRules& rules() const { return rules_; }

    // One located site of a primer as the cache keeps it.
    struct Site {
        GenomeHit hit;            // mismatches as the search counted them (free positions free)
        int strictMismatches = 0; // every position counted
        int ownMismatches = 0;    // the own site's free positions not counted
        bool withinRules = false; // strictMismatches within the rules
        double dg = 0.0;
        double tm = 0.0;
        bool scored = false; // dg and tm worked out (those within the rules at once)
    };
    struct Primer {
        std::size_t count = 0;
        bool located = true;
        std::vector<Site> sites; // the search's order
        std::size_t length = 0;
    };

private:
    Primer& primerSites(const DesignedPrimer& primer, PrimerRole role, const Design& design);
    // The duplex of a site not yet scored (one outside the rules, found a set's own site).
    void scoreSite(Site& site, const std::string& primer, const StructureModel& model) const;
    // The sites of every primer of the design's sets not yet known, in one search of the
    // index: a design's primers share much of their sequence, and the index walks the
    // shared steps once.
    void findPrimers(const Design& design);
    Primer sitesOf(const SiteSearch& search, const SiteQuery& query, const DesignedPrimer& primer,
                   PrimerRole role, const StructureModel& model) const;
    static std::string cacheKey(const SiteQuery& query, double concentration);
    const StructureModel& modelFor(const Design& design, double dnaNanoMolar);

    const GenomeIndex& index_;
    std::string genomeName_;
    SpecificityRules rules_;
    std::map<std::string, Primer> primers_;         // by query text and concentration
    std::map<double, StructureModel> models_;       // by strand concentration, nM
    std::optional<StructureConditions> conditions_; // the conditions the caches hold
    std::map<std::string, std::size_t> contigIndex_;
};

} // namespace zelnor
