// libFuzzer target for the VCF record path: any bytes, as a VCF file (text, gzip or BGZF,
// BCF) on a fixed two-contig reference, must give records or one Fault, never a
// crash. Every record keeps its place (chrom, POS); a skipped one says why; a designed
// one is the reference's bases around its POS with one IUPAC code at POS, its nearby
// variants overlap the text and its avoided positions lie inside it; every writer
// formats every record's design.

#include "design/pipeline/pipeline_testing.h"
#include "formats/design_writers.h"
#include "formats/fault.h"
#include "formats/vcf_reader.h"
#include "fuzz/vcf_fuzz_reference.h"

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <htslib/faidx.h>
#include <htslib/hts_log.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

using namespace zelnor;

// Aborts instead of throwing, so a failed check cannot end in the catch for Fault below and pass
// as a refused input.
void require(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "fuzz_vcf_reader: %s\n", what);
        std::abort();
    }
}

// The reference, written once per process into a folder of its own with its index.
const std::string& referencePath() {
    // The static initializer runs on the first call only; later inputs reuse the same file and
    // index.
    static const std::string path = [] {
        // A writable array, because mkdtemp puts the folder's real name over the X's.
        char folder[] = "/tmp/zelnor-fuzz-vcf-XXXXXX";
        require(::mkdtemp(folder) != nullptr, "cannot make a folder for the reference");
        const std::string file = std::string(folder) + "/ref.fa";
        std::ofstream out(file, std::ios::binary);
        for (std::size_t contig = 1; contig <= 2; ++contig) {
            const std::string bases = fuzzcheck::fuzzReferenceContig(contig);
            out << ">chr" << contig << '\n';
            // A .fai entry holds one line length per contig, so every line but the last must have
            // the same 60 bases.
            for (std::size_t k = 0; k < bases.size(); k += 60) {
                out << bases.substr(k, 60) << '\n';
            }
        }
        // Closing flushes the stream; fai_build reads the file by its path and would otherwise
        // miss buffered bases.
        out.close();
        require(fai_build(file.c_str()) == 0, "cannot index the reference");
        return file;
    }();
    return path;
}

// The six codes that stand for two bases, in upper case only: a lower-case code at POS fails the
// check.
bool isCode(char c) {
    return std::string_view("MRWSYK").find(c) != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    hts_set_log_level(HTS_LOG_OFF);
    const std::string& reference = referencePath();
    const int fd = ::memfd_create("fuzz-vcf", 0);
    if (fd < 0) {
        return 0;
    }
    // A short write also drops the input, as the reader would otherwise see a cut file.
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    // Short windows keep each design quick whatever the input.
    ParameterTexts texts;
    texts.minfragsize = "40";
    texts.maxfragsize = "120";
    texts.minpl = "20";
    texts.maxpl = "22";
    const auto tsv = formats::makeWriter(formats::OutputFormat::Tsv, formats::InputKind::Vcf);
    const auto json = formats::makeWriter(formats::OutputFormat::Json, formats::InputKind::Vcf);
    const auto report = formats::makeWriter(formats::OutputFormat::Report, formats::InputKind::Vcf);
    formats::VcfInput input;
    // Opening this path gives the reader a file position of its own at 0, not the end where write
    // left fd. The descriptor must stay open while the reader is in use.
    input.vcfPath = "/proc/self/fd/" + std::to_string(fd);
    input.referencePath = reference;
    input.flankBases = 120;
    // The low bit of the last byte picks the mode, so the fuzzer reaches both; the byte stays part
    // of the VCF as well.
    input.avoidVariants = size > 0 && (data[size - 1] & 1) != 0;
    try {
        formats::VcfReader reader(input);
        std::size_t index = 0;
        while (auto record = reader.next()) {
            // Skipped records take an index too, so the count from 0 has no gaps.
            require(record->index == index++, "records out of order");
            require(record->location.has_value(), "a record without its place");
            formats::DesignedRecord designed;
            designed.index = record->index;
            designed.name = record->name;
            designed.kind = formats::InputKind::Vcf;
            designed.location = record->location;
            designed.nearbyVariants = record->nearbyVariants;
            if (record->skipped) {
                require(!record->skipped->empty(), "a skip without its reason");
                designed.skipped = record->skipped;
            } else {
                const formats::GenomeLocation& at = *record->location;
                require(at.chrom == "chr1" || at.chrom == "chr2", "a contig the reference lacks");
                const std::size_t contig = at.chrom == "chr1" ? 1 : 2;
                std::size_t codes = 0;
                for (std::size_t k = 0; k < record->sequence.size(); ++k) {
                    // offset counts the contig bases before the text, and contig positions start
                    // at 1. With offset 100, k = 0 is position 101, and a POS of 251 is met at k =
                    // 150.
                    const std::size_t position = at.offset + k + 1;
                    const char c = record->sequence[k];
                    if (position == at.position) {
                        require(isCode(c), "no code at POS");
                        ++codes;
                    } else {
                        // Case is ignored in the flanks. The cast keeps a negative char from
                        // reaching toupper, where it would be undefined.
                        require(std::toupper(static_cast<unsigned char>(c)) ==
                                    fuzzcheck::fuzzReferenceBase(contig, position),
                                "a flank base that is not the reference's");
                    }
                }
                // Fails when POS lies outside the text, since the loop then never reaches it.
                require(codes == 1, "not one code");
                for (const formats::KnownVariant& v : record->nearbyVariants) {
                    // The text covers offset + 1 to offset + size, both included. With offset 100,
                    // a variant at 95 to 101 touches the first base and passes, while one at 95 to
                    // 100 fails.
                    require(v.start <= at.offset + record->sequence.size() && v.end > at.offset &&
                                v.start <= v.end,
                            "a nearby variant outside the text");
                }
                // These positions count from 1 within the text, not along the contig.
                for (const std::size_t p : record->options.avoidPositions) {
                    require(p >= 1 && p <= record->sequence.size(), "an avoided position outside");
                }
                DesignWorkspace scratch;
                designed.design = runDesign(record->sequence, texts, record->options, scratch);
            }
            // Skipped records come here too, without a design, and each writer must still give
            // some text for them.
            require(!tsv->record(designed).empty() && !json->record(designed).empty() &&
                        !report->record(designed).empty(),
                    "a writer wrote nothing");
        }
    } catch (const formats::Fault& error) {
        // A Fault is an accepted end, even after some records were read; only its message is
        // checked, which must stay on one line.
        require(std::string(error.what()).find('\n') == std::string::npos,
                "a message of two lines");
    }
    ::close(fd);
    return 0;
}
