/*
 * Turns the 1 M nearest-neighbour tables into what the alignments need at one temperature: encoded
 * bases, bounds on loop costs, helix-end terms and precombined rest-bound terms, plus the step
 * from finished sums to dG and Tm. The tables flow through freeEnergies and endTable into
 * restTerms, so these three must be given the same kelvin or the combined terms mix temperatures.
 * Disallowed combinations are carried as infinity throughout, which lets a minimum or a sum
 * discard them without a separate test. The functions keep no state between calls.
 */
#include "design/structure/nn_terms.h"

#include "design/structure/salt_correction.h"
#include "design/thermo/primer_tm.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace zelnor::structure_internal {

// A character other than the eight base letters becomes noBase rather than an error. The cast to
// unsigned char keeps a negative char from indexing before the table.
std::vector<std::uint8_t> encode(std::string_view sequence, bool reversed) {
    std::vector<std::uint8_t> codes(sequence.size());
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        const char base = reversed ? sequence[sequence.size() - 1 - i] : sequence[i];
        codes[i] = baseCodeTable.code[static_cast<unsigned char>(base)];
    }
    return codes;
}

// A sequence of exactly maxStructureLength bases still passes.
void checkLength(std::string_view sequence) {
    if (sequence.size() > maxStructureLength) {
        throw std::length_error("sequence of " + std::to_string(sequence.size()) +
                                " bases is longer than the " + std::to_string(maxStructureLength) +
                                " bases a structure check accepts");
    }
}

LoopBounds loopBounds(double kelvin) {
    // The allowed test has to come first: with both terms infinite, dH - T dS would be inf - inf,
    // a NaN, and the minima below would then depend on argument order.
    auto freeEnergy = [kelvin](const Step& step) {
        return allowed(step) ? step.dH - kelvin * step.dS : inf;
    };
    double stackMin = inf;
    double mismatchMin = inf;
    double loopMismatchMin = inf;
    // The counter is read as four base-4 digits, so i = 27 gives a 0, b 1, c 2, d 3.
    for (int i = 0; i < 256; ++i) {
        const int a = i / 64, b = (i / 16) % 4, c = (i / 4) % 4, d = i % 4;
        stackMin = std::min(stackMin, freeEnergy(nn::stack[a][b][c][d]));
        mismatchMin = std::min(mismatchMin, freeEnergy(nn::mismatchStack[a][b][c][d]));
        loopMismatchMin =
            std::min(loopMismatchMin, freeEnergy(nn::internalLoopMismatch[a][b][c][d]));
    }
    // At 310.15 K the A.T penalty is 2200 - 310.15 * 6.9, about +60 cal/mol, so the least is 0 (a
    // c.g end). Above about 319 K it turns negative, and a bound that ignored it would be too
    // high.
    const double penaltyMin = std::min(0.0, freeEnergy({nn::terminalAtDH, nn::terminalAtDS}));
    LoopBounds bounds;
    bounds.exact[0] = inf;
    for (int length = 1; length <= nn::maxLoopLength; ++length) {
        const nn::LoopEntropies& loop = nn::loopEntropies[length];
        // A bulge of one base keeps the stack of the pairs around it; a longer one breaks the
        // stack and can instead carry an A.T penalty at both ends.
        double best = length == 1 ? stackMin + freeEnergy({0.0, loop.bulge})
                                  : freeEnergy({0.0, loop.bulge}) + 2.0 * penaltyMin;
        // Two unpaired bases can also be a 1 x 1 loop, which is priced by two mismatch stacks and
        // no length term.
        if (length == 2) {
            best = std::min(best, 2.0 * mismatchMin);
        }
        if (length >= 3) {
            best = std::min(best, freeEnergy({0.0, loop.internal}) + 2.0 * loopMismatchMin);
        }
        bounds.exact[length] = best;
    }
    // The extra slot past the longest loop holds infinity, so the downward passes have a start
    // value and a length of 31 bounds as impossible.
    bounds.bulgeAtLeast[nn::maxLoopLength + 1] = inf;
    bounds.internalAtLeast[nn::maxLoopLength + 1] = inf;
    // Running minimum from long to short. Lengths 0 to 2 add nothing of their own and so repeat
    // the value for 3. Only one end's term is included here, unlike in exact, because the cell
    // adds the other.
    for (int length = nn::maxLoopLength; length >= 0; --length) {
        const nn::LoopEntropies& loop = nn::loopEntropies[length];
        const bool counted = length >= 3;
        bounds.bulgeAtLeast[length] =
            std::min(bounds.bulgeAtLeast[length + 1],
                     counted ? freeEnergy({0.0, loop.bulge}) + penaltyMin : inf);
        bounds.internalAtLeast[length] =
            std::min(bounds.internalAtLeast[length + 1],
                     counted ? freeEnergy({0.0, loop.internal}) + loopMismatchMin : inf);
    }
    bounds.exact[nn::maxLoopLength + 1] = inf;
    bounds.anyStep = stackMin;
    bounds.exactAtLeast[nn::maxLoopLength + 1] = inf;
    for (int length = nn::maxLoopLength; length >= 0; --length) {
        bounds.exactAtLeast[length] =
            std::min(bounds.exact[length], bounds.exactAtLeast[length + 1]);
    }
    for (int length = 1; length <= nn::maxLoopLength; ++length) {
        bounds.anyStep = std::min(bounds.anyStep, bounds.exact[length]);
    }
    double neighbourMin = 0.0; // none
    for (int i = 0; i < 64; ++i) {
        const int a = i / 16, b = (i / 4) % 4, c = i % 4;
        neighbourMin = std::min(neighbourMin, freeEnergy(nn::dangle3[a][b][c]));
        neighbourMin = std::min(neighbourMin, freeEnergy(nn::dangle5[a][b][c]));
    }
    for (int i = 0; i < 256; ++i) {
        const int a = i / 64, b = (i / 16) % 4, c = (i / 4) % 4, d = i % 4;
        neighbourMin = std::min(neighbourMin, freeEnergy(nn::terminalMismatch[a][b][c][d]));
    }
    bounds.stemEndLeast = penaltyMin + neighbourMin;
    return bounds;
}

