// The popcount occurrence counts and interval extensions against the library's own
// bwt_occ4 and bwt_extend, on the BWT of a small random genome of three contigs (188
// blocks of 128 bases, the $ somewhere inside one of them).
#include "formats/bwa_index_files.h"
#include "formats/bwt_occurrences.h"
#include "tests/common/files.h"
#include "tests/common/random_inputs.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <unistd.h>
#include <vector>

namespace zelnor::formats {
namespace {

namespace fs = std::filesystem;

struct BwtDeleter {
    void operator()(bwt_t* bwt) const { bwt_destroy(bwt); }
};
using Bwt = std::unique_ptr<bwt_t, BwtDeleter>;

// Builds one index on disk and loads its BWT once for all tests, which only read it. Each test
// gives the same input to the project's function and to the library's and demands equal results.
class BwtOccurrencesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new fs::path(fs::temp_directory_path() /
                            ("zelnor-bwt-occurrences-" + std::to_string(::getpid())));
        fs::remove_all(*dir_);
        fs::create_directories(*dir_);
        const fs::path fasta = *dir_ / "random.fa";
        std::string text;
        // Together 12011 bases. BWA indexes both strands, so the BWT has 24022 letters, which fill
        // 187 blocks of 128 and part of a 188th.
        const std::size_t lengths[] = {5000, 7000, 11};
        for (std::size_t k = 0; k < 3; ++k) {
            text += ">contig" + std::to_string(k) + "\n" +
                    test::randomBases(lengths[k], static_cast<unsigned>(40 + k)) + "\n";
        }
        testing::writeFile(fasta, text);
        buildBwaIndex(fasta.string(), [](const std::string&) {});
        // The fixture owns the loaded BWT. bwt_destroy() frees it, since it comes from the C
        // library.
        bwt_ = bwt_restore_bwt((fasta.string() + ".bwt").c_str());
    }
    static void TearDownTestSuite() {
        bwt_destroy(bwt_);
        fs::remove_all(*dir_);
        delete dir_;
    }
    static fs::path* dir_;
    static bwt_t* bwt_;
};

fs::path* BwtOccurrencesTest::dir_ = nullptr;
bwt_t* BwtOccurrencesTest::bwt_ = nullptr;

// Compares the four children of one extension: both start rows and the size, but not the info
// field. A failed ASSERT leaves this function alone, so the calling test goes on with its next
// interval.
void expectSameIntervals(const bwtintv_t (&mine)[4], const bwtintv_t (&library)[4],
                         const bwtintv_t& from, bool backward) {
    for (int c = 0; c < 4; ++c) {
        for (int i = 0; i < 3; ++i) {
            ASSERT_EQ(mine[c].x[i], library[c].x[i])
                << "base " << c << " x[" << i << "] of (" << from.x[0] << ", " << from.x[1] << ", "
                << from.x[2] << ") " << (backward ? "backward" : "forward");
        }
    }
}

TEST_F(BwtOccurrencesTest, CountsAtEveryPositionAreTheLibrarys) {
    // More than 100 blocks are needed for the counts to cross many block borders, and the $ must
    // not lie in the very first row, or one side of it would go untested.
    ASSERT_GT(bwt_->seq_len, 128u * 100);
    ASSERT_GT(bwt_->primary, 0u);
    // From "none" (-1) over both sides of the $ to the last position.
    for (bwtint_t k = static_cast<bwtint_t>(-1); k != bwt_->seq_len + 1; ++k) {
        bwtint_t mine[4];
        bwtint_t library[4];
        // At the first k, -1 as an unsigned number, nothing is counted yet. Adding one wraps it to
        // 0, which is why the loop ends on an unequal test: a less-than would be false at once.
        // The last k is seq_len, because the $ has a row of its own.
        occurrences4(bwt_, k, mine);
        bwt_occ4(bwt_, k, library);
        for (int c = 0; c < 4; ++c) {
            ASSERT_EQ(mine[c], library[c]) << "k " << k << " base " << c;
        }
    }
}

