// The cost of the structure check: the 20 sets of a default design (300 + SNP + 300)
// with one checker (each distinct primer and pair computed once), beside the design run
// itself, and single dimers and hairpins.
#include "bench/cases.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/structure/primer_set_structure.h"
#include "design/zelnor.h"

#include <array>
#include <benchmark/benchmark.h>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

using PrimerSet = std::array<std::string, zelnor::setPrimerCount>;

// The primers of every reported set, read from the report.
std::vector<PrimerSet> reportedSets(std::uint32_t seed) {
    const std::string source = zelnor::bench::randomSequence(300, seed);
    const zelnor::ReportOrWarning outcome =
        zelnor::designPrimers(source, zelnor::bench::defaultCase());
    std::vector<PrimerSet> sets;
    std::istringstream lines(outcome.text);
    std::string line;
    PrimerSet set;
    std::size_t filled = 0;
    while (std::getline(lines, line)) {
        if (line.rfind("5'-3': ", 0) == 0) {
            set[filled++] = line.substr(7, line.find('\t') - 7);
            if (filled == set.size()) {
                sets.push_back(set);
                filled = 0;
            }
        }
    }
    return sets;
}

void checkDesign(benchmark::State& state) {
    const std::vector<PrimerSet> sets = reportedSets(1);
    std::set<std::string> primers;
    std::set<std::pair<std::string, std::string>> pairs;
    for (const PrimerSet& set : sets) {
        for (std::size_t x = 0; x < set.size(); ++x) {
            primers.insert(set[x]);
            for (std::size_t y = x + 1; y < set.size(); ++y) {
                pairs.insert(std::minmax(set[x], set[y]));
            }
        }
    }
    int flagged = 0;
    for (auto _ : state) {
        zelnor::StructureChecker checker;
        flagged = 0;
        for (const PrimerSet& set : sets) {
            const zelnor::PrimerSetStructure result =
                checker.check({set[0], set[1], set[2], set[3]});
            flagged += result.flagged() ? 1 : 0;
        }
        benchmark::DoNotOptimize(flagged);
    }
    state.counters["sets"] = static_cast<double>(sets.size());
    state.counters["distinct_primers"] = static_cast<double>(primers.size());
    state.counters["distinct_pairs"] = static_cast<double>(pairs.size());
    state.counters["flagged_sets"] = flagged;
}

void designOnly(benchmark::State& state) {
    const std::string source = zelnor::bench::randomSequence(300, 1);
    for (auto _ : state) {
        const zelnor::ReportOrWarning outcome =
            zelnor::designPrimers(source, zelnor::bench::defaultCase());
        benchmark::DoNotOptimize(outcome.text.data());
    }
}

// The whole run with the assay checks (structure record, template Tm) on or off: the
// ratio of the two is the cost of the check inside a design.
void designWithAssayChecks(benchmark::State& state) {
    const std::string source = zelnor::bench::randomSequence(300, 1);
    zelnor::DesignOptions options;
    options.checkStructure = state.range(0) != 0;
    const zelnor::DesignRequest request =
        zelnor::checkRequest(zelnor::bench::defaultCase(), options);
    zelnor::DesignScratch scratch;
    for (auto _ : state) {
        const zelnor::Design design = zelnor::runDesign(source, request, scratch);
        benchmark::DoNotOptimize(design.sets.data());
    }
}

void oneDimer(benchmark::State& state) {
    const std::string a = "atgtctacgagtagaggtcgattcg";
    const std::string b = "tagttggagaaggagattaagaaccat";
    const zelnor::StructureModel model(zelnor::StructureConditions{});
    for (auto _ : state) {
        const zelnor::DimerPair both = model.dimerBothModes(a, b);
        benchmark::DoNotOptimize(both.any.dg);
    }
}

void oneHairpin(benchmark::State& state) {
    const std::string a = "tagttggagaaggagattaagaaccat";
    const zelnor::StructureModel model(zelnor::StructureConditions{});
    for (auto _ : state) {
        const zelnor::Structure fold = model.hairpin(a);
        benchmark::DoNotOptimize(fold.dg);
    }
}

} // namespace

BENCHMARK(checkDesign)->Unit(benchmark::kMicrosecond);
BENCHMARK(designOnly)->Unit(benchmark::kMicrosecond);
BENCHMARK(designWithAssayChecks)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
// Fixed counts of runs, for instruction counts that do not depend on the machine's load:
// under callgrind with --toggle-collect on the benchmark, (21 runs - 1 run) / 20 is one
// run without the setup (docs/performance.md, "Checked designs").
BENCHMARK(checkDesign)->Iterations(1);
BENCHMARK(checkDesign)->Iterations(21);
BENCHMARK(designWithAssayChecks)->Arg(1)->Iterations(1);
BENCHMARK(designWithAssayChecks)->Arg(1)->Iterations(21);
BENCHMARK(oneDimer)->Unit(benchmark::kMicrosecond);
BENCHMARK(oneHairpin)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