namespace {

// Terms at the end of a helix whose end pair is (p, q), p on the strand whose 3' side
// is open (over: the base 3' of p, under: the base 5' of q, noBase where the strand
// ends). Always the A.T penalty of an A.T end pair; besides it the terminal mismatch or
// the dangling ends of unpaired neighbours, when that term is stabilising on its own at
// the temperature (dG < 0) and raises the melting temperature of the lone end. Bases
// next to the end that could pair add nothing (the helix would rather grow).
Step endTerm(int p, int q, int over, int under, double kelvin, double offsetH, double offsetS) {
    const Step penalty = isAt(p) ? Step{nn::terminalAtDH, nn::terminalAtDS} : Step{0.0, 0.0};
    // canPair is false when either side is noBase, so a strand end goes on to the dangling-end
    // choices.
    if (canPair(over, under)) {
        return penalty;
    }
    Step best = penalty;
    double bestKelvin = compareKelvin(penalty.dH, penalty.dS, offsetH, offsetS);
    // A candidate replaces the current best only if its melting temperature is strictly higher, so
    // on a tie the earlier one stays and the bare penalty wins over an equal extra. The free
    // energy tested includes the penalty: next to an A.T end at 310.15 K the extra must outweigh
    // about 60 cal/mol.
    auto offer = [&](const Step& extra) {
        if (!allowed(extra)) {
            return;
        }
        const Step with{penalty.dH + extra.dH, penalty.dS + extra.dS};
        if (!(with.dH - kelvin * with.dS < 0.0)) {
            return;
        }
        const double withKelvin = compareKelvin(with.dH, with.dS, offsetH, offsetS);
        if (withKelvin > bestKelvin) {
            best = with;
            bestKelvin = withKelvin;
        }
    };
    const Step three = over < noBase ? lookup(nn::dangle3, p, q, over) : Step{inf, inf};
    const Step five = under < noBase ? lookup(nn::dangle5, p, q, under) : Step{inf, inf};
    if (over < noBase && under < noBase) {
        // The arguments follow the table's key: p and over run along the top strand, q lies
        // opposite p and under opposite over. With both neighbours present the two dangles are
        // offered only as a sum, never singly.
        offer(lookup(nn::terminalMismatch, p, over, q, under));
        if (allowed(three) && allowed(five)) {
            offer({three.dH + five.dH, three.dS + five.dS});
        }
    } else if (over < noBase) {
        offer(three);
    } else if (under < noBase) {
        offer(five);
    }
    return best;
}

} // namespace

FreeEnergies freeEnergies(double kelvin) {
    FreeEnergies terms;
    auto g = [kelvin](const Step& step) {
        return allowed(step) ? step.dH - kelvin * step.dS : inf;
    };
    // The loops include noBase, for which lookup yields infinity, so readers can index with any
    // base code.
    for (int p = 0; p <= noBase; ++p) {
        for (int q = 0; q <= noBase; ++q) {
            for (int r = 0; r <= noBase; ++r) {
                for (int t = 0; t <= noBase; ++t) {
                    terms.stack[p][q][r][t] = g(lookup(nn::stack, p, q, r, t));
                    terms.mismatch[p][q][r][t] = g(lookup(nn::mismatchStack, p, q, r, t));
                    terms.internalMismatch[p][q][r][t] =
                        g(lookup(nn::internalLoopMismatch, p, q, r, t));
                }
            }
        }
    }
    terms.bulgeOne = g({0.0, nn::loopEntropies[1].bulge});
    terms.bulgeTwo = g({0.0, nn::loopEntropies[2].bulge});
    const double penalty = g({nn::terminalAtDH, nn::terminalAtDS});
    for (int base = 0; base <= noBase; ++base) {
        terms.atPenalty[base] = isAt(base) ? penalty : 0.0;
    }
    terms.internalBase = inf;
    terms.bulgeBase = inf;
    for (int length = 3; length <= nn::maxLoopLength; ++length) {
        // Makes a straight line that never exceeds the real cost. If lengths 3 and 4 cost 3000 and
        // 3050, the remainders are 2700 and 2650; keeping 2650 gives 2950 and 3050 back.
        terms.internalBase =
            std::min(terms.internalBase,
                     g({0.0, nn::loopEntropies[length].internal}) - restLengthStep * length);
        terms.bulgeBase = std::min(terms.bulgeBase, g({0.0, nn::loopEntropies[length].bulge}) -
                                                        restLengthStep * length);
    }
    return terms;
}

