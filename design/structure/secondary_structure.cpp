#include "design/structure/secondary_structure.h"

#include "design/core/bases.h"
#include "design/structure/dimer_table.h"
#include "design/structure/nn_terms.h"
#include "design/structure/rest_bounds.h"
#include "design/thermo/primer_tm.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelnor {

using namespace structure_internal;

StructureModel::StructureModel(const StructureConditions& conditions) {
    // monovalentEquivalent refuses negative concentrations; the salt term needs some
    // cations, the strand term some DNA.
    if (!(monovalentEquivalent(conditions.monovalentMilliMolar, conditions.divalentMilliMolar,
                               conditions.dntpMilliMolar) > 0.0)) {
        throw std::invalid_argument("structure conditions without any cations");
    }
    if (!(conditions.dnaNanoMolar > 0.0) || !std::isfinite(conditions.dnaNanoMolar)) {
        throw std::invalid_argument("structure conditions need a positive DNA concentration");
    }
    if (!(conditions.temperatureC > -kelvinOffset) || !std::isfinite(conditions.temperatureC)) {
        throw std::invalid_argument("structure conditions need a temperature above absolute zero");
    }
    auto terms = std::make_shared<Terms>();
    terms->conditions = conditions;
    terms->salt = saltTerms(conditions);
    terms->symmetricStrandTerm = gasConstant * std::log(conditions.dnaNanoMolar * 1e-9);
    terms->bounds = loopBounds(terms->salt.kelvin);
    terms->ends = endTable(terms->salt.kelvin, nn::initiationDS + terms->salt.strandTerm);
    terms->symmetricEnds =
        endTable(terms->salt.kelvin, nn::initiationDS + terms->symmetricStrandTerm);
    terms->free = freeEnergies(terms->salt.kelvin);
    terms->rest = restTerms(terms->ends, terms->free, terms->salt.kelvin);
    terms->symmetricRest = restTerms(terms->symmetricEnds, terms->free, terms->salt.kelvin);
    terms_ = std::move(terms);
}

const StructureConditions& StructureModel::conditions() const {
    return terms_->conditions;
}

namespace {

// The two strands of a dimer as the alignment reads them, and the strand term that
// goes with them.
struct DimerStrands {
    std::vector<std::uint8_t> top;    // a, 5' to 3'
    std::vector<std::uint8_t> bottom; // b, 3' to 5'
    bool selfComplementary = false;
    double strandTerm = 0.0; // cal/(K mol)

    DimerStrands(std::string_view a, std::string_view b, const Terms& terms)
        : top(encode(a, false)), bottom(encode(b, true)) {
        // The dimer of a self-complementary strand with itself forms from one species:
        // R ln(C) instead of R ln(C / 4) (SantaLucia 1998). Two different strands that
        // happen to be complementary (a primer on its perfect template) keep C / 4.
        selfComplementary = top.size() == bottom.size();
        for (std::size_t i = 0; selfComplementary && i < top.size(); ++i) {
            selfComplementary = top[i] == bottom[top.size() - 1 - i] && canPair(top[i], bottom[i]);
        }
        strandTerm = selfComplementary ? terms.symmetricStrandTerm : terms.salt.strandTerm;
    }
};

Structure finished(const DimerTable::Complete& complete, const DimerStrands& strands,
                   const Terms& terms) {
    if (complete.g == inf) {
        return {};
    }
    return finish(complete.dH, complete.dS, complete.pairs, strands.strandTerm, terms.salt);
}

// The bounded alignments of a with b (Pruning): the table of a with b ("forward", rows a,
// columns b read 3' to 5') and that of b with a ("back"), whose cell (i, k) is the pair
// (n-1-k, m-1-i) of the forward table: the same structures read from the other strand.
// What the rest of a structure adds beyond a cell in one table is what its part up to
// the pair adds in the other, plus the initiation, so each table's rest bounds bound the
// other's partial structures (only the back table's rest bounds are worked out for
// that; no back table is filled). Each structure asked for comes from a forward table
// that leaves out what cannot beat the best plain helix of its kind: the dimer anywhere
// and a's 3'-end dimer from one table, which keeps what may beat either (a's ends on
// its last row); b's 3'-end dimer from a table with every structure starting on b's
// 3'-terminal base. Starting that end dimer at its end keeps its table small, as a
// structure far from the end must reach it through loops, whose cost the table knows
// exactly; a's, kept in the table of the dimer anywhere, costs less there than in a
// table of its own, which would start on a's end in the back table.
class PairAlignment {
public:
    // withEnds: the 3'-end dimers are wanted too. Without them only the forward table's
    // rest bounds are worked out: for the dimer anywhere alone (a primer on its template
    // site) the bound on the partial g costs more than it saves.
    PairAlignment(std::string_view a, std::string_view b, const Terms& terms, bool withEnds = true)
        : terms_(terms), forward_(a, b, terms), back_(b, a, terms), n_(static_cast<int>(a.size())),
          m_(static_cast<int>(b.size())),
          rest_(forward_.selfComplementary ? terms.symmetricRest : terms.rest) {
        forwardRest_ = restBounds(forward_.top, forward_.bottom, rest_, terms.free, withEnds);
        if (forwardRest_.helices.anywhere == inf) {
            return; // no base pairs with any other: nothing to align
        }
        const bool sameTables = back_.top == forward_.top && back_.bottom == forward_.bottom;
        if (sameTables) {
            backRest_ = &forwardRest_;
        } else if (withEnds) {
            ownBackRest_ = restBounds(back_.top, back_.bottom, rest_, terms.free, true);
        }
    }

