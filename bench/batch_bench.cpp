// Designs per second of the batch: 1000 different random default records (300 + SNP +
// 300, default parameters) through the ordered parallel pipeline, on one thread and on
// all threads, formatted as TSV (the bytes are discarded). The whole-process figures are
// taken by timing zelnor-cli itself (docs/performance.md).

#include "bench/cases.h"
#include "formats/design_writers.h"
#include "run/batch_runner.h"

#include <benchmark/benchmark.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace zelnor;

// The function-local static is filled on the first call and shared afterwards, so both thread
// counts and every iteration design the same thousand records.
const std::vector<formats::InputRecord>& records() {
    static const std::vector<formats::InputRecord> all = [] {
        std::vector<formats::InputRecord> made;
        for (std::uint32_t i = 0; i < 1000; ++i) {
            formats::InputRecord record;
            record.index = i;
            record.name = "r" + std::to_string(i);
            // Seeds run from 1000 to 1999, one per record, and each text is 300 + 1 + 300 = 601
            // characters long.
            record.sequence = bench::randomSequence(300, 1000 + i);
            made.push_back(std::move(record));
        }
        return made;
    }();
    return all;
}

void batch(benchmark::State& state) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const auto writer = formats::makeWriter(formats::OutputFormat::Tsv);
    // The parameter texts are checked once here, outside the timed loop; the one designer then
    // serves every record.
    const formats::RecordDesigner designer =
        formats::pipelineDesigner(zelnor::checkRequest(bench::defaultCase()));
    std::size_t bytes = 0;
    for (auto _ : state) {
        // Starting again at zero makes each iteration a full pass over the records; left outside
        // the loop, every pass after the first would find no input.
        std::size_t next = 0;
        formats::BatchOptions options;
        options.threads = threads;
        options.format = [&](const formats::DesignedRecord& record) {
            return writer->record(record);
        };
        options.write = [&](const formats::DesignedRecord&, const std::string& text) {
            // The plain addition has no lock, so it needs runBatch to make its write calls one at
            // a time.
            bytes += text.size();
        };
        const auto counts = formats::runBatch(
            [&]() -> std::optional<formats::InputRecord> {
                // An empty optional marks the end of the input. Before that the record is returned
                // as a copy, which leaves the shared list intact for the next pass.
                if (next == records().size()) {
                    return std::nullopt;
                }
                return records()[next++];
            },
            designer, formats::InputKind::Fasta, options);
        benchmark::DoNotOptimize(counts);
    }
    // kIsRate divides the total by the elapsed time: 5 iterations of 1000 records in 2 seconds
    // show as 2500 designs/s.
    state.counters["designs/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * records().size()), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(bytes);
}

// hardware_concurrency may return 0 when the count is unknown, and max turns that into one thread.
// UseRealTime bases the rate on wall time, because the main thread's CPU time leaves out work done
// on other threads.
BENCHMARK(batch)
    ->Arg(1)
    ->Arg(static_cast<int>(std::max(1u, std::thread::hardware_concurrency())))
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
