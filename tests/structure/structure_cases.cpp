/*
 * Makes the strands on which the structure functions are compared: pairs for dimers, single
 * strands for hairpins, and primers with template sites. Each list mixes random strands with the
 * primers that designedPrimerSets returns, raised to upper case. Every list has its own seeded
 * generator, so changing one leaves the others as they are. Within a list the draws follow one
 * another, so an added or removed draw changes all the random cases after it.
 */
#include "tests/structure/structure_cases.h"

#include "tests/structure/primer3_oracle.h"

#include <algorithm>
#include <set>

namespace zelnor::test {

// Only a to z change, whatever the locale; other characters pass through.
std::string upper(std::string text) {
    for (char& base : text) {
        base = static_cast<char>(base >= 'a' && base <= 'z' ? base - 'a' + 'A' : base);
    }
    return text;
}

// Expects upper case: AACG gives CGTT, while lower-case letters and N are reversed but not
// complemented.
std::string reverseComplement(const std::string& text) {
    std::string out(text.rbegin(), text.rend());
    for (char& base : out) {
        switch (base) {
        case 'A':
            base = 'T';
            break;
        case 'C':
            base = 'G';
            break;
        case 'G':
            base = 'C';
            break;
        case 'T':
            base = 'A';
            break;
        default:
            break;
        }
    }
    return out;
}

// gc is the share of G and C: at 0.5, draws of 0 to 499 out of 1000 give one of them. Each base
// takes exactly two draws whatever comes out, so the generator moves on by twice the length.
std::string randomBases(std::mt19937& generator, int length, double gc) {
    std::string out;
    for (int i = 0; i < length; ++i) {
        // Straight from the generator's output (fixed by the standard), not through a
        // distribution (whose results the standard leaves to the library).
        const bool strong = static_cast<double>(generator() % 1000) < gc * 1000.0;
        const bool second = generator() % 2 == 1;
        out += strong ? (second ? 'G' : 'C') : (second ? 'T' : 'A');
    }
    return out;
}

// Random 18-30-mers, designed-looking pairs (balanced GC, 3' ends that pair over 3 to 8
// bases), known structures, and the primers of real designs.
std::vector<std::pair<std::string, std::string>> dimerCases() {
    std::vector<std::pair<std::string, std::string>> cases;
    std::mt19937 generator(20261222);
    auto length = [](std::mt19937& g) { return 18 + static_cast<int>(g() % 13); };
    for (int i = 0; i < 600; ++i) {
        cases.emplace_back(randomBases(generator, length(generator)),
                           randomBases(generator, length(generator)));
    }
    for (int i = 0; i < 300; ++i) {
        const std::string a = randomBases(generator, length(generator), 0.5);
        std::string b = randomBases(generator, length(generator), 0.5);
        // 3 to 8 bases, well below the shortest strand of 18, so the subtractions from size()
        // cannot wrap around.
        const int overlap = 3 + static_cast<int>(generator() % 6);
        // The last bases of b become the reverse complement of the last bases of a: if a ends in
        // GCAT and the overlap is 4, b ends in ATGC, and the two 3' ends pair.
        const std::string tail =
            reverseComplement(a.substr(a.size() - static_cast<std::size_t>(overlap)));
        b.replace(b.size() - static_cast<std::size_t>(overlap), static_cast<std::size_t>(overlap),
                  tail);
        cases.emplace_back(a, b);
    }
    for (int i = 0; i < 100; ++i) {
        // Partly self-complementary: a palindromic core of 6 to 14 bases.
        const int core = 3 + static_cast<int>(generator() % 5);
        const std::string half = randomBases(generator, core);
        const std::string a = randomBases(generator, 4 + static_cast<int>(generator() % 8)) + half +
                              reverseComplement(half) + randomBases(generator, 3);
        cases.emplace_back(a, a);
    }
    const std::vector<std::vector<std::string>> sets = designedPrimerSets(3);
    std::set<std::pair<std::string, std::string>> seen;
    for (const std::vector<std::string>& set : sets) {
        for (std::size_t x = 0; x < set.size(); ++x) {
            // Starting at x includes each primer with itself, so a set of four gives 10 pairs.
            for (std::size_t y = x; y < set.size(); ++y) {
                const std::pair<std::string, std::string> pair{upper(set[x]), upper(set[y])};
                // Drops repeats among the designed pairs only; the same two primers in the other
                // order count as a new pair.
                if (seen.insert(pair).second) {
                    cases.push_back(pair);
                }
            }
        }
    }
    return cases;
}

std::vector<std::string> hairpinCases() {
    std::vector<std::string> cases;
    std::mt19937 generator(20261223);
    auto length = [](std::mt19937& g) { return 18 + static_cast<int>(g() % 13); };
    for (int i = 0; i < 700; ++i) {
        cases.push_back(randomBases(generator, length(generator)));
    }
    for (int i = 0; i < 300; ++i) {
        // A stem of 3 to 8 pairs around a loop of 3 to 8 bases, inside random bases.
        const std::string stem = randomBases(generator, 3 + static_cast<int>(generator() % 6));
        const std::string loop = randomBases(generator, 3 + static_cast<int>(generator() % 6));
        // With 0 to 7 bases on either side, these strands run from 9 to 38 bases.
        cases.push_back(randomBases(generator, static_cast<int>(generator() % 8)) + stem + loop +
                        reverseComplement(stem) +
                        randomBases(generator, static_cast<int>(generator() % 8)));
    }
    for (const std::vector<std::string>& set : designedPrimerSets(3)) {
        for (const std::string& primer : set) {
            cases.push_back(upper(primer));
        }
    }
    // unique removes only neighbours that are equal, so the sort has to come first. It also leaves
    // the cases in alphabetical order, not in the order they were made.
    std::sort(cases.begin(), cases.end());
    cases.erase(std::unique(cases.begin(), cases.end()), cases.end());
    return cases;
}

// A site reads like its primer, not like the complement, and differs from it only where change is
// called. The three rules on i repeat every 30 cases: multiples of 30 get all three changes, while
// 8 of each 30, such as 1 and 7, keep a perfect site.
std::vector<std::pair<std::string, std::string>> templateSiteCases() {
    std::mt19937 generator(20261224);
    auto length = [](std::mt19937& g) { return 18 + static_cast<int>(g() % 13); };
    std::vector<std::pair<std::string, std::string>> cases;
    std::vector<std::string> primers;
    for (int i = 0; i < 900; ++i) {
        primers.push_back(randomBases(generator, length(generator)));
    }
    for (const std::vector<std::string>& set : designedPrimerSets(3)) {
        for (const std::string& primer : set) {
            primers.push_back(upper(primer));
        }
    }
    const std::string other[4] = {"C", "A", "T", "G"}; // a base that is not the one there
    for (std::size_t i = 0; i < primers.size(); ++i) {
        const std::string& primer = primers[i];
        std::string site = primer;
        auto change = [&](std::size_t at) {
            // The pick can be the primer's own base: an A with a draw of 1 gives A again. It can
            // also restore a position changed before: a primer G that had become T turns back into
            // G with a draw of 0. The test below then puts in another base, so the position is a
            // mismatch after every call.
            site[at] = other[(std::string("ACGT").find(site[at]) + generator() % 3) % 4][0];
            if (site[at] == primer[at]) {
                site[at] = site[at] == 'A' ? 'C' : 'A';
            }
        };
        if (i % 2 == 0) {
            // The third base from the 3' end, an internal mismatch unless the end is changed as
            // well.
            change(primer.size() - 3);
        }
        if (i % 3 == 0) {
            change(primer.size() - 1);
        }
        if (i % 5 == 0) {
            // May hit a position already changed, so a site can have fewer mismatches than calls.
            change(generator() % primer.size());
        }
        cases.emplace_back(primer, site);
    }
    return cases;
}

} // namespace zelnor::test
