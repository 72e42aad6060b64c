// The whole design run (scan to report) on the default and the worst case.
#include "bench/cases.h"
#include "design/pipeline/pipeline.h"
#include "tests/oracle/exhaustive_search.h"

#include <benchmark/benchmark.h>
#include <string>

namespace {

void runDesign(benchmark::State& state, zelnor::SetSearchFunction search, int flank, bool worst) {
    const std::string source = zelnor::bench::randomSequence(flank, 1);
    const zelnor::ParameterTexts texts =
        worst ? zelnor::bench::worstCase() : zelnor::bench::defaultCase();
    std::size_t reportLength = 0;
    for (auto _ : state) {
        const zelnor::DesignOutcome outcome = zelnor::designPrimers(source, texts, search);
        reportLength = outcome.text.size();
        benchmark::DoNotOptimize(outcome.text.data());
    }
    state.counters["report_bytes"] = static_cast<double>(reportLength);
}

} // namespace

BENCHMARK_CAPTURE(runDesign, Fast_Default300, &zelnor::PrimerSetSearch, 300, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runDesign, Fast_Default400, &zelnor::PrimerSetSearch, 400, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runDesign, Exhaustive_Default300, &zelnor::exhaustivePrimerSetSearch, 300, false)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runDesign, Fast_Worst, &zelnor::PrimerSetSearch, 1000, true)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
