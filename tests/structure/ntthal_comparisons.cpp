/*
 * Puts the same inputs to ntthal and to our structure functions and scores how well the two agree.
 * A comparison gives its inputs through freshInputs; askNtthal turns them into command lines and
 * ourStructure into calls, and expectAgreement matches the two sets of answers by position, so
 * inputs and answers must keep one order. The golden file replaces the ntthal run: goldenLine
 * writes a row, readGolden reads it back, and the comparison's name links the row to its entry in
 * comparisonKinds. The buffer is stated twice, in conditionsOf for us and in flagsOf for ntthal,
 * and both must change together.
 */
#include "tests/structure/ntthal_comparisons.h"

#include "tests/structure/structure_cases.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <stdexcept>
#include <utility>

namespace zelnor::test {

namespace {

// ntthal's conditions as the structure functions take them: 50 mM Na+, 50 nM of each
// strand, dG at 37 degrees C; with or without 1.5 mM Mg2+ and 0.8 mM dNTPs.
StructureConditions conditionsOf(const ComparisonKind& comparison) {
    // Only the divalent and dNTP concentrations are set; the rest rests on the defaults of
    // StructureConditions. A change of those defaults would move our side away from the fixed
    // options in flagsOf.
    StructureConditions conditions;
    if (comparison.magnesium) {
        conditions.divalentMilliMolar = 1.5;
        conditions.dntpMilliMolar = 0.8;
    }
    return conditions;
}

const char* flagsOf(const ComparisonKind& comparison) {
    return comparison.magnesium ? "-mv 50 -dv 1.5 -n 0.8 -d 50 -t 37"
                                : "-mv 50 -dv 0 -n 0 -d 50 -t 37";
}

// A template site runs as ANY because askNtthal has already turned the site into the strand that
// pairs with the primer. The switch names every kind and has no default, so a compiler can warn
// when a new kind is not handled.
const char* modeOf(StructureKind kind) {
    switch (kind) {
    case StructureKind::DimerEnd:
        return "END1";
    case StructureKind::Hairpin:
        return "HAIRPIN";
    case StructureKind::DimerAny:
    case StructureKind::TemplateSite:
        break;
    }
    return "ANY";
}

// The first 300 dimer cases, for the buffer with magnesium.
std::vector<std::pair<std::string, std::string>> bufferCases() {
    // This trims only while dimerCases gives at least 300 pairs; with fewer, resize would fill up
    // with pairs of empty strands.
    auto cases = dimerCases();
    cases.resize(300);
    return cases;
}

// std::stod stops quietly at the first character it cannot use, so the count of characters used is
// checked: "1.5x" uses 3 of 4 and is refused. Empty text and numbers out of range throw, and give
// nothing as well.
std::optional<double> numberIn(const std::string& text) {
    try {
        std::size_t used = 0;
        const double value = std::stod(text, &used);
        return used == text.size() ? std::optional<double>(value) : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

struct Tally {
    int cases = 0;
    int withinHalf = 0;
    int sameFlag = 0;
    int tmWithinHalf = 0;
    double worstTm = 0.0;
    // The absolute dG difference of each input with the line to print for it; the difference comes
    // first as the sort key.
    std::vector<std::pair<double, std::string>> worst;
};

} // namespace

const std::vector<ComparisonKind>& comparisonKinds() {
    // Built once and kept until the program ends, so the pointers findComparison returns stay
    // valid. The names are keys of the golden file: after renaming one here, readGolden refuses
    // the rows written under the old name.
    static const std::vector<ComparisonKind> kinds = {
        {"dimers, any", StructureKind::DimerAny, false, -9.0},
        {"dimers, 3' end", StructureKind::DimerEnd, false, -5.0},
        {"hairpins", StructureKind::Hairpin, false, -3.0},
        {"template duplexes", StructureKind::TemplateSite, false, -9.0},
        {"dimers, 1.5 mM Mg2+", StructureKind::DimerAny, true, -9.0},
        {"hairpins, 1.5 mM Mg2+", StructureKind::Hairpin, true, -3.0},
    };
    return kinds;
}

const ComparisonKind* findComparison(const std::string& name) {
    for (const ComparisonKind& kind : comparisonKinds()) {
        if (kind.name == name) {
            return &kind;
        }
    }
    return nullptr;
}

std::vector<StructureInput> freshInputs(const ComparisonKind& comparison) {
    std::vector<StructureInput> inputs;
    switch (comparison.kind) {
    case StructureKind::DimerAny:
        for (const auto& [a, b] : comparison.magnesium ? bufferCases() : dimerCases()) {
            inputs.push_back({a, b});
        }
        break;
    case StructureKind::DimerEnd: {
        // Each pair both ways round: the 3' end of either strand.
        const auto cases = dimerCases();
        for (const auto& [a, b] : cases) {
            inputs.push_back({a, b});
        }
        // The END1 mode judges the first strand's 3' end only, so the swapped pairs are inputs of
        // their own. With n pairs, input n + i is input i turned round.
        for (const auto& [a, b] : cases) {
            inputs.push_back({b, a});
        }
        break;
    }
    case StructureKind::Hairpin:
        if (comparison.magnesium) {
            // Only the first strand of each pair is folded, which gives 300 hairpins. The empty
            // second strand is what later prints and writes the input as a single sequence.
            for (const auto& pair : bufferCases()) {
                inputs.push_back({pair.first, {}});
            }
        } else {
            for (const std::string& sequence : hairpinCases()) {
                inputs.push_back({sequence, {}});
            }
        }
        break;
    case StructureKind::TemplateSite:
        for (const auto& [primer, site] : templateSiteCases()) {
            inputs.push_back({primer, site});
        }
        break;
    }
    return inputs;
}

std::optional<std::vector<NtthalResult>> askNtthal(const ComparisonKind& comparison,
                                                   const std::vector<StructureInput>& inputs) {
    std::vector<std::string> lines;
    lines.reserve(inputs.size());
    for (const StructureInput& input : inputs) {
        switch (comparison.kind) {
        case StructureKind::Hairpin:
            lines.push_back(input.first);
            break;
        case StructureKind::TemplateSite:
            // The primer pairs with the complement of its site.
            lines.push_back(input.first + "," + reverseComplement(input.second));
            break;
        case StructureKind::DimerAny:
        case StructureKind::DimerEnd:
            lines.push_back(input.first + "," + input.second);
            break;
        }
    }
    return runNtthal(lines, modeOf(comparison.kind), flagsOf(comparison));
}

Structure ourStructure(const ComparisonKind& comparison, const StructureInput& input) {
    const StructureConditions conditions = conditionsOf(comparison);
    switch (comparison.kind) {
    case StructureKind::DimerAny:
        return dimerBothModes(input.first, input.second, conditions).any;
    case StructureKind::DimerEnd:
        return dimerBothModes(input.first, input.second, conditions).endOfFirst;
    case StructureKind::Hairpin:
        return hairpin(input.first, conditions);
    case StructureKind::TemplateSite:
        break;
    }
    return templateDuplex(input.first, input.second, conditions);
}

void expectAgreement(const ComparisonKind& comparison, const std::vector<StructureInput>& inputs,
                     const std::vector<NtthalResult>& theirs) {
    // Both checks come before any indexing: theirs is read at the positions of inputs, and with no
    // inputs the percentages would divide by zero and worst.front() would not exist. ASSERT
    // returns from this function only, not from the calling test.
    ASSERT_EQ(inputs.size(), theirs.size()) << comparison.name;
    ASSERT_FALSE(inputs.empty()) << comparison.name;
    Tally tally;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const Structure ours = ourStructure(comparison, inputs[i]);
        // No structure counts as 0 kcal/mol, so a weak structure found by one side only is a small
        // difference: none against -0.3 is still within 0.5.
        const double ourDg = ours.found ? ours.dg : 0.0;
        const double theirDg = theirs[i].found ? theirs[i].dg : 0.0;
        const double difference = std::abs(ourDg - theirDg);
        ++tally.cases;
        tally.withinHalf += difference <= 0.5 ? 1 : 0;
        // This is separate from the distance: with a threshold of -9, -8.9 and -9.1 are within 0.5
        // but fall on different sides, while -12 and -10 are 2 apart and get the same flag.
        tally.sameFlag +=
            (ourDg < comparison.threshold) == (theirDg < comparison.threshold) ? 1 : 0;
        // Gathered for every kind but judged only for template sites, at the end.
        const double tmDifference = std::abs(ours.tm - theirs[i].tm);
        tally.worstTm = std::max(tally.worstTm, tmDifference);
        tally.tmWithinHalf += tmDifference <= 0.5 ? 1 : 0;
        // Long strands may not fit; snprintf then cuts the text short, which affects the printout
        // and none of the counts.
        char text[256];
        std::snprintf(text, sizeof text, "%s%s%s: ours %.2f (Tm %.1f), ntthal %.2f (Tm %.1f)",
                      inputs[i].first.c_str(), inputs[i].second.empty() ? "" : ",",
                      inputs[i].second.c_str(), ourDg, ours.tm, theirDg, theirs[i].tm);
        tally.worst.emplace_back(difference, text);
    }
    // Largest difference first, so front() is the worst case. The stable sort keeps equal
    // differences in input order, and the printout the same from run to run.
    std::stable_sort(tally.worst.begin(), tally.worst.end(),
                     [](const auto& x, const auto& y) { return x.first > y.first; });
    const double cases = tally.cases;
    std::printf("%s: %d cases, dG within 0.5 kcal/mol: %.1f%%, same flag: %.1f%%, largest dG "
                "difference %.3f kcal/mol\n",
                comparison.name.c_str(), tally.cases, 100.0 * tally.withinHalf / cases,
                100.0 * tally.sameFlag / cases, tally.worst.front().first);
    for (std::size_t i = 0; i < std::min<std::size_t>(5, tally.worst.size()); ++i) {
        std::printf("  worst %zu: %s\n", i + 1, tally.worst[i].second.c_str());
    }
    // The limits are fractions of the count and need not be whole: 250 cases ask for 237.5, so 238
    // must be within 0.5.
    EXPECT_GE(tally.withinHalf, 0.95 * cases) << comparison.name;
    EXPECT_GE(tally.sameFlag, 0.98 * cases) << comparison.name;
    if (comparison.kind == StructureKind::TemplateSite) {
        std::printf("%s: Tm within 0.5 degC: %.1f%%, largest difference %.3f degC\n",
                    comparison.name.c_str(), 100.0 * tally.tmWithinHalf / cases, tally.worstTm);
        EXPECT_GE(tally.tmWithinHalf, 0.95 * cases) << comparison.name;
    }
}

// The leading # makes readGolden pass over this line as a comment.
const char* const goldenHeader =
    "# comparison\tfirst\tsecond\tfound\tdG_kcal_per_mol\tTm_C  (ntthal -i -a MODE -mv 50 -d 50 "
    "-t 37, -dv 0 -n 0 or -dv 1.5 -n 0.8; build/test-bin/make_ntthal_golden)";

std::string goldenLine(const GoldenRow& row) {
    // ntthal prints six significant digits; eight keep them whole.
    char numbers[64];
    std::snprintf(numbers, sizeof numbers, "%d\t%.8g\t%.8g", row.result.found ? 1 : 0,
                  row.result.dg, row.result.tm);
    // A hairpin's missing second strand is written as "." so that the column is visibly filled;
    // readGolden turns it back into an empty string.
    return row.comparison + "\t" + row.input.first + "\t" +
           (row.input.second.empty() ? "." : row.input.second) + "\t" + numbers + "\n";
}

std::vector<GoldenRow> readGolden(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::vector<GoldenRow> rows;
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Counted before blank and comment lines are skipped, so the number in an error message is
        // the line's place in the file.
        ++number;
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::vector<std::string> fields;
        std::istringstream split(line);
        // An empty field between two tabs is kept, but nothing is read after a tab that ends the
        // line; a row without its Tm therefore has 5 fields and is refused.
        for (std::string field; std::getline(split, field, '\t');) {
            fields.push_back(field);
        }
        const auto fail = [&](const std::string& why) {
            return std::runtime_error(path + ":" + std::to_string(number) + ": " + why);
        };
        if (fields.size() != 6) {
            throw fail("expected 6 tab-separated fields");
        }
        // Checked while reading, so a row whose comparison no longer exists stops the read instead
        // of going unused.
        if (findComparison(fields[0]) == nullptr) {
            throw fail("unknown comparison \"" + fields[0] + "\"");
        }
        GoldenRow row;
        row.comparison = fields[0];
        row.input.first = fields[1];
        row.input.second = fields[2] == "." ? std::string() : fields[2];
        if (fields[3] != "0" && fields[3] != "1") {
            throw fail("found must be 0 or 1");
        }
        row.result.found = fields[3] == "1";
        const std::optional<double> dg = numberIn(fields[4]);
        const std::optional<double> tm = numberIn(fields[5]);
        if (!dg || !tm) {
            throw fail("dG and Tm must be numbers");
        }
        row.result.dg = *dg;
        row.result.tm = *tm;
        rows.push_back(row);
    }
    return rows;
}

} // namespace zelnor::test
