// The set search alone, production against the exhaustive reference, on product tables
// built once per case by the real stages.
//
// The exhaustive search on the worst case takes about a minute; skip it with
// --benchmark_filter=-Exhaustive_Worst (or run it alone).
#include "bench/cases.h"
#include "design/select/primer_set_search.h"
#include "tests/oracle/exhaustive_search.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <map>
#include <string>

namespace {

using zelnor::DesignParameters;
using zelnor::DesignWorkspace;
using zelnor::ParameterTexts;

struct Tables {
    DesignWorkspace workspace;
    DesignParameters parameters;
};

// dtm 0 or a narrow ratio window reject almost every pair: the list never fills.
ParameterTexts tightOuterTm() {
    return ParameterTexts{.dtm = "0"};
}

ParameterTexts narrowRatio() {
    return ParameterTexts{.minfracratio = "2.9", .maxfracratio = "3"};
}

// Built on first use and kept for the whole program.
Tables& tables(const std::string& name) {
    static std::map<std::string, Tables> built;
    auto found = built.find(name);
    if (found != built.end()) {
        return found->second;
    }
    const std::map<std::string, std::function<ParameterTexts()>> cases = {
        {"Default", zelnor::bench::defaultCase},
        {"Worst", zelnor::bench::worstCase},
        {"TightOuterTm", tightOuterTm},
        {"NarrowRatio", narrowRatio}};
    const int flank = name == "Worst" ? 1000 : 300;
    Tables result;
    auto workspace = zelnor::bench::productTables(zelnor::bench::randomSequence(flank, 1),
                                                  cases.at(name)(), result.parameters);
    if (!workspace) {
        std::cerr << "the " << name << " case was refused by the checks\n";
        std::exit(1);
    }
    result.workspace = std::move(*workspace);
    return built.emplace(name, std::move(result)).first->second;
}

void runSearch(benchmark::State& state, zelnor::SetSearchFunction search, const char* name) {
    Tables& t = tables(name);
    for (auto _ : state) {
        search(t.workspace, t.parameters);
        benchmark::DoNotOptimize(t.workspace.resultList.data());
    }
    state.counters["reverse"] = static_cast<double>(t.workspace.innerReverseProducts.size());
    state.counters["forward"] = static_cast<double>(t.workspace.innerForwardProducts.size());
    state.counters["sets"] = static_cast<double>(t.workspace.resultList.size());
}

} // namespace

BENCHMARK_CAPTURE(runSearch, Fast_Default, &zelnor::PrimerSetSearch, "Default")
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(runSearch, Exhaustive_Default, &zelnor::exhaustivePrimerSetSearch, "Default")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSearch, Fast_TightOuterTm, &zelnor::PrimerSetSearch, "TightOuterTm")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSearch, Exhaustive_TightOuterTm, &zelnor::exhaustivePrimerSetSearch,
                  "TightOuterTm")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSearch, Fast_NarrowRatio, &zelnor::PrimerSetSearch, "NarrowRatio")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSearch, Exhaustive_NarrowRatio, &zelnor::exhaustivePrimerSetSearch,
                  "NarrowRatio")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSearch, Fast_Worst, &zelnor::PrimerSetSearch, "Worst")
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runSearch, Exhaustive_Worst, &zelnor::exhaustivePrimerSetSearch, "Worst")
    ->Unit(benchmark::kSecond)
    ->Iterations(1);

BENCHMARK_MAIN();
