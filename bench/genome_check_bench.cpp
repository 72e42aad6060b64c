// The genome specificity check: building BWA's index, and checking a default design (its
// 20 sets) against a genome, one core, median over 200 designed windows of that genome.
//
// Genomes: E. coli K-12 MG1655 (4.6 Mb, Debian's ragout-examples) and, by hand only, 70 Mb
// of human chrX (hs37chrXtrunc.fa.gz, Debian's smalt-examples; its index takes minutes):
//   ZELNOR_BENCH_CHRX=1 build/bench/genome_check_bench
// The indexes are kept in build/genomes (or the folder ZELNOR_BENCH_GENOMES names, so
// that several build trees share one chrX index) and reused; the build benchmarks index a
// fresh copy in a temporary folder and report the builder's peak memory (ru_maxrss of the
// child that runs the library).
#include "design/genome_check/genome_check.h"
#include "design/zelnor.h"
#include "formats/bwa_genome_index.h"
#include "tests/common/ecoli_genome.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

namespace {

using namespace zelnor;
namespace fs = std::filesystem;

constexpr const char* chrXSource = "/usr/share/doc/smalt/test/data/hs37chrXtrunc.fa.gz";

// The processor time of the calling thread, ms: the check's own work, whatever else
// the machine runs (the wall clock counts the time another process holds the core).
double threadMilliseconds() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool chrXAsked() {
    const char* asked = std::getenv("ZELNOR_BENCH_CHRX");
    return asked != nullptr && std::string(asked) == "1";
}

// A copy of a genome in the cache folder (indexed there once).
std::string cachedCopy(const std::string& source) {
    const char* shared = std::getenv("ZELNOR_BENCH_GENOMES");
    const fs::path folder =
        shared != nullptr && *shared != '\0' ? fs::path(shared) : fs::path(ZELNOR_GENOME_CACHE_DIR);
    const fs::path copy = folder / fs::path(source).filename();
    if (!fs::exists(copy)) {
        fs::create_directories(copy.parent_path());
        fs::copy_file(source, copy);
    }
    return copy.string();
}

void indexBuild(benchmark::State& state, const std::string& source) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelnor-index-bench-" + std::to_string(::getpid()));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string fasta = (dir / fs::path(source).filename()).string();
        fs::copy_file(source, fasta);
        state.ResumeTiming();
        formats::buildBwaIndex(fasta, [](const std::string&) {});
    }
    rusage children{};
    ::getrusage(RUSAGE_CHILDREN, &children);
    state.counters["builder_peak_MB"] = static_cast<double>(children.ru_maxrss) / 1024.0;
    std::uintmax_t bytes = 0;
    for (const char* suffix : formats::bwaIndexSuffixes) {
        bytes += fs::file_size((dir / fs::path(source).filename()).string() + suffix);
    }
    state.counters["index_MB"] = static_cast<double>(bytes) / 1e6;
    fs::remove_all(dir);
}

void indexBuildEcoli(benchmark::State& state) {
    indexBuild(state, ZELNOR_ECOLI_FASTA);
}
BENCHMARK(indexBuildEcoli)->Unit(benchmark::kSecond)->Iterations(1);

void indexBuildChrX(benchmark::State& state) {
    if (!chrXAsked()) {
        state.SkipWithError("by hand only: ZELNOR_BENCH_CHRX=1");
        return;
    }
    indexBuild(state, chrXSource);
}
BENCHMARK(indexBuildChrX)->Unit(benchmark::kSecond)->Iterations(1);

// 200 windows of 601 bases spread evenly over the genome, each designed with the
// window's defaults (the middle base written as its code with a transition); windows
// with a gap or without a set are passed over.
struct Windows {
    std::unique_ptr<formats::BwaGenomeIndex> index;
    std::string contig;
    std::vector<Design> designs;
    std::vector<GenomeLocus> loci;
};

Windows windowsOf(const std::string& fasta) {
    Windows w;
    w.index = formats::BwaGenomeIndex::open(fasta, [](const std::string&) {});
    const std::vector<oracle::PlainContig> contigs = testing::readFastaContigs(fasta);
    const std::string& bases = contigs.front().bases;
    w.contig = w.index->contigs().front().name;
    const DesignRequest request = checkRequest(ParameterTexts{}, DesignOptions{});
    DesignScratch scratch;
    const std::size_t step = bases.size() / 997;
    for (std::size_t at = step; at + 400 < bases.size() && w.designs.size() < 200; at += step) {
        std::string record = bases.substr(at - 300, 601);
        if (record.find_first_not_of("ACGTacgt") != std::string::npos) {
            continue;
        }
        const char ref = static_cast<char>(std::toupper(static_cast<unsigned char>(record[300])));
        record[300] = (ref == 'A' || ref == 'G') ? 'R' : 'Y';
        Design design = runDesign(record, request, scratch);
        if (design.status != DesignStatus::Designed) {
            continue;
        }
        w.designs.push_back(std::move(design));
        w.loci.push_back({w.contig, at - 300, false});
    }
    return w;
}

void checkDesigns(benchmark::State& state, const std::string& fasta) {
    const Windows w = windowsOf(fasta);
    std::vector<double> ms;
    std::vector<double> cpu;
    std::size_t sets = 0;
    std::size_t notSpecific = 0;
    std::size_t k = 0;
    for (auto _ : state) {
        const std::size_t i = k++ % w.designs.size();
        Design design = w.designs[i];
        const auto started = std::chrono::steady_clock::now();
        const double cpuStarted = threadMilliseconds();
        // A fresh check per design: no site is known from an earlier one.
        SpecificityCheck check(*w.index, fasta, SpecificityRules{});
        check.checkSets(design, w.loci[i]);
        const double took =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started)
                .count();
        cpu.push_back(threadMilliseconds() - cpuStarted);
        state.SetIterationTime(took / 1000.0);
        ms.push_back(took);
        sets += design.sets.size();
        for (const DesignedSet& set : design.sets) {
            notSpecific += set.specificity->specific ? 0 : 1;
        }
        benchmark::DoNotOptimize(design);
    }
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["p90_ms"] = ms[ms.size() * 9 / 10];
    std::sort(cpu.begin(), cpu.end());
    state.counters["cpu_median_ms"] = cpu[cpu.size() / 2];
    state.counters["windows"] = static_cast<double>(w.designs.size());
    state.counters["sets_per_design"] = static_cast<double>(sets) / static_cast<double>(ms.size());
    state.counters["not_specific_share"] =
        static_cast<double>(notSpecific) / static_cast<double>(sets);
    state.counters["index_MB_in_memory"] = static_cast<double>(w.index->memoryBytes()) / 1e6;
}

void checkDesignEcoli(benchmark::State& state) {
    checkDesigns(state, testing::ecoliFasta());
}
BENCHMARK(checkDesignEcoli)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

void checkDesignChrX(benchmark::State& state) {
    if (!chrXAsked()) {
        state.SkipWithError("by hand only: ZELNOR_BENCH_CHRX=1");
        return;
    }
    checkDesigns(state, cachedCopy(chrXSource));
}
BENCHMARK(checkDesignChrX)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(200);

} // namespace

BENCHMARK_MAIN();
