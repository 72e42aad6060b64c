// libFuzzer target for the population VCF of --mask-vcf: any bytes, bgzipped as a VCF
// text and indexed with tabix when they can be (or written as they are when they already
// are compressed, to reach corrupt BGZF data), looked up over stretches of two contigs,
// must give variants or one Fault of one line, never a crash. Every variant found
// overlaps the stretch asked for and has start <= end; its AF is a frequency of 0 to 1
// and, under a minimum, at least the minimum or unknown; the positions a record masks
// lie inside its text and never on its SNP.

#include "formats/fault.h"
#include "formats/input_record.h"
#include "formats/vcf/population_variants.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <htslib/bgzf.h>
#include <htslib/hts_log.h>
#include <htslib/tbx.h>
#include <optional>
#include <string>
#include <unistd.h>

namespace {

using namespace zelnor;

void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_population_variants: %s\n", what);
        std::abort();
    }
}

// A folder of this process's own for the file and its index.
const std::string& folder() {
    static const std::string path = [] {
        char name[] = "/tmp/zelnor-fuzz-pop-XXXXXX";
        require(::mkdtemp(name) != nullptr, "cannot make a folder");
        return std::string(name);
    }();
    return path;
}

bool isCompressed(const std::uint8_t* data, std::size_t size) {
    return size >= 2 && data[0] == 0x1f && data[1] == 0x8b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hts_set_log_level(HTS_LOG_OFF);
    const std::string path = folder() + "/pop.vcf.gz";
    std::filesystem::remove(path + ".tbi");
    if (isCompressed(data, size)) {
        std::FILE* out = std::fopen(path.c_str(), "wb");
        require(out != nullptr, "cannot write the file");
        require(size == 0 || std::fwrite(data, 1, size, out) == size, "cannot write the file");
        std::fclose(out);
    } else {
        BGZF* out = bgzf_open(path.c_str(), "w");
        require(out != nullptr, "cannot write the file");
        require(size == 0 || bgzf_write(out, data, size) == static_cast<ssize_t>(size),
                "cannot write the file");
        require(bgzf_close(out) == 0, "cannot write the file");
    }
    tbx_index_build(path.c_str(), 0, &tbx_conf_vcf); // a file tabix refuses has no index

    formats::PopulationMaskRules rules;
    if (size > 0 && (data[size - 1] & 1) != 0) {
        rules.minAlleleFrequency = (data[size - 1] >> 1) / 127.0;
    }
    try {
        formats::PopulationVariants variants(path, rules, [](const std::string& chrom) {
            return chrom == "chr1" || chrom == "chr2";
        });
        const struct {
            const char* chrom;
            std::size_t first;
            std::size_t last;
        } stretches[] = {{"chr1", 1, 400}, {"chr1", 350, 5000}, {"chr2", 1, 1u << 20}};
        for (const auto& stretch : stretches) {
            for (const formats::MaskedVariant& v :
                 variants.overlapping(stretch.chrom, stretch.first, stretch.last)) {
                require(v.start <= v.end, "a variant that ends before it starts");
                require(v.end >= stretch.first && v.start <= stretch.last,
                        "a variant outside the stretch");
                if (v.alleleFrequency) {
                    require(std::isfinite(*v.alleleFrequency) && *v.alleleFrequency >= 0.0 &&
                                *v.alleleFrequency <= 1.0,
                            "an AF that is not a frequency");
                    require(!rules.minAlleleFrequency ||
                                *v.alleleFrequency >= *rules.minAlleleFrequency,
                            "an AF below the minimum");
                }
            }
        }
        // A record of chr1, letters 1..300 at contig 101..400, its SNP at 251.
        formats::InputRecord record;
        record.sequence = std::string(300, 'A');
        record.location = formats::GenomeLocation{"chr1", 100, 251, "A", "G"};
        formats::maskPopulationVariants(record, variants);
        for (const std::size_t p : record.options.avoidPositions) {
            require(p >= 1 && p <= record.sequence.size(), "a masked position outside the text");
            require(p != 151, "the SNP masked");
        }
    } catch (const formats::Fault& error) {
        require(std::string(error.what()).find('\n') == std::string::npos,
                "a message of two lines");
    }
    return 0;
}
