/*
 * Builds the questions put to the structure functions, answers them under a given model and
 * converts rows to and from tab-separated lines. freshBitsInputs leaves the answers empty;
 * bitsAnswer fills one in as text, using the model of the buffer that the row's index names. Since
 * answers are compared as text, the order of the buffers, of the calls in bitsAnswer and of the
 * numbers in put all belong to the format.
 */
#include "tests/structure/structure_bits.h"

#include "tests/structure/structure_cases.h"

#include <cstdio>
#include <random>
#include <sstream>
#include <stdexcept>

namespace zelnor::test {

// Rows refer to these by position, so reordering them or inserting one before the end changes what
// existing rows mean.
std::vector<StructureConditions> bitsBuffers() {
    StructureConditions pcr;
    pcr.divalentMilliMolar = 1.5;
    pcr.dntpMilliMolar = 0.8;
    pcr.temperatureC = 60.0;
    pcr.dnaNanoMolar = 200.0;
    // Above 1 M the salt term of each pair is stabilising.
    StructureConditions brine;
    brine.monovalentMilliMolar = 1500.0;
    brine.temperatureC = 25.0;
    return {StructureConditions{}, pcr, brine};
}

namespace {

// Strands with letters that pair with nothing (N), of 1 to 64 bases.
std::string rawStrand(std::mt19937& generator) {
    // N is one letter of nine, so about every ninth base breaks a helix.
    static constexpr char letters[] = {'A', 'C', 'G', 'T', 'A', 'C', 'G', 'T', 'N'};
    const int length = 1 + static_cast<int>(generator() % 64);
    std::string out;
    for (int i = 0; i < length; ++i) {
        out += letters[generator() % 9];
    }
    return out;
}

// Appends one structure with a space in front, so calls can follow each other. %a writes a double
// exactly, where a decimal format with few digits could hide a change in the last bits.
void put(std::string& out, const Structure& structure) {
    char text[96];
    std::snprintf(text, sizeof text, " %d %a %a", structure.found ? 1 : 0, structure.dg,
                  structure.tm);
    out += text;
}

} // namespace

std::vector<BitsRow> freshBitsInputs() {
    std::vector<BitsRow> inputs;
    const auto dimers = dimerCases();
    const auto folds = hairpinCases();
    const auto sites = templateSiteCases();
    std::mt19937 generator(20261226);
    std::vector<std::pair<std::string, std::string>> raw;
    for (int i = 0; i < 300; ++i) {
        std::string a = rawStrand(generator);
        // Every fifth pair is a strand with itself, to reach the symmetric case; no second strand
        // is drawn for it.
        std::string b = i % 5 == 0 ? a : rawStrand(generator);
        raw.emplace_back(a, b);
    }
    // Every case in the first buffer, every fourth in the others.
    const int buffers = static_cast<int>(bitsBuffers().size());
    for (int buffer = 0; buffer < buffers; ++buffer) {
        // Where this buffer's rows begin; the thinning below must leave the rows of earlier
        // buffers alone.
        const std::size_t first = inputs.size();
        for (const auto& [a, b] : dimers) {
            inputs.push_back({buffer, "pair", a, b, {}});
        }
        for (const auto& [a, b] : raw) {
            inputs.push_back({buffer, "pair", a, b, {}});
        }
        for (const std::string& a : folds) {
            inputs.push_back({buffer, "fold", a, "-", {}});
            inputs.push_back({buffer, "pair", a, a, {}});
        }
        for (const auto& [a, b] : raw) {
            inputs.push_back({buffer, "fold", a, "-", {}});
        }
        for (const auto& [primer, site] : sites) {
            inputs.push_back({buffer, "template", primer, site, {}});
        }
        if (buffer > 0) {
            std::size_t kept = first;
            // Moves every fourth row forward in place. With first = 100 and 110 rows, rows 100,
            // 104 and 108 land in 100, 101 and 102, and the size becomes 103. kept never passes k,
            // so no row is overwritten before it is read.
            for (std::size_t k = first; k < inputs.size(); k += 4) {
                inputs[kept++] = inputs[k];
            }
            inputs.resize(kept);
        }
    }
    return inputs;
}

// A pair gives four structures, a fold two and a template one, each as three numbers.
std::string bitsAnswer(const StructureModel& model, const BitsRow& row) {
    std::string out;
    if (row.kind == "pair") {
        const PairDimers pair = model.pairDimers(row.a, row.b);
        const DimerPair both = model.dimerBothModes(row.a, row.b);
        put(out, pair.any);
        put(out, pair.end);
        put(out, both.any);
        put(out, both.endOfFirst);
    } else if (row.kind == "fold") {
        put(out, model.hairpin(row.a));
        put(out, model.endHairpin(row.a));
    } else if (row.kind == "template") {
        put(out, model.templateDuplex(row.a, row.b));
    } else {
        throw std::runtime_error("unknown kind of structure row: " + row.kind);
    }
    // Drops the space that the first put wrote; each branch that gets here has called put, so out
    // is not empty.
    return out.substr(1);
}

std::string bitsLine(const BitsRow& row) {
    return std::to_string(row.buffer) + "\t" + row.kind + "\t" + row.a + "\t" + row.b + "\t" +
           row.answer + "\n";
}

// getline accepts an empty field between two tabs, so the buffer needs its own test. The answer is
// the rest of the line, and a row without one is refused because nothing is left to read.
BitsRow parseBitsLine(const std::string& line) {
    std::istringstream fields(line);
    BitsRow row;
    std::string buffer;
    if (!std::getline(fields, buffer, '\t') || !std::getline(fields, row.kind, '\t') ||
        !std::getline(fields, row.a, '\t') || !std::getline(fields, row.b, '\t') ||
        !std::getline(fields, row.answer) || buffer.empty()) {
        throw std::runtime_error("not a row of structure answers: " + line);
    }
    row.buffer = std::stoi(buffer);
    return row;
}

} // namespace zelnor::test