    PairAlignment(const PairAlignment&) = delete; // backRest_ may point into itself
    PairAlignment& operator=(const PairAlignment&) = delete;

    // The dimer anywhere.
    Structure anywhere() const {
        if (forwardRest_.helices.anywhere == inf) {
            return {};
        }
        return bounded(forward_, forwardRest_.anywhere.get(), backRest_->anywhere.get(),
                       forwardRest_.helices.anywhere, DimerTable::Starts::Anywhere);
    }

    // The dimer anywhere and a's 3'-end dimer, from the one forward table that also keeps
    // what may beat the best plain helix ending on a's 3'-terminal base. Only with ends
    // (see the constructor).
    DimerPair anywhereAndEndOfFirst() const {
        if (forwardRest_.helices.anywhere == inf) {
            return {};
        }
        Pruning pruning;
        pruning.rest = forwardRest_.anywhere.get();
        pruning.otherRest = backRest_->anywhere.get();
        pruning.bound = forwardRest_.helices.anywhere;
        const bool endOfFirst = forwardRest_.helices.atFirstEnd != inf;
        if (endOfFirst) {
            pruning.lastRowRest = forwardRest_.atFirstEnd.get();
            pruning.lastRowBound = forwardRest_.helices.atFirstEnd;
        }
        const DimerTable table(forward_.top, forward_.bottom, terms_, forward_.selfComplementary,
                               pruning, DimerTable::Starts::Anywhere);
        return {finished(table.anywhere(), forward_, terms_),
                endOfFirst ? finished(table.atFirstEnd(), forward_, terms_) : Structure{}};
    }

    // b's 3'-end dimer where its g (1 M sums) stays within `bound` (cal/mol; inf:
    // always): beyond it the structure found may be another or none. Only with ends.
    Structure endOfSecond(double bound = inf) const {
        if (forwardRest_.helices.fromFirstColumn == inf) {
            return {};
        }
        return bounded(forward_, forwardRest_.anywhere.get(), backRest_->atFirstEnd.get(),
                       std::min(forwardRest_.helices.fromFirstColumn, bound),
                       DimerTable::Starts::FirstColumn);
    }

    // The g (1 M sums, cal/mol) a structure of these strands must stay within for its dG
    // (the salt term of each pair after the first added, s per pair) to reach dg
    // (kcal/mol): dg itself when s is not negative, and with room for the most pairs the
    // strands allow when it is (salt above 1 M).
    double gBoundFor(double dg) const {
        const double perPair = -terms_.salt.kelvin * terms_.salt.perStep;
        return dg * 1000.0 - std::min(0.0, perPair) * (static_cast<double>(std::min(n_, m_)) - 1.0);
    }

private:
    // The best structure of a table (starting where `starts` says) within `bound`; rest:
    // its rest bounds, otherRest: those of the table read from the other strand for the
    // same start rule (anywhere, or ending on the base the structures here start on).
    // (otherRest null: none.)
    Structure bounded(const DimerStrands& strands, const double* rest, const double* otherRest,
                      double bound, DimerTable::Starts starts) const {
        Pruning pruning;
        pruning.rest = rest;
        pruning.otherRest = otherRest;
        pruning.bound = bound;
        // A table from the first column that would keep nothing is not built (b's 3'-end
        // dimer where it cannot beat a's, mostly).
        if (starts == DimerTable::Starts::FirstColumn &&
            DimerTable::keepsNothingFromFirstColumn(strands.top, strands.bottom, terms_,
                                                    strands.selfComplementary, pruning)) {
            return {};
        }
        const DimerTable table(strands.top, strands.bottom, terms_, strands.selfComplementary,
                               pruning, starts);
        return finished(table.anywhere(), strands, terms_);
    }

