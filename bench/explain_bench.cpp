// The explanation of a run on a default-size input (300 bases, an R, 300 bases): the
// funnel alone (a run that found sets), and the relaxation search of runs that found
// nothing, each blocked by a different box; the funnel on the worst case's ~100000
// products a table.
#include "bench/cases.h"
#include "design/explain/explanation.h"
#include "design/explain/funnel_tables.h"
#include "design/input/parameter_checks.h"
#include "design/pipeline/pipeline_testing.h"

#include <benchmark/benchmark.h>
#include <string>
#include <variant>

namespace {

using zelnor::ParameterTexts;

void explain(benchmark::State& state, ParameterTexts texts) {
    const std::string source = zelnor::bench::randomSequence(300, 1);
    int runs = 0;
    std::size_t suggestions = 0;
    for (auto _ : state) {
        const zelnor::Explanation explanation =
            zelnor::explainDesign(source, zelnor::checkRequest(texts));
        runs = explanation.designRuns;
        suggestions = explanation.suggestions.size() + (explanation.pair ? 1 : 0);
        benchmark::DoNotOptimize(explanation.funnel.counts.data());
    }
    state.counters["design_runs"] = runs;
    state.counters["suggestions"] = static_cast<double>(suggestions);
}

void worstFunnel(benchmark::State& state) {
    const std::string source = zelnor::bench::randomSequence(1000, 1);
    auto prepared = zelnor::primerTables(source, zelnor::checkRequest(zelnor::bench::worstCase()));
    const auto& tables = std::get<zelnor::PreparedDesign>(prepared);
    for (auto _ : state) {
        const zelnor::Funnel funnel = zelnor::designFunnel(tables);
        benchmark::DoNotOptimize(funnel.counts.data());
    }
    state.counters["products"] = static_cast<double>(
        zelnor::designFunnel(tables).count(zelnor::FunnelStage::InnerReverseProductsFormed));
}

} // namespace

BENCHMARK_CAPTURE(explain, Designed, ParameterTexts{})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(explain, RatioWindowEmpty,
                  ParameterTexts{.minfracratio = "1.5", .maxfracratio = "1.5"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(explain, TmWindowAboveEveryPrimer, ParameterTexts{.mintm = "75", .maxtm = "80"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(explain, AnnealingWindowAboveEveryProduct,
                  ParameterTexts{.minantemp = "70", .maxantmep = "75"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(explain, DtmZero, ParameterTexts{.dtm = "0"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(explain, PrimerLength12, ParameterTexts{.minpl = "12", .maxpl = "12"})
    ->Unit(benchmark::kMillisecond);
// No single change helps: the pair search runs.
BENCHMARK_CAPTURE(explain, DtmZeroAndRatioWindowEmpty,
                  ParameterTexts{.minfracratio = "1.5", .maxfracratio = "1.5", .dtm = "0"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(worstFunnel)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
