// The bounded alignment table of two strands (DimerTable) and what it may leave out
// (Pruning). Internal to design/structure.
#pragma once

#include "design/structure/nn_terms.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace zelnor::structure_internal {

// What an alignment table may leave out. A structure is its partial structure up to one
// of its pairs plus the rest (its later pairs, its closing end and the initiation). With
// `rest` a lower bound of the rest at each cell (cal/mol at the temperature, indexed as
// the table indexes its cells), a lower bound of the partial g there, and `bound` the g
// (1 M sums) of a structure known to exist, a cell whose partial g, or the lower bound
// of it, reaches bound + margin - rest cannot be part of a structure that beats the
// bound, and is left empty. The table keeps lowering the bound to the best structure it
// has found, so only its anywhere() is kept whole (and its atFirstEnd() where
// lastRowRest is given). The margin of 1 cal/mol, far above
// the rounding of the sums, keeps every structure within the bound, so the result and
// its ties are those of the whole table.
struct Pruning {
    const double* rest = nullptr; // none: nothing is left out (the whole table)
    // The partial g bounds, as the rest bounds of the table read from the other strand
    // (its cell (m-1-k, n-1-i) is the pair (i, k) here, and they count the initiation);
    // none: the cells are bounded by their own g only.
    const double* otherRest = nullptr;
    double bound = inf;
    // Also kept, where given: what may beat lastRowBound (the g of a structure known to
    // exist whose last pair holds a's 3'-terminal base) with such a last pair, by the
    // rest bounds of those structures (lastRowRest, indexed as rest). The table's
    // atFirstEnd() is then kept whole too, with its bound lowered likewise.
    const double* lastRowRest = nullptr;
    double lastRowBound = inf;
};

constexpr double pruningMargin = 1.0; // cal/mol

// The margin of the alignment table's first test on its long loops (cal/mol): far above
// the rounding of the sums it compares, far below any difference of terms.
constexpr double longLoopMargin = 0.01;

// The alignment of a (5' to 3') with b read 3' to 5' (bRev): pair (i, k) is a[i]
// opposite bRev[k]. Each cell keeps the partial structure of lowest free energy at the
// temperature from a first pair up to (i, k) (1 M sums without the initiation; the salt
// term, the same per pair, is added to the result). The result is the complete structure
// of lowest dG, with its end terms and the initiation, over all last pairs. Primer3's
// ntthal computes the same alignment.
class DimerTable {
public:
    // Where structures may start: anywhere, or only on a pair that holds bRev[0] (b's
    // 3'-terminal base), which makes anywhere() the best structure holding that base.
    enum class Starts { Anywhere, FirstColumn };

    DimerTable(const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& bRev,
               const Terms& terms, bool symmetric, const Pruning& pruning, Starts starts);

    // The complete structure of lowest dG (1 M sums with initiation and end terms).
    struct Complete {
        double dH = 0.0;
        double dS = 0.0;
        int pairs = 0;
        double g = inf;
    };
    const Complete& anywhere() const { return anywhere_; }

    // True when the table of these strands with Starts::FirstColumn would keep no cell:
    // none of its first column passes the tests the fill puts it to (so none after it
    // either). The same answer as filling it, at the cost of its first column only.
    static bool keepsNothingFromFirstColumn(const std::vector<std::uint8_t>& a,
                                            const std::vector<std::uint8_t>& bRev,
                                            const Terms& terms, bool symmetric,
                                            const Pruning& pruning);
    // Of a whole table, or one given Pruning::lastRowRest: the best structure whose last
    // pair holds a's 3'-terminal base.
    const Complete& atFirstEnd() const { return atFirstEnd_; }

private:
    std::size_t index(int i, int k) const {
        return static_cast<std::size_t>(i) * static_cast<std::size_t>(m_) +
               static_cast<std::size_t>(k);
    }

    // Free energy at the temperature, cal/mol, from 1 M sums.
    double freeEnergy(double dH, double dS) const { return dH - kelvin_ * dS; }

    // The place in columns_ of row i's first pairable column at k or after (a row of a
    // base that pairs with nothing has none).
    int below(int i, int k) const {
        const std::size_t partner = static_cast<std::size_t>(partnerOf(a_[i]));
        return below_[partner * static_cast<std::size_t>(m_ + 1) + static_cast<std::size_t>(k)];
    }

    void fill();
    // The first test of row i over its pairable columns [firstSlot, endSlot) of
    // columns_: writes the cells that pass it and their limits to openColumns_ and
    // openCaps_ and returns their count. By which bounds the pruning has.
    template <bool Rest, bool LastRow, bool Other> int openCells(int i, int firstSlot, int endSlot);

    const std::vector<std::uint8_t>& a_;
    const std::vector<std::uint8_t>& b_;
    int n_;
    int m_;
    const Pruning& pruning_;
    Starts starts_;
    double bound_;        // the pruning bound, lowered as structures are found
    double lastRowBound_; // the same for structures ending on a's 3' base
    double kelvin_;
    const EndTable& endTable_;
    const LoopBounds& bounds_;
    // A cell as Partial keeps it but for its g, which g_ holds apart (the loop search
    // reads the g of far more cells than it takes); without initial values, as only g_
    // is read before the cell is written.
    struct Cell {
        double dH;
        double dS;
        int pairs;
    };
    Complete anywhere_;
    Complete atFirstEnd_;
    double initiationG_;
    std::unique_ptr<std::byte[]> memory_; // holds the arrays below
    Cell* cells_;
    // The g of each cell, inf where it holds no structure, as rows: a row that keeps a
    // structure has its own (in g_), one without any shares noRow_. Cells are read only
    // in rows already finished, so a row's g is written when the row is done.
    double* g_;
    const double** gRows_;
    int* columns_;
    int* below_;
    // Written row by row and read only in rows already written.
    double* prefixMin_; // [i][k]: the lowest g of row i at k or before
    double* cornerMin_; // [i][k]: the lowest g of rows up to i, columns up to k
    // Row i of each: its own, or shared (noRow_, or the row above) where it has no structure.
    const double** prefixRows_;
    const double** cornerRows_;
    double* noRow_; // m inf
    // The cells of the row being filled that pass its first test, and their limits;
    // then, in the same places, the cells it keeps and their g.
    int* openColumns_;
    double* openCaps_;
    // [k]: b's part of the place of the start terms of a pair (i, k) in endTable_,
    // endIndex(b[k], 0, b[k - 1], 0) (noBase before b's first base).
    int* startCodes_;
};

} // namespace zelnor::structure_internal
