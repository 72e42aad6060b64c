// The loop term of the alignments (the dimer table and the hairpin fold). Internal to
// design/structure; with internal linkage, so each of the two keeps its own copy, which
// the compiler inlines or calls as suits that loop.
#pragma once

#include "design/structure/nn_terms.h"

#include <cstdlib>

namespace zelnor::structure_internal {

// The loop between two pairs of one helix: outer pair (p, q) followed on the strands by
// p1 and q1, inner pair (r, u) preceded by r1 and u1; gap1 unpaired bases on the p
// strand, gap2 on the q strand. Keys follow 5'-p p1-3'/3'-q q1-5'.
[[maybe_unused]] static Step loopTerm(int p, int q, int p1, int q1, int r, int u, int r1, int u1,
                                      int gap1, int gap2) {
    const int length = gap1 + gap2;
    if (length > nn::maxLoopLength) {
        return {inf, inf};
    }
    if (gap1 == 0 || gap2 == 0) {
        // Bulge. One base: the stack of the two pairs continues across it.
        if (length == 1) {
            const Step stack = lookup(nn::stack, p, r, q, u);
            return {stack.dH, stack.dS + nn::loopEntropies[1].bulge};
        }
        double dH = 0.0;
        double dS = nn::loopEntropies[length].bulge;
        if (isAt(p)) {
            dH += nn::terminalAtDH;
            dS += nn::terminalAtDS;
        }
        if (isAt(r)) {
            dH += nn::terminalAtDH;
            dS += nn::terminalAtDS;
        }
        return {dH, dS};
    }
    if (gap1 == 1 && gap2 == 1) {
        // Single mismatch: the two mismatch stacks around it.
        const Step left = lookup(nn::mismatchStack, p, p1, q, q1);
        const Step right = lookup(nn::mismatchStack, u, u1, r, r1);
        return {left.dH + right.dH, left.dS + right.dS};
    }
    // Internal loop: initiation by length, asymmetry, and the terminal mismatch at each
    // closing pair.
    const Step left = lookup(nn::internalLoopMismatch, p, p1, q, q1);
    const Step right = lookup(nn::internalLoopMismatch, u, u1, r, r1);
    return {left.dH + right.dH, left.dS + right.dS + nn::loopEntropies[length].internal +
                                    nn::asymmetryDS * std::abs(gap1 - gap2)};
}

} // namespace zelnor::structure_internal
