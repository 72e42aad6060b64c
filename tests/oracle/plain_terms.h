// The terms of the plain alignments (tests/oracle): the structure model's own
// nearest-neighbour term functions (base codes, the pair rule, table lookups that refuse
// bases other than a, c, g, t, the loop between two pairs), so that the oracle checks the
// model's search (which pairs and loops it tries, what it keeps) rather than its arithmetic
// a second time. The search itself is the oracle's own, in plain_dimer.cpp and
// plain_hairpin.cpp.
#pragma once

#include "design/structure/loop_term.h"
#include "design/structure/nearest_neighbour_tables.h"
#include "design/structure/nn_terms.h"

namespace zelnor::oracle::plain {

namespace terms = structure_internal;
using nn::inf;
using nn::Step;

inline constexpr double gasConstant = terms::gasConstant;
inline constexpr double kelvinOffset = terms::kelvinOffset;
inline constexpr int none = terms::noBase; // not a, c, g, t; also a strand end

inline int code(char base) {
    return terms::baseCodeTable.code[static_cast<unsigned char>(base)];
}

inline bool pairs(int x, int y) {
    return terms::canPair(x, y);
}

inline bool isAt(int x) {
    return terms::isAt(x);
}

inline bool allowed(const Step& step) {
    return terms::allowed(step);
}

inline Step term(const Step (&table)[4][4][4][4], int p, int q, int r, int s) {
    return terms::lookup(table, p, q, r, s);
}

inline Step term(const Step (&table)[4][4][4], int p, int q, int r) {
    return terms::lookup(table, p, q, r);
}

// The terminal A.T penalty of a helix end on pair p.
inline Step atPenalty(int p) {
    return isAt(p) ? Step{nn::terminalAtDH, nn::terminalAtDS} : Step{0.0, 0.0};
}

// Outer pair (p, q) with p1, q1 next inside it; inner pair (r, u) with r1, u1 before it.
// Internal linkage, as the model's loopTerm it calls.
[[maybe_unused]] static Step loop(int p, int q, int p1, int q1, int r, int u, int r1, int u1,
                                  int gap1, int gap2) {
    return terms::loopTerm(p, q, p1, q1, r, u, r1, u1, gap1, gap2);
}

} // namespace zelnor::oracle::plain
