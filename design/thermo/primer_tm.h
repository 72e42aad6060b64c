// Nearest-neighbour melting temperature of one primer.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace zelnor {

// The enthalpy (kcal/mol) and entropy (cal/(K mol)) sums of a primer: its L - 1
// dinucleotides read 5' to 3', then the terminal initiation terms of the 5' base and of
// the 3' base, in that order. Pairs other than lower-case a, c, g, t and end characters
// other than those add nothing.
struct NearestNeighbourSums {
    double dH = 0.0;
    double dS = 0.0;
};

NearestNeighbourSums nearestNeighbourSums(std::string_view primer);

// The terms of the Tm that depend only on the two concentrations, formed exactly as in
// PrimerTm; a run computes them once per concentration instead of once per primer.
struct TmConditions {
    double lnNa = 0.0;       // ln([Na+] in mol/L) / ln(2.718282)
    double strandTerm = 0.0; // ln((1e-9 * C) / 2) * 1.987, cal/(K mol)
};

TmConditions tmConditions(int strandConcentration, int cationConcentration);

// The same with Mg2+ and dNTPs (mM): [Na+] replaced by monovalentEquivalent, as in
// PrimerTmWithDivalent. With no Mg2+ it is exactly tmConditions.
TmConditions tmConditions(int strandConcentration, int cationConcentration,
                          double divalentMilliMolar, double dntpMilliMolar);

// Every intermediate value of one Tm computation, in the order they are formed.
struct PrimerTmTerms {
    NearestNeighbourSums sums; // kcal/mol, cal/(K mol)
    double lnNa = 0.0;         // ln([Na+] in mol/L) / ln(2.718282)
    double dSsalt = 0.0;       // salt-corrected entropy, cal/(K mol)
    double denominator = 0.0;  // R ln(C / 2) + dSsalt, cal/(K mol)
    double tm = 0.0;           // degrees C
};

PrimerTmTerms primerTmTerms(std::string_view primer, int strandConcentration,
                            int cationConcentration);

// Tm in degrees C of a primer written 5' to 3' in lower case, for a strand concentration
// in nM and a monovalent cation concentration in mM: SantaLucia 1998 unified parameters
// (1 M NaCl) with terminal initiation terms, SantaLucia salt correction
// 0.368 * (L - 1) * ln[Na+] and the strand term ln(C / 2). Unrounded. Both
// concentrations must be positive (the parameter checks reject anything else).
double PrimerTm(std::string_view primer, int strandConcentration, int cationConcentration);

// The monovalent cation concentration (mM) that stabilises a duplex as the given mix
// of monovalent cations, Mg2+ and dNTPs does (von Ahsen et al. 2001, Clin Chem 47:1956):
// [Na+]eq = [Na+] + 120 sqrt([Mg2+] - [dNTP]). The dNTPs bind Mg2+ one to one, so only
// the free Mg2+ counts; with no free Mg2+ (or no Mg2+ at all) it is [Na+] itself. All
// concentrations in mM; negative ones throw std::invalid_argument.
double monovalentEquivalent(double monovalentMilliMolar, double divalentMilliMolar,
                            double dntpMilliMolar);

// PrimerTm in a buffer with Mg2+ and dNTPs: the same model with [Na+] replaced by the
// monovalent equivalent above (the correction Primer3's oligotm applies for -sc 1 -dv -n).
// With divalentMilliMolar = dntpMilliMolar = 0 it returns exactly PrimerTm.
double PrimerTmWithDivalent(std::string_view primer, int strandConcentration,
                            int cationConcentration, double divalentMilliMolar,
                            double dntpMilliMolar);

// The Tm of many primers under one set of conditions, bit for bit equal to PrimerTm.
// The nearest-neighbour sums are running sums from the 5' end, so a primer that shares
// its first k bases with the previous one reuses the previous sums over those bases and
// adds only the pairs after them, in the same order. Candidates listed side by side
// (one start position, growing lengths) share all but their last few bases.
class PrimerTmCalculator {
public:
    PrimerTmCalculator(int strandConcentration, int cationConcentration);
    // Under conditions formed by tmConditions (with Mg2+, say): bit for bit the Tm those
    // conditions give.
    explicit PrimerTmCalculator(const TmConditions& conditions);

    double operator()(std::string_view primer);

private:
    TmConditions conditions_;
    std::string previous_;
    // partial_[k]: the sums over the pairs that start before position k of previous_.
    std::vector<NearestNeighbourSums> partial_;
};

// The Tm of stretches of one string of bases whose third base from the 3' end is taken from
// a second string of the same size (the outer primer candidates, cut from a flank with their
// mismatch), bit for bit PrimerTm of each stretch's text. The nearest-neighbour step of
// every pair the stretches can hold is looked up once, and successive stretches from one
// start reuse the running sums over the pairs before the replaced base, which all of them
// share. Both strings must outlive the calculator and stay unchanged.
class StretchTmCalculator {
public:
    StretchTmCalculator(int strandConcentration, int cationConcentration, std::string_view bases,
                        std::string_view mismatch);
    StretchTmCalculator(const TmConditions& conditions, std::string_view bases,
                        std::string_view mismatch);

    // The Tm of bases[start, start + length) with its third character from the end taken
    // from mismatch; the stretch must lie within the strings.
    double operator()(std::size_t start, std::size_t length);

private:
    // One nearest-neighbour step or terminal term; a pair that is no row of the table, or
    // an end that is no base, adds +0.0 to both sums. That leaves every sum's bits as they
    // are: the sums start at +0.0 and never become -0.0 (x + y is -0.0 only when both are).
    struct Step {
        double dH = 0.0;
        double dS = 0.0;
    };
    static void add(const Step& step, NearestNeighbourSums& sums);

    TmConditions conditions_;
    std::string_view bases_;
    std::string_view mismatch_;
    std::vector<Step> plain_; // plain_[k]: bases[k] bases[k + 1]
    std::vector<Step> into_;  // into_[k]: bases[k - 1] mismatch[k]
    std::vector<Step> outOf_; // outOf_[k]: mismatch[k] bases[k + 1]
    std::vector<Step> end_;   // end_[k]: the terminal term of bases[k]
    std::size_t start_ = static_cast<std::size_t>(-1);
    std::size_t pairs_ = 0;       // how many pairs of bases from start_ sums_ holds
    NearestNeighbourSums sums_{}; // the sums over those pairs, in order
};

} // namespace zelnor
