// The population lookup against the records it was written from: a generated population
// VCF (SNVs, deletions, long symbolic deletions, gVCF reference blocks, multi-allelic
// records, missing AF values) and stretches asked for as a VCF run asks for them (moving
// forward and overlapping, then jumping back or to another contig), as .vcf.gz and as
// BCF, with and without a minimum AF: every answer is the records that overlap the stretch,
// in file order.

#include "formats/vcf/population_variants.h"
#include "tests/common/genome_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <optional>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace zelnor::formats {
namespace {

namespace fs = std::filesystem;

struct Written {
    std::string chrom;
    MaskedVariant variant;
    bool masked = true; // false for a gVCF reference block
};

TEST(PopulationVariants, EveryStretchGetsTheRecordsThatOverlapIt) {
    const fs::path dir =
        fs::temp_directory_path() / ("zelnor-population-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::mt19937 random(20261225);
    std::vector<Written> written;
    const fs::path text = dir / "pop.vcf";
    {
        std::ofstream out(text, std::ios::binary);
        out << "##fileformat=VCFv4.2\n##contig=<ID=chr1>\n##contig=<ID=chr2>\n"
            << "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End\">\n"
            << "##INFO=<ID=AF,Number=A,Type=Float,Description=\"Allele frequency\">\n"
            << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
        for (const char* chrom : {"chr1", "chr2"}) {
            for (std::size_t p = 1 + random() % 5; p < 40000; p += 1 + random() % 12) {
                const int kind = static_cast<int>(random() % 20);
                const std::string af = std::to_string((random() % 1000) / 1000.0).substr(0, 5);
                Written w{chrom, {"v" + std::to_string(written.size()), p, p, std::stod(af)}};
                std::string ref = "A";
                std::string alt = "G";
                std::string info = "AF=" + af;
                if (kind == 0) { // a deletion of up to 60 bases
                    ref = std::string(2 + random() % 60, 'A');
                    w.variant.end = p + ref.size() - 1;
                } else if (kind == 1) { // a long symbolic deletion
                    alt = "<DEL>";
                    w.variant.end = p + 100 + random() % 2000;
                    info = "END=" + std::to_string(w.variant.end) + ";" + info;
                } else if (kind == 2) { // a reference block: no variant
                    alt = "<NON_REF>";
                    w.variant.end = p + random() % 300;
                    info = "END=" + std::to_string(w.variant.end);
                    w.masked = false;
                } else if (kind == 3) { // two ALTs: the larger AF counts
                    alt = "G,T";
                    const std::string other =
                        std::to_string((random() % 1000) / 1000.0).substr(0, 5);
                    info = "AF=" + af + "," + other;
                    w.variant.alleleFrequency = std::max(std::stod(af), std::stod(other));
                } else if (kind == 4) {
                    info = "AF=.";
                    w.variant.alleleFrequency.reset();
                }
                out << chrom << '\t' << p << '\t' << w.variant.name << '\t' << ref << '\t' << alt
                    << "\t.\tPASS\t" << info << '\n';
                written.push_back(std::move(w));
            }
        }
    }
    const fs::path gz = dir / "pop.vcf.gz";
    const fs::path bcf = dir / "pop.bcf";
    test::fixtureBgzip(text, gz);
    ASSERT_EQ(tbx_index_build(gz.c_str(), 0, &tbx_conf_vcf), 0);
    test::fixtureToBcf(text, bcf);
    ASSERT_EQ(bcf_index_build(bcf.c_str(), 14), 0);

    // Stretches as records of a sorted VCF ask for them (overlapping, or with a gap between
    // two), with the jumps a region read or a new contig makes.
    struct Stretch {
        std::string chrom;
        std::size_t first;
        std::size_t last;
    };
    std::vector<Stretch> stretches;
    for (const char* chrom : {"chr1", "chr2", "chr1"}) {
        for (std::size_t at = 1; at < 42000; at += random() % 700) {
            const std::size_t first = at > 400 ? at - 400 : 1;
            stretches.push_back({chrom, first, at + 400});
            if (random() % 40 == 0) {
                at = at > 5000 ? at - 5000 : 1; // back
            } else if (random() % 10 == 0) {
                at += 3000; // a gap between two records' stretches
            }
        }
    }
    for (const std::optional<double> minimum : {std::optional<double>(), std::optional(0.3)}) {
        for (const fs::path& file : {gz, bcf}) {
            SCOPED_TRACE(file.filename().string() + (minimum ? " with a minimum" : ""));
            PopulationVariants variants(file.string(), PopulationMaskRules{minimum},
                                        [](const std::string&) { return true; });
            for (const Stretch& s : stretches) {
                std::vector<MaskedVariant> expected;
                for (const Written& w : written) {
                    const MaskedVariant& v = w.variant;
                    if (w.chrom == s.chrom && w.masked && v.end >= s.first && v.start <= s.last &&
                        (!minimum || !v.alleleFrequency || *v.alleleFrequency >= *minimum)) {
                        expected.push_back(v);
                    }
                }
                const std::vector<MaskedVariant> found =
                    variants.overlapping(s.chrom, s.first, s.last);
                ASSERT_EQ(found, expected) << s.chrom << ":" << s.first << "-" << s.last;
            }
        }
    }
    fs::remove_all(dir);
}

} // namespace
} // namespace zelnor::formats
