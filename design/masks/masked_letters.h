// Positions of a record that no primer may cover, and positions that no primer's 3' end
// may cover.
//
// A sequence copied from a SNP database or cut from a reference carries, besides its one
// SNP, uncertain letters: an N, or the IUPAC code of a neighbouring SNP. A primer over
// one of them may fail on some samples, so such a letter is a masked position: the
// design sees a placeholder base there (for the product's G/C count only) and leaves out
// every candidate primer that covers it. Soft-masked (lower-case) bases of a genome are
// repeats: a primer may lie over them, but not with the 3'-terminal bases that decide
// whether the polymerase extends it.
#pragma once

#include "design/core/workspace.h"

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

namespace zelnor {

// One masked letter: its position (1-based among the record's letters) and the letter
// as written (N, or an IUPAC code, in the case it was written in).
struct MaskedLetter {
    std::size_t position = 0;
    char base = '\0';
    bool operator==(const MaskedLetter&) const = default;
};

// One letter repeated at consecutive positions: an assembly gap of N, a stretch of one
// code. A reader keeps masked letters as runs, so that a record of endless Ns takes the
// memory of one run.
struct MaskedRun {
    std::size_t position = 0; // the first letter's, 1-based
    std::size_t length = 0;
    char base = '\0';
    bool operator==(const MaskedRun&) const = default;
};

// Masked letters in increasing position, stored as runs.
class MaskedRuns {
public:
    // Appends `count` letters `base` from `position` on, which lies after every letter
    // added so far; a letter that continues the last run lengthens it.
    void add(std::size_t position, char base, std::size_t count = 1);
    // Forgets every letter before `position`.
    void dropBefore(std::size_t position);
    // The letters from position `first` to `last` (both included), one entry each.
    std::vector<MaskedLetter> lettersBetween(std::size_t first, std::size_t last) const;
    const std::deque<MaskedRun>& runs() const { return runs_; }

private:
    std::deque<MaskedRun> runs_;
};

// N and the IUPAC codes of two or three bases (M R W S Y K B D H V), either case.
bool isUncertainLetter(char c);

// The base a masked letter stands for in the design: the first of its bases in
// alphabetical order (N: A; S: C, so that a C/G code keeps its G/C count), in the case of
// the letter.
char placeholderBase(char letter);

// Replaces, in a text of letters only (bases and codes, no skipped characters), every
// uncertain letter except the one at `keep` (the SNP, 1-based) by its placeholder base,
// and lists them in order.
std::vector<MaskedLetter> maskUncertainLetters(std::string& letters, std::size_t keep);

// The positions (1-based) of the lower-case bases of a text of letters only, except
// `keep`: the soft-masked bases of a genome or a FASTA record.
std::vector<std::size_t> lowerCasePositions(const std::string& letters, std::size_t keep);

// How many 3'-terminal bases of a primer may not lie on a soft-masked base.
inline constexpr int maskedEndBases = 5;

// Remove from the primer tables every candidate whose 3'-terminal maskedEndBases bases
// cover one of `positions` (letter positions, any order; the SNP's own is ignored), as
// AvoidKnownVariantsInInnerPrimers and AvoidKnownVariantsInOuterPrimers do for the whole
// primer: the inner primers before their Tm table, the outer primers before theirs.
void AvoidMaskedEndsInInnerPrimers(DesignWorkspace& workspace, std::size_t snpPosition,
                                   const std::vector<std::size_t>& positions);
void AvoidMaskedEndsInOuterPrimers(DesignWorkspace& workspace, const SnpFlanks& flanks,
                                   std::size_t snpPosition,
                                   const std::vector<std::size_t>& positions);

} // namespace zelnor
