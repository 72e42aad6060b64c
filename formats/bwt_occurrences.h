// Occurrence counts and interval extension over the BWT of BWA's index, counted with the
// popcount instruction: the same numbers as the library's bwt_occ4 and bwt_extend, which
// count through a 256-entry table a byte at a time (four lookups for every 16 bases).
//
// BWA's layout: for every 128 bases of the BWT (the $ taken out), a block of 16 32-bit
// words, 64 bytes: the counts of a c g t before the block (four 64-bit words), then the 128
// bases, 2 bits each (a 0, c 1, g 2, t 3), 16 to a word with the first base in the high bits.
#pragma once

#include <cstdint>
#include <cstring>

extern "C" {
#include <bwa/bwt.h>
}

namespace zelnor::formats {

// The counts of a c g t among BWT positions 0 to k (k == -1: none), as bwt_occ4. Inlined
// into its callers, so that a caller compiled for the popcount instruction uses it.
[[gnu::always_inline]] inline void occurrences4(const bwt_t* bwt, bwtint_t k, bwtint_t cnt[4]) {
    if (k == static_cast<bwtint_t>(-1)) {
        cnt[0] = cnt[1] = cnt[2] = cnt[3] = 0;
        return;
    }
    k -= k >= bwt->primary ? 1 : 0; // the $ is not held
    const std::uint32_t* block = bwt->bwt + ((k >> 7) << 4);
    std::memcpy(cnt, block, 4 * sizeof(bwtint_t));
    const std::uint32_t* bases = block + 8;
    const auto counted = static_cast<unsigned>(k & 127) + 1; // bases of the block, 1 to 128
    const unsigned words = (counted + 31) >> 5;              // 32 bases to a 64-bit word
    constexpr std::uint64_t lowBits = 0x5555555555555555ULL;
    std::uint64_t high = 0; // g or t
    std::uint64_t low = 0;  // c or t
    std::uint64_t both = 0; // t
    const auto add = [&](std::uint64_t word) {
        const std::uint64_t h = (word >> 1) & lowBits;
        const std::uint64_t l = word & lowBits;
        high += static_cast<std::uint64_t>(__builtin_popcountll(h));
        low += static_cast<std::uint64_t>(__builtin_popcountll(l));
        both += static_cast<std::uint64_t>(__builtin_popcountll(h & l));
    };
    for (unsigned w = 0; w + 1 < words; ++w) {
        add(static_cast<std::uint64_t>(bases[2 * w]) << 32 | bases[2 * w + 1]);
    }
    // The last word up to position k: its first (counted - 32 (words - 1)) bases, 1 to 32.
    const unsigned last = counted - 32 * (words - 1);
    const std::uint64_t keep = ~0ULL << (64 - 2 * last);
    add((static_cast<std::uint64_t>(bases[2 * words - 2]) << 32 | bases[2 * words - 1]) & keep);
    cnt[3] += both;
    cnt[2] += high - both;
    cnt[1] += low - both;
    cnt[0] += counted - (high + low - both);
}

// The count of base c (0 to 3) among BWT positions 0 to k (k == -1: none), as bwt_occ: one
// base's count, for the steps that need no other (a one-row interval's child, a walk back
// along the text).
[[gnu::always_inline]] inline bwtint_t occurrence(const bwt_t* bwt, bwtint_t k, int c) {
    if (k == static_cast<bwtint_t>(-1)) {
        return 0;
    }
    k -= k >= bwt->primary ? 1 : 0; // the $ is not held
    const std::uint32_t* block = bwt->bwt + ((k >> 7) << 4);
    bwtint_t count = 0;
    std::memcpy(&count, block + 2 * c, sizeof(bwtint_t));
    const std::uint32_t* bases = block + 8;
    const auto counted = static_cast<unsigned>(k & 127) + 1; // bases of the block, 1 to 128
    const unsigned words = (counted + 31) >> 5;              // 32 bases to a 64-bit word
    constexpr std::uint64_t lowBits = 0x5555555555555555ULL;
    const std::uint64_t pattern = lowBits * static_cast<std::uint64_t>(c);
    std::uint64_t same = 0;
    for (unsigned w = 0; w < words; ++w) {
        const std::uint64_t word =
            static_cast<std::uint64_t>(bases[2 * w]) << 32 | bases[2 * w + 1];
        const std::uint64_t differ = word ^ pattern; // 00 where the base is c
        std::uint64_t match = ~(differ | differ >> 1) & lowBits;
        if (w + 1 == words) {
            const unsigned last = counted - 32 * (words - 1);
            match &= ~0ULL << (64 - 2 * last);
        }
        same += static_cast<std::uint64_t>(__builtin_popcountll(match));
    }
    return count + same;
}

// The bidirectional interval ik extended by each base, as bwt_extend: backward prepends
// the base (ok[c]), else it is appended through the reverse complement (ok[3 - c]).
[[gnu::always_inline]] inline void extendInterval(const bwt_t* bwt, const bwtintv_t& ik,
                                                  bwtintv_t ok[4], bool backward) {
    const int grown = backward ? 0 : 1; // the side the occurrence counts give
    const int other = 1 - grown;
    bwtint_t tk[4];
    bwtint_t tl[4];
    occurrences4(bwt, ik.x[grown] - 1, tk);
    occurrences4(bwt, ik.x[grown] - 1 + ik.x[2], tl);
    for (int c = 0; c < 4; ++c) {
        ok[c].x[grown] = bwt->L2[c] + 1 + tk[c];
        ok[c].x[2] = tl[c] - tk[c];
        ok[c].info = 0;
    }
    const bool holdsPrimary =
        ik.x[grown] <= bwt->primary && ik.x[grown] + ik.x[2] - 1 >= bwt->primary;
    ok[3].x[other] = ik.x[other] + (holdsPrimary ? 1 : 0);
    ok[2].x[other] = ok[3].x[other] + ok[3].x[2];
    ok[1].x[other] = ok[2].x[other] + ok[2].x[2];
    ok[0].x[other] = ok[1].x[other] + ok[1].x[2];
}

// The one string an interval of one row (ik.x[2] == 1) grows into: the BWT's base at that
// row is the only one with a child, so one base and its count are read in place of the
// four counts at both ends. Returns the base the string is extended by, as bwt_extend
// numbers its children (prepended base c, or the complement of the appended one), and
// sets child as bwt_extend sets ok[base]; -1 when the row is that of the $ (no child).
[[gnu::always_inline]] inline int extendOneRow(const bwt_t* bwt, const bwtintv_t& ik,
                                               bwtintv_t& child, bool backward) {
    const int grown = backward ? 0 : 1;
    const bwtint_t row = ik.x[grown];
    if (row == bwt->primary) {
        return -1;
    }
    const bwtint_t at = row - (row > bwt->primary ? 1 : 0); // the $ is not held
    const auto base = static_cast<int>(bwt_B0(bwt, at));
    // The count of base at rows 0 to row - 1, as occurrences4 gives it.
    const bwtint_t before = row != 0 ? occurrence(bwt, row - 1, base) : 0;
    child.x[grown] = bwt->L2[base] + 1 + before;
    child.x[2] = 1;
    child.x[1 - grown] = ik.x[1 - grown];
    child.info = 0;
    return base;
}

} // namespace zelnor::formats
