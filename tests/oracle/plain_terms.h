// The terms of the plain alignments (tests/oracle), written out on their own from the
// parameter tables: codes of the bases, the pair rule, table lookups that refuse bases
// other than a, c, g, t, and the loop between two pairs.
#pragma once

#include "design/structure/nearest_neighbour_tables.h"

#include <cmath>
#include <cstdlib>

namespace zelnor::oracle::plain {

using nn::inf;
using nn::Step;

inline constexpr double gasConstant = 1.9872; // cal/(K mol)
inline constexpr double kelvinOffset = 273.15;
inline constexpr int none = 4; // not a, c, g, t; also a strand end

inline int code(char base) {
    switch (base) {
    case 'a': case 'A': return 0;
    case 'c': case 'C': return 1;
    case 'g': case 'G': return 2;
    case 't': case 'T': return 3;
    default: return none;
    }
}

inline bool pairs(int x, int y) {
    return x < none && y < none && x + y == 3;
}

inline bool isAt(int x) {
    return x == 0 || x == 3;
}

inline bool allowed(const Step& step) {
    return step.dH != inf && step.dS != inf;
}

inline Step term(const Step (&table)[4][4][4][4], int p, int q, int r, int s) {
    if (p >= none || q >= none || r >= none || s >= none) {
        return {inf, inf};
    }
    return table[p][q][r][s];
}

inline Step term(const Step (&table)[4][4][4], int p, int q, int r) {
    if (p >= none || q >= none || r >= none) {
        return {inf, inf};
    }
    return table[p][q][r];
}

inline Step atPenalty(int p) {
    return isAt(p) ? Step{nn::terminalAtDH, nn::terminalAtDS} : Step{0.0, 0.0};
}

// Outer pair (p, q) with p1, q1 next inside it; inner pair (r, u) with r1, u1 before it.
inline Step loop(int p, int q, int p1, int q1, int r, int u, int r1, int u1, int gap1, int gap2) {
    const int length = gap1 + gap2;
    if (length > nn::maxLoopLength) {
        return {inf, inf};
    }
    if (gap1 == 0 || gap2 == 0) {
        if (length == 1) {
            const Step stack = term(nn::stack, p, r, q, u);
            return {stack.dH, stack.dS + nn::loopEntropies[1].bulge};
        }
        const Step outer = atPenalty(p);
        const Step inner = atPenalty(r);
        return {outer.dH + inner.dH, outer.dS + inner.dS + nn::loopEntropies[length].bulge};
    }
    if (gap1 == 1 && gap2 == 1) {
        const Step left = term(nn::mismatchStack, p, p1, q, q1);
        const Step right = term(nn::mismatchStack, u, u1, r, r1);
        return {left.dH + right.dH, left.dS + right.dS};
    }
    const Step left = term(nn::internalLoopMismatch, p, p1, q, q1);
    const Step right = term(nn::internalLoopMismatch, u, u1, r, r1);
    return {left.dH + right.dH, left.dS + right.dS + nn::loopEntropies[length].internal +
                                    nn::asymmetryDS * std::abs(gap1 - gap2)};
}

} // namespace zelnor::oracle::plain
