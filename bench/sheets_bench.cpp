// The bench outputs of a batch: the order sheet of N assays as TSV and as .xlsx (with its
// plate sheet), and the assay sheet, one PDF page per assay. Drawn offscreen.
#include "design/zelnor.h"
#include "formats/order_sheet.h"
#include "formats/order_sheet_file.h"
#include "views/assay_sheet.h"

#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One designed set, the example's shape: four primers of 22 to 27 bases.
zelnor::Design exampleLike() {
    // Filled in by hand, so the sheet benchmarks depend on no design run and get the same input
    // each time.
    zelnor::Design design;
    design.status = zelnor::DesignStatus::Designed;
    design.conditions.innerPrimerNanoMolar = 200;
    design.conditions.outerPrimerNanoMolar = 200;
    design.snp.position = 301;
    design.snp.code = 'R';
    design.snp.alleles = {'A', 'G'};
    zelnor::DesignedSet set;
    set.rank = 1;
    const char* sequences[] = {"catccggaaccgaatcagtcaa", "atgtctacgagtagaggtcgattcg",
                               "tagttggagaaggagattaagaaccat", "attaagattccacgatcaagtggac"};
    const std::size_t starts[] = {53, 277, 302, 483};
    for (std::size_t i = 0; i < zelnor::primerRoleCount; ++i) {
        zelnor::DesignedPrimer& primer = set.primers[i];
        primer.sequence = sequences[i];
        primer.length = static_cast<int>(primer.sequence.size());
        primer.tm = 56.0 + static_cast<double>(i);
        // The array order is outer forward, inner forward, inner reverse, outer reverse, so the
        // first two lie on the forward strand.
        primer.strand = i == 0 || i == 1 ? zelnor::Strand::Forward : zelnor::Strand::Reverse;
        primer.start = starts[i];
        // Both ends are inclusive: the inner forward primer starts at 277 with 25 bases and ends
        // at 277 + 25 - 1 = 301, the SNP position.
        primer.end = starts[i] + primer.sequence.size() - 1;
    }
    set.primers[1].allele = 'g';
    // The reverse primer carries the complement of its allele: t here for the product of allele a
    // below.
    set.primers[2].allele = 't';
    // The size runs from the inner forward start to the outer reverse end, 507 - 277 + 1 = 231.
    set.forwardProduct = {
        zelnor::PrimerRole::InnerForward, zelnor::PrimerRole::OuterReverse, 'g', 231, 77.9, 56.3};
    set.reverseProduct = {
        zelnor::PrimerRole::InnerReverse, zelnor::PrimerRole::OuterForward, 'a', 275, 77.8, 56.3};
    set.outerProductSize = 455;
    // The outer product of 455 appears in every genotype; the heterozygote shows both allele
    // products as well.
    set.genotypes = {{{"G/G", {455, 231}}, {"A/G", {455, 275, 231}}, {"A/A", {455, 275}}}};
    design.sets.push_back(set);
    return design;
}

zelnor::formats::OrderSheet sheetOf(std::size_t assays) {
    const zelnor::Design design = exampleLike();
    zelnor::formats::OrderSheet sheet;
    for (std::size_t i = 0; i < assays; ++i) {
        // One design under a different name each time, so the sheet grows by assays of equal
        // shape.
        sheet.add("rs" + std::to_string(i), design);
    }
    return sheet;
}

void orderSheetTsv(benchmark::State& state) {
    const zelnor::formats::OrderSheet sheet = sheetOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            zelnor::formats::orderSheetText(sheet, zelnor::formats::OrderSheetFormat::Tsv));
    }
    // The count of iterations is complete only after the loop: 10 iterations over 96 assays make
    // 960 assays for the rate.
    state.counters["assays/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
BENCHMARK(orderSheetTsv)->Arg(96)->Arg(960)->Unit(benchmark::kMillisecond);

void orderSheetXlsx(benchmark::State& state) {
    const zelnor::formats::OrderSheet sheet = sheetOf(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        benchmark::DoNotOptimize(zelnor::formats::orderWorkbook(sheet));
    }
    state.counters["assays/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
// The same two sizes as the TSV benchmark, so the rates of the formats compare at equal load.
BENCHMARK(orderSheetXlsx)->Arg(96)->Arg(960)->Unit(benchmark::kMillisecond);

void assaySheetPdf(benchmark::State& state) {
    const zelnor::Design design = exampleLike();
    std::vector<zelnor::views::AssaySheetPage> pages;
    for (int i = 0; i < state.range(0); ++i) {
        // Pages are assembled before timing starts; the loop below measures rendering alone.
        pages.push_back({design, 0, QStringLiteral("rs%1").arg(i), {}});
    }
    for (auto _ : state) {
        QString error;
        benchmark::DoNotOptimize(zelnor::views::renderAssaySheet(pages, {}, error));
    }
    state.counters["pages/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * state.range(0)), benchmark::Counter::kIsRate);
}
// One page shows the fixed cost of a document, which 24 pages share out.
BENCHMARK(assaySheetPdf)->Arg(1)->Arg(24)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) {
        // Must come before the application object, which picks its platform plugin when
        // constructed. A value already set by the user is kept.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    // Written out instead of BENCHMARK_MAIN because Qt's font and painting code needs a live
    // application object while the benchmarks run. Qt takes its own arguments out first, and the
    // rest go to the benchmark library.
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
