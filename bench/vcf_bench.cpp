// Designs per second from a VCF on its reference against the FASTA batch on the same
// texts: a generated 5 Mbp reference (five contigs of 1 Mbp, fixed seed), 10000 SNVs 500
// bases apart with default parameters (400 bases a side), and a FASTA file of exactly the
// 10000 texts the VCF reader builds. Both run through the ordered parallel batch, read
// from their files and formatted as TSV (the bytes are discarded), on one thread and on
// all threads. The ratio of the two rates is the cost of the VCF path (docs/performance.md).

#include "bench/cases.h"
#include "formats/byte_source.h"
#include "formats/design_writers.h"
#include "formats/record_reader.h"
#include "formats/vcf_reader.h"
#include "run/batch_runner.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <htslib/faidx.h>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace zelnor;
namespace fs = std::filesystem;

constexpr std::size_t contigLength = 1000000;
constexpr int contigCount = 5;
constexpr std::size_t spacing = 500; // SNVs at 250, 750, ...: 2000 a contig, 10000 in all

struct Files {
    fs::path dir;
    fs::path reference;
    fs::path vcf;
    fs::path fasta;
    ~Files() { fs::remove_all(dir); }
};

const Files& files() {
    static const Files made = [] {
        Files f;
        f.dir = fs::temp_directory_path() / ("zelnor-vcf-bench-" + std::to_string(::getpid()));
        fs::create_directories(f.dir);
        f.reference = f.dir / "genome.fa";
        f.vcf = f.dir / "calls.vcf";
        f.fasta = f.dir / "calls.fa";
        std::mt19937 random(5000000);
        std::vector<std::string> contigs;
        {
            std::ofstream out(f.reference, std::ios::binary);
            for (int c = 1; c <= contigCount; ++c) {
                std::string bases(contigLength, 'A');
                for (char& b : bases) {
                    b = "ACGT"[random() % 4];
                }
                out << ">chr" << c << '\n';
                for (std::size_t k = 0; k < bases.size(); k += 60) {
                    out << bases.substr(k, 60) << '\n';
                }
                contigs.push_back(std::move(bases));
            }
        }
        if (fai_build(f.reference.c_str()) != 0) {
            throw std::runtime_error("cannot index " + f.reference.string());
        }
        std::ofstream out(f.vcf, std::ios::binary);
        out << "##fileformat=VCFv4.2\n";
        for (int c = 1; c <= contigCount; ++c) {
            out << "##contig=<ID=chr" << c << ",length=" << contigLength << ">\n";
        }
        out << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
        for (int c = 1; c <= contigCount; ++c) {
            for (std::size_t p = spacing / 2; p < contigLength; p += spacing) {
                const char ref = contigs[static_cast<std::size_t>(c - 1)][p - 1];
                const char alt = ref == 'A' ? 'G' : ref == 'G' ? 'A' : ref == 'C' ? 'T' : 'C';
                out << "chr" << c << '\t' << p << "\trs" << c << '_' << p << '\t' << ref << '\t'
                    << alt << "\t50\tPASS\t.\n";
            }
        }
        out.close();
        // The FASTA of the same texts, as the VCF reader builds them.
        formats::VcfInput input;
        input.vcfPath = f.vcf.string();
        input.referencePath = f.reference.string();
        input.flankBases = 400;
        formats::VcfReader reader(input);
        std::ofstream fasta(f.fasta, std::ios::binary);
        while (auto record = reader.next()) {
            fasta << '>' << record->name << '\n' << record->sequence << '\n';
        }
        return f;
    }();
    return made;
}

void run(benchmark::State& state, bool vcf) {
    const unsigned threads = static_cast<unsigned>(state.range(0));
    const Files& f = files();
    const auto writer = formats::makeWriter(
        formats::OutputFormat::Tsv, vcf ? formats::InputKind::Vcf : formats::InputKind::Fasta);
    const formats::RecordDesigner designer =
        formats::pipelineDesigner(zelnor::checkRequest(bench::defaultCase()));
    std::size_t records = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        formats::BatchOptions options;
        options.threads = threads;
        options.format = [&](const formats::DesignedRecord& record) {
            return writer->record(record);
        };
        options.write = [&](const formats::DesignedRecord&, const std::string& text) {
            bytes += text.size();
        };
        formats::BatchCounts counts;
        if (vcf) {
            formats::VcfInput input;
            input.vcfPath = f.vcf.string();
            input.referencePath = f.reference.string();
            input.flankBases = 400;
            formats::VcfReader reader(input);
            counts = formats::runBatch([&] { return reader.next(); }, designer,
                                       formats::InputKind::Vcf, options);
        } else {
            formats::ByteSource source(f.fasta.string());
            formats::RecordReader reader(source);
            counts = formats::runBatch([&] { return reader.next(); }, designer,
                                       formats::InputKind::Fasta, options);
        }
        records += counts.records;
    }
    state.counters["designs/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(bytes);
}

void vcfBatch(benchmark::State& state) {
    run(state, true);
}
void fastaBatch(benchmark::State& state) {
    run(state, false);
}

const int allThreads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));

BENCHMARK(fastaBatch)
    ->Arg(1)
    ->Arg(allThreads)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(vcfBatch)
    ->Arg(1)
    ->Arg(allThreads)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