TEST_F(BwtOccurrencesTest, ExtensionsAreTheLibrarys) {
    // Every string up to 6 bases grown both ways from the empty string (whose interval
    // holds the $), then arbitrary intervals: one block, several, over the $.
    std::vector<bwtintv_t> alive{{{0, 0, bwt_->seq_len + 1}, 0}};
    // Parents of 0 to 5 bases are extended, at most 1 + 4 + 16 + 64 + 256 + 1024 = 1365 of them.
    for (int depth = 0; depth < 6; ++depth) {
        std::vector<bwtintv_t> next;
        for (const bwtintv_t& from : alive) {
            for (const bool backward : {true, false}) {
                bwtintv_t mine[4];
                bwtintv_t library[4];
                extendInterval(bwt_, from, mine, backward);
                bwt_extend(bwt_, &from, library, backward ? 1 : 0);
                expectSameIntervals(mine, library, from, backward);
                for (const bwtintv_t& child : mine) {
                    // Both directions are compared, but the next round grows from the backward
                    // children alone. Prepending already reaches each string once, and keeping the
                    // forward children would bring the same strings again. Empty intervals have
                    // nothing left to extend.
                    if (backward && child.x[2] > 0) {
                        next.push_back(child);
                    }
                }
            }
        }
        alive = std::move(next);
    }
    test::Random random(7);
    const auto length = static_cast<int>(bwt_->seq_len);
    for (int k = 0; k < 20000; ++k) {
        const int start = test::uniformInt(random, 1, length);
        // The size is bounded so that the last row, start + size - 1, stays within the BWT: from
        // row 24000 of 24022 at most 23 rows. Odd rounds stay within 300 rows, a few blocks at
        // most, while even rounds may span nearly everything. Size 0 is drawn too.
        const int size =
            test::uniformInt(random, 0, std::min(length - start + 1, k % 2 ? 300 : length));
        const bwtintv_t from{{static_cast<bwtint_t>(start),
                              static_cast<bwtint_t>(test::uniformInt(random, 1, length)),
                              static_cast<bwtint_t>(size)},
                             0};
        for (const bool backward : {true, false}) {
            bwtintv_t mine[4];
            bwtintv_t library[4];
            // The start that was bounded together with the size must be on the side that is read.
            // For appending it therefore moves to x[1], otherwise the unrelated second start could
            // run past the end.
            bwtintv_t swapped = from;
            std::swap(swapped.x[0], swapped.x[1]); // the side read is x[1] when appending
            const bwtintv_t& used = backward ? from : swapped;
            extendInterval(bwt_, used, mine, backward);
            bwt_extend(bwt_, &used, library, backward ? 1 : 0);
            expectSameIntervals(mine, library, used, backward);
        }
    }
}

TEST_F(BwtOccurrencesTest, AStringOfOneRowHasTheLibrarysOneChild) {
    // Every row, both ways, the $'s row included: the one non-empty child of bwt_extend,
    // or none.
    test::Random random(11);
    for (bwtint_t row = 0; row <= bwt_->seq_len; ++row) {
        // The start on the other strand is arbitrary. It is not used to look up a row, but the
        // child's value is computed from it and must agree.
        const auto other =
            static_cast<bwtint_t>(test::uniformInt(random, 1, static_cast<int>(bwt_->seq_len)));
        for (const bool backward : {true, false}) {
            bwtintv_t from{{row, other, 1}, 0};
            if (!backward) {
                std::swap(from.x[0], from.x[1]);
            }
            bwtintv_t library[4];
            bwt_extend(bwt_, &from, library, backward ? 1 : 0);
            // One row has one letter before it, so at most one of the four children is non-empty.
            // The row whose letter is the $ has none, and -1 stands for that.
            int expected = -1;
            for (int c = 0; c < 4; ++c) {
                if (library[c].x[2] > 0) {
                    ASSERT_EQ(expected, -1) << "row " << row << ": two children";
                    expected = c;
                }
            }
            bwtintv_t mine{};
            const int base = extendOneRow(bwt_, from, mine, backward);
            ASSERT_EQ(base, expected) << "row " << row << (backward ? " backward" : " forward");
            // Without a child there is no interval to compare, and the test asks nothing of mine
            // in that case.
            if (base >= 0) {
                for (int i = 0; i < 3; ++i) {
                    ASSERT_EQ(mine.x[i], library[base].x[i]) << "row " << row << " x[" << i << "]";
                }
            }
        }
    }
}

} // namespace
} // namespace zelnor::formats
