// Designs per second from a VCF on its reference against the FASTA batch on the same
// texts: a generated 5 Mbp reference (five contigs of 1 Mbp, fixed seed), 10000 SNVs 500
// bases apart with default parameters (400 bases a side), and a FASTA file of exactly the
// 10000 texts the VCF reader builds. Both run through the ordered parallel batch, read
// from their files and formatted as TSV (the bytes are discarded), on one thread and on
// all threads. The ratio of the two rates is the cost of the VCF path (docs/performance.md).
// The masked VCF batch adds --mask-vcf: a population VCF with a variant every 100 bases
// (bgzipped, tabix-indexed; 50000 records, 8 under each record's text, about the density
// of common human variants) looked up for every record in the serial reading stage;
// readOnly times that stage alone, without a population, with that one and with one of a
// variant every 10 bases (500000 records, 80 under each text).

#include "bench/cases.h"
#include "formats/byte_source.h"
#include "formats/design_writers.h"
#include "formats/record_reader.h"
#include "formats/vcf/population_variants.h"
#include "formats/vcf_reader.h"
#include "run/batch_runner.h"

#include <benchmark/benchmark.h>
#include <filesystem>
#include <fstream>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/tbx.h>
#include <memory>
#include <optional>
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
    fs::path population[2]; // a variant every 10 and every 100 bases; bgzipped, with .tbi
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
        // The populations: a variant every 10 and every 100 bases, AF from 0.1 to 0.5.
        for (const std::size_t every : {10, 100}) {
            fs::path& path = f.population[every == 10 ? 0 : 1];
            path = f.dir / ("population" + std::to_string(every) + ".vcf.gz");
            std::string text = "##fileformat=VCFv4.2\n";
            for (int c = 1; c <= contigCount; ++c) {
                text += "##contig=<ID=chr" + std::to_string(c) + ">\n";
            }
            text += "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n";
            text += "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
            for (int c = 1; c <= contigCount; ++c) {
                const std::string& bases = contigs[static_cast<std::size_t>(c - 1)];
                for (std::size_t p = 5; p < contigLength; p += every) {
                    const char ref = bases[p - 1];
                    const char alt = ref == 'A' ? 'G' : ref == 'G' ? 'A' : ref == 'C' ? 'T' : 'C';
                    text += "chr" + std::to_string(c) + '\t' + std::to_string(p) + "\tpop" +
                            std::to_string(p) + '\t' + ref + '\t' + alt + "\t.\tPASS\tAF=0." +
                            std::to_string(1 + random() % 500) + '\n';
                }
            }
            BGZF* out = bgzf_open(path.c_str(), "w");
            if (out == nullptr || bgzf_write(out, text.data(), text.size()) < 0 ||
                bgzf_close(out) != 0 || tbx_index_build(path.c_str(), 0, &tbx_conf_vcf) != 0) {
                throw std::runtime_error("cannot write " + path.string());
            }
        }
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

enum class Input { Fasta, Vcf, MaskedVcf };

// The records of the VCF, each masked by population 0 (a variant every 10 bases) or 1
// (every 100) when one is asked for.
struct VcfRecords {
    explicit VcfRecords(std::optional<int> masked) : reader(vcfInput()) {
        if (masked) {
            population = std::make_unique<formats::PopulationVariants>(
                files().population[*masked].string(), formats::PopulationMaskRules{},
                [this](const std::string& chrom) { return reader.hasContig(chrom); });
        }
    }
    static formats::VcfInput vcfInput() {
        formats::VcfInput input;
        input.vcfPath = files().vcf.string();
        input.referencePath = files().reference.string();
        input.flankBases = 400;
        return input;
    }
    std::optional<formats::InputRecord> next() {
        std::optional<formats::InputRecord> record = reader.next();
        if (record && population) {
            formats::maskPopulationVariants(*record, *population);
        }
        return record;
    }
    formats::VcfReader reader;
    std::unique_ptr<formats::PopulationVariants> population;
};

void run(benchmark::State& state, Input kind) {
    const bool vcf = kind != Input::Fasta;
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
            VcfRecords records(kind == Input::MaskedVcf ? std::optional(1) : std::nullopt);
            counts = formats::runBatch([&] { return records.next(); }, designer,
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
    run(state, Input::Vcf);
}
void maskedVcfBatch(benchmark::State& state) {
    run(state, Input::MaskedVcf);
}
void fastaBatch(benchmark::State& state) {
    run(state, Input::Fasta);
}

// The serial reading stage alone: every record read (and masked), none designed. 0: no
// population; 1: a variant every 10 bases; 2: every 100.
void readOnly(benchmark::State& state) {
    std::size_t records = 0;
    std::size_t masked = 0;
    for (auto _ : state) {
        VcfRecords input(state.range(0) == 0 ? std::nullopt
                                             : std::optional(static_cast<int>(state.range(0) - 1)));
        while (auto record = input.next()) {
            ++records;
            masked += record->maskedVariants.size();
        }
    }
    state.counters["records/s"] =
        benchmark::Counter(static_cast<double>(records), benchmark::Counter::kIsRate);
    state.counters["masked/record"] =
        static_cast<double>(masked) / static_cast<double>(std::max<std::size_t>(records, 1));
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
BENCHMARK(maskedVcfBatch)
    ->Arg(1)
    ->Arg(allThreads)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();
BENCHMARK(readOnly)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

BENCHMARK_MAIN();