    const Terms& terms_;
    DimerStrands forward_;
    DimerStrands back_;
    int n_;
    int m_;
    const RestTerms& rest_;
    RestBounds forwardRest_;
    RestBounds ownBackRest_;
    // The rest bounds of the table read from the other strand: ownBackRest_, or
    // forwardRest_ where both tables are the same (a strand with itself).
    const RestBounds* backRest_ = &ownBackRest_;
};

// Tables up to this many cells are bounded (PairAlignment). Larger ones, which only
// primers far longer than PCR primers give, are computed whole: there the rest bounds
// cost more than they save (measured on random strands: bounded pairs of 100-mers take
// 0.9 times the whole tables, of 200-mers 1.6 times).
constexpr std::size_t maxBoundedCells = 64 * 64;

bool bounded(std::string_view a, std::string_view b) {
    return a.size() * b.size() <= maxBoundedCells;
}

// The dimer anywhere and a's 3'-end dimer from the whole table of a with b.
DimerPair wholeDimers(std::string_view a, std::string_view b, const Terms& terms) {
    const DimerStrands strands(a, b, terms);
    const Pruning whole;
    const DimerTable table(strands.top, strands.bottom, terms, strands.selfComplementary, whole,
                           DimerTable::Starts::Anywhere);
    return {finished(table.anywhere(), strands, terms),
            finished(table.atFirstEnd(), strands, terms)};
}

} // namespace

DimerPair StructureModel::dimerBothModes(std::string_view a, std::string_view b) const {
    checkLength(a);
    checkLength(b);
    if (a.empty() || b.empty()) {
        return {};
    }
    // A strand with itself needs one rest-bound pass for both of its bounded tables; two
    // different strands would need two, and one whole table is cheaper.
    if (a == b && bounded(a, b)) {
        const PairAlignment alignment(a, b, *terms_);
        return alignment.anywhereAndEndOfFirst();
    }
    return wholeDimers(a, b, *terms_);
}

PairDimers StructureModel::pairDimers(std::string_view a, std::string_view b) const {
    checkLength(a);
    checkLength(b);
    PairDimers result;
    if (a.empty() || b.empty()) {
        return result;
    }
    Structure endOfFirst;
    Structure endOfSecond;
    if (bounded(a, b)) {
        const PairAlignment alignment(a, b, *terms_);
        const DimerPair first = alignment.anywhereAndEndOfFirst();
        result.any = first.any;
        endOfFirst = first.endOfFirst;
        // b's 3'-end dimer is wanted only where it is at least as stable as a's.
        endOfSecond =
            alignment.endOfSecond(endOfFirst.found ? alignment.gBoundFor(endOfFirst.dg) : inf);
    } else {
        const DimerPair forward = wholeDimers(a, b, *terms_);
        result.any = forward.any;
        endOfFirst = forward.endOfFirst;
        endOfSecond = wholeDimers(b, a, *terms_).endOfFirst;
    }
    const bool second = endOfSecond.found && (!endOfFirst.found || endOfSecond.dg < endOfFirst.dg);
    result.end = second ? endOfSecond : endOfFirst;
    return result;
}

Structure StructureModel::templateDuplex(std::string_view primer, std::string_view site) const {
    checkLength(site);
    // The strand the primer anneals to is the reverse complement of the site.
    const std::string complement = reverseComplementOrN(site);
    checkLength(primer);
    if (primer.empty() || complement.empty()) {
        return {};
    }
    if (!bounded(primer, complement)) {
        return wholeDimers(primer, complement, *terms_).any;
    }
    return PairAlignment(primer, complement, *terms_, false).anywhere();
}

DimerPair dimerBothModes(std::string_view a, std::string_view b,
                         const StructureConditions& conditions) {
    return StructureModel(conditions).dimerBothModes(a, b);
}

PairDimers pairDimers(std::string_view a, std::string_view b,
                      const StructureConditions& conditions) {
    return StructureModel(conditions).pairDimers(a, b);
}

Structure dimer(std::string_view a, std::string_view b, const StructureConditions& conditions,
                DimerMode mode) {
    const DimerPair both = dimerBothModes(a, b, conditions);
    return mode == DimerMode::Any ? both.any : both.endOfFirst;
}

Structure hairpin(std::string_view sequence, const StructureConditions& conditions) {
    return StructureModel(conditions).hairpin(sequence);
}

Structure templateDuplex(std::string_view primer, std::string_view site,
                         const StructureConditions& conditions) {
    return StructureModel(conditions).templateDuplex(primer, site);
}

} // namespace zelnor
