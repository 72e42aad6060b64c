/*
 * Asks ntthal about a whole batch of inputs through the shell and two temporary files, and
 * collects primers from the text report of the design pipeline. runNtthal writes the inputs with a
 * sentinel around each, parseRecords reads back what was printed, and the sentinels then tell
 * which record belongs to which input. Results come back in input order, one per input, or not at
 * all. designedPrimerSets stands apart from this: it runs the pipeline on seeded sequences.
 */
#include "tests/structure/primer3_oracle.h"

#include "design/pipeline/pipeline_testing.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <unistd.h>

namespace zelnor::test {

namespace {

// Inputs after which ntthal always finds a structure: it prints nothing at all for an
// input without one, so each input is followed by a sentinel to keep them apart.
const char* const dimerSentinel =
    "GCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGC,GCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGCGC";
const char* const hairpinSentinel = "GCGCGCGCGCGCGCGCAAAAGCGCGCGCGCGCGCGC";

// dH stays as printed text because it is only compared for equality, to recognise the sentinel.
struct Record {
    std::string dH;
    double dg = 0.0;
    double tm = 0.0;
};

// The text between the first key and the next tab or the end of the line. A missing key gives an
// empty string, which strtod in parseRecords turns into 0.
std::string fieldAfter(const std::string& line, const std::string& key) {
    const std::size_t at = line.find(key);
    if (at == std::string::npos) {
        return {};
    }
    const std::size_t start = at + key.size();
    const std::size_t end = line.find_first_of("\t\n", start);
    return line.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<Record> parseRecords(const std::string& path) {
    std::vector<Record> records;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("Calculated thermodynamical parameters", 0) != 0) {
            continue;
        }
        Record record;
        record.dH = fieldAfter(line, "dH = ");
        // The printed value is in cal/mol: -3627.85 becomes -3.62785 kcal/mol.
        record.dg = std::strtod(fieldAfter(line, "dG = ").c_str(), nullptr) / 1000.0;
        record.tm = std::strtod(fieldAfter(line, "t = ").c_str(), nullptr);
        records.push_back(record);
    }
    return records;
}

} // namespace

bool haveProgram(const std::string& name) {
    const std::string command = "command -v " + name + " >/dev/null 2>&1";
    return std::system(command.c_str()) == 0;
}

std::optional<std::vector<NtthalResult>> runNtthal(const std::vector<std::string>& inputs,
                                                   const std::string& mode,
                                                   const std::string& conditionFlags) {
    const bool hairpinMode = mode == "HAIRPIN";
    const std::string sentinel = hairpinMode ? hairpinSentinel : dimerSentinel;
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    // The process id and the mode keep the files of test processes running side by side apart.
    const std::string stem = "zelnor-ntthal-" + std::to_string(::getpid()) + "-" + mode;
    const std::string inputPath = (folder / (stem + ".in")).string();
    const std::string outputPath = (folder / (stem + ".out")).string();
    {
        // The inner block closes the stream, so the file is flushed before ntthal reads it.
        std::ofstream out(inputPath);
        out << sentinel << '\n';
        for (const std::string& input : inputs) {
            out << input << '\n' << sentinel << '\n';
        }
    }
    const std::string command = "ntthal -i -a " + mode + " " + conditionFlags + " < " + inputPath +
                                " > " + outputPath + " 2>/dev/null";
    const int status = std::system(command.c_str());
    const std::vector<Record> records = parseRecords(outputPath);
    std::filesystem::remove(inputPath);
    std::filesystem::remove(outputPath);
    if (status != 0 || records.empty()) {
        return std::nullopt;
    }
    // The first line sent was a sentinel, so its dH under these conditions is the mark for all the
    // others, and matching starts at record 1.
    const std::string sentinelDH = records.front().dH;
    std::vector<NtthalResult> results;
    std::size_t next = 1;
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        NtthalResult result;
        // For two inputs and the records S x S S, the first input takes x and steps over the S
        // behind it; the second meets an S at once, so it stays found = false and consumes only
        // that S.
        if (next < records.size() && records[next].dH != sentinelDH) {
            result.found = true;
            result.dg = records[next].dg;
            result.tm = records[next].tm;
            ++next;
        }
        if (next >= records.size() || records[next].dH != sentinelDH) {
            return std::nullopt; // out of step: not the output this parser knows
        }
        ++next;
        results.push_back(result);
    }
    return results;
}

std::vector<std::vector<std::string>> designedPrimerSets(int designs) {
    std::vector<std::vector<std::string>> sets;
    for (int design = 0; design < designs; ++design) {
        // One seed per design: a design keeps its sequence however many are asked for.
        std::mt19937 generator(static_cast<std::uint32_t>(7000 + design));
        std::string source;
        for (int i = 0; i < 601; ++i) {
            source += i == 300 ? 'R' : "acgt"[generator() % 4];
        }
        const ReportOrWarning outcome = designPrimers(source, ParameterTexts{});
        std::istringstream lines(outcome.text);
        std::string line;
        std::vector<std::string> set;
        while (std::getline(lines, line)) {
            // The prefix is 7 characters long and the primer runs from there to the tab.
            if (line.rfind("5'-3': ", 0) == 0) {
                const std::size_t end = line.find('\t');
                set.push_back(line.substr(7, end - 7));
                // Four primers in a row make a set; an incomplete one is dropped when the design
                // ends.
                if (set.size() == 4) {
                    sets.push_back(set);
                    set.clear();
                }
            }
        }
    }
    return sets;
}

} // namespace zelnor::test