// The concentration must be above zero for the logarithm to be finite. At 50 nM the strand term is
// 1.9872 * ln(1.25e-8), about -36.2.
SaltTerms saltTerms(const StructureConditions& conditions) {
    SaltTerms terms;
    terms.perStep = saltEntropyPerStep(conditions);
    // Two different strands, each at C: R ln(C / 4).
    terms.strandTerm = gasConstant * std::log(conditions.dnaNanoMolar * 1e-9 / 4.0);
    terms.kelvin = conditions.temperatureC + kelvinOffset;
    return terms;
}

// Adds no initiation, so dH and dS must already hold it where it applies. The strand term enters
// Tm but not dG. With dH -60000, dS -170, 10 pairs, -0.5 per step and strand term -36.16, totalS
// is -174.5, giving -5.88 kcal/mol at 310.15 K and a Tm near 11.7 C. The max keeps zero pairs from
// subtracting a step.
Structure finish(double dH, double dS, int pairs, double strandTerm, const SaltTerms& salt) {
    Structure result;
    const double totalS = dS + salt.perStep * std::max(pairs - 1, 0);
    result.found = true;
    result.dg = (dH - salt.kelvin * totalS) / 1000.0;
    result.tm = dH / (totalS + strandTerm) - kelvinOffset;
    return result;
}

// Initiation and offsetS only rank the candidates; the stored steps exclude them. Entries whose
// end pair contains noBase stay infinite.
EndTable endTable(double kelvin, double offsetS) {
    EndTable table;
    table.fill(Step{inf, inf});
    for (int p = 0; p < noBase; ++p) {
        for (int q = 0; q < noBase; ++q) {
            for (int over = 0; over <= noBase; ++over) {
                for (int under = 0; under <= noBase; ++under) {
                    table[endIndex(p, q, over, under)] =
                        endTerm(p, q, over, under, kelvin, nn::initiationDH, offsetS);
                }
            }
        }
    }
    return table;
}

RestTerms restTerms(const EndTable& ends, const FreeEnergies& free, double kelvin) {
    RestTerms terms;
    const double initiationG = nn::initiationDH - kelvin * nn::initiationDS;
    for (int p = 0; p <= noBase; ++p) {
        const int q = partnerOf(p);
        for (int x = 0; x <= noBase; ++x) {
            for (int base = 0; base <= noBase; ++base) {
                if (p == noBase) {
                    terms.close[p][x][base] = terms.open[p][x][base] = terms.internal[p][x][base] =
                        terms.near[p][x][base] = inf;
                    for (int p2 = 0; p2 <= noBase; ++p2) {
                        terms.mismatch[p][x][p2][base] = inf;
                    }
                    continue;
                }
                // x is p1 (the base after p) for close, internal and mismatch, p0 (the base
                // before it) for open and near.
                const Step& close = ends[endIndex(p, q, x, base)];
                // Initiation is added on the closing side only, so a helix with both ends counted
                // pays it once.
                terms.close[p][x][base] = close.dH - kelvin * close.dS + initiationG;
                terms.internal[p][x][base] =
                    free.internalMismatch[p][x][q][base] + free.internalBase + 2.0 * restLengthStep;
                // The opening end is read from the other strand, so the pair becomes (q, p) and
                // the neighbours change places: base is now the 3' one and x the 5' one.
                const Step& open = ends[endIndex(q, p, base, x)];
                terms.open[p][x][base] = open.dH - kelvin * open.dS;
                terms.near[p][x][base] = free.internalMismatch[q][base][p][x];
                for (int p2 = 0; p2 <= noBase; ++p2) {
                    // Both stacks share the mismatch x.base: the first is read from p, the second
                    // from the inner pair along the other strand. An unknown p2 makes the second
                    // infinite.
                    terms.mismatch[p][x][p2][base] =
                        free.mismatch[p][x][q][base] + free.mismatch[partnerOf(p2)][base][p2][x];
                }
            }
        }
    }
    return terms;
}

} // namespace zelnor::structure_internal
