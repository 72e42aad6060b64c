// The whole design run (scan to report) on the default and the worst case.
#include "bench/cases.h"
#include "design/pipeline/pipeline_testing.h"
#include "design/zelnor.h"
#include "tests/oracle/exhaustive_search.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The search is a parameter, so the production and exhaustive searches run through the same
// designPrimers call. The seed is fixed at 1, so cases with the same flank get the same sequence,
// and building it stays outside the timed loop.
void runDesign(benchmark::State& state, zelnor::SetSearchFunction search, int flank, bool worst) {
    const std::string source = zelnor::bench::randomSequence(flank, 1);
    const zelnor::ParameterTexts texts =
        worst ? zelnor::bench::worstCase() : zelnor::bench::defaultCase();
    // Overwritten in each iteration, not summed, so the counter shows the length of one report.
    std::size_t reportLength = 0;
    for (auto _ : state) {
        const zelnor::ReportOrWarning outcome = zelnor::designPrimers(source, texts, search);
        reportLength = outcome.text.size();
        benchmark::DoNotOptimize(outcome.text.data());
    }
    state.counters["report_bytes"] = static_cast<double>(reportLength);
}

// A batch on one thread: 1000 different random default records (300 bases a side), one
// request and one scratch for them all as the batch has; designs per second.
void runDefaultBatch(benchmark::State& state) {
    std::vector<std::string> sources;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        sources.push_back(zelnor::bench::randomSequence(300, seed));
    }
    const zelnor::DesignRequest request = zelnor::checkRequest(zelnor::bench::defaultCase());
    zelnor::DesignScratch scratch;
    std::size_t designs = 0;
    for (auto _ : state) {
        for (const std::string& source : sources) {
            // The qualified name is the library's design run, not the benchmark function of the
            // same name above.
            const zelnor::Design design = zelnor::runDesign(source, request, scratch);
            benchmark::DoNotOptimize(design.sets.data());
        }
        // All 1000 records count, whatever the status of their designs. kIsRate divides the total
        // by the measured time: 3 iterations in 6 seconds give 3000 / 6 = 500.
        designs += sources.size();
    }
    state.counters["designs_per_second"] =
        benchmark::Counter(static_cast<double>(designs), benchmark::Counter::kIsRate);
}

// The same records each run as the window runs one: a fresh workspace, and the report text.
void runDefaultRecordsAlone(benchmark::State& state) {
    // The same seeds and flank as in runDefaultBatch, so the two rates compare directly.
    std::vector<std::string> sources;
    for (std::uint32_t seed = 1; seed <= 1000; ++seed) {
        sources.push_back(zelnor::bench::randomSequence(300, seed));
    }
    const zelnor::ParameterTexts texts = zelnor::bench::defaultCase();
    std::size_t designs = 0;
    for (auto _ : state) {
        for (const std::string& source : sources) {
            // The parameter texts go in with every call instead of one request prepared ahead, so
            // handling them is timed for each record.
            const zelnor::ReportOrWarning outcome = zelnor::designPrimers(source, texts);
            benchmark::DoNotOptimize(outcome.text.data());
        }
        designs += sources.size();
    }
    state.counters["designs_per_second"] =
        benchmark::Counter(static_cast<double>(designs), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(runDefaultBatch)->Unit(benchmark::kMillisecond);
BENCHMARK(runDefaultRecordsAlone)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runDesign, Fast_Default300, &zelnor::PrimerSetSearch, 300, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runDesign, Fast_Default400, &zelnor::PrimerSetSearch, 400, false)
    ->Unit(benchmark::kMillisecond);
// Differs from Fast_Default300 only in the search function, so the gap between the two times comes
// from the search.
BENCHMARK_CAPTURE(runDesign, Exhaustive_Default300, &zelnor::exhaustivePrimerSetSearch, 300, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runDesign, Fast_Worst, &zelnor::PrimerSetSearch, 1000, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
