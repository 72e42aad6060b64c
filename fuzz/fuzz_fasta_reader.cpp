// libFuzzer target for the record reader: any bytes, as a file, must give records (plain
// text or FASTA, gzip or not) or one Fault, never a crash; every FASTA record is
// either refused by the reader with a reason or handed to the design as a text of bases,
// codes and skipped characters only; and every writer formats every record's design.

#include "design/pipeline/pipeline_testing.h"
#include "formats/byte_source.h"
#include "formats/design_writers.h"
#include "formats/fault.h"
#include "formats/record_reader.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace {

bool designable(char c) {
    switch (c) {
    case 'a':
    case 'c':
    case 'g':
    case 't':
    case 'A':
    case 'C':
    case 'G':
    case 'T':
    case 'm':
    case 'r':
    case 'w':
    case 's':
    case 'y':
    case 'k':
    case 'M':
    case 'R':
    case 'W':
    case 'S':
    case 'Y':
    case 'K':
        return true;
    default:
        return c == ' ' || c == '\t' || (c >= '0' && c <= '9');
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace zelnor;
    const int fd = ::memfd_create("fuzz-input", 0);
    if (fd < 0) {
        return 0;
    }
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    // Short windows keep each design quick whatever the input.
    ParameterTexts texts;
    texts.maxfragsize = "150";
    texts.minpl = "20";
    texts.maxpl = "22";
    const auto tsv = formats::makeWriter(formats::OutputFormat::Tsv);
    const auto json = formats::makeWriter(formats::OutputFormat::Json);
    const auto report = formats::makeWriter(formats::OutputFormat::Report);
    try {
        formats::ByteSource source(path);
        formats::RecordReader reader(source);
        while (auto record = reader.next()) {
            formats::DesignedRecord designed;
            designed.index = record->index;
            designed.name = record->name;
            designed.kind = reader.kind();
            if (record->refused) {
                const Design& refused = *record->refused;
                // The FASTA reader's own refusal says why in words; the scan's, which the
                // reader gives as the design would, names its kind.
                const bool scanRefusal = refused.refusal == RefusalKind::InvalidSequence ||
                                         refused.refusal == RefusalKind::NoSnp ||
                                         refused.refusal == RefusalKind::MoreThanOneSnp;
                if (refused.status != DesignStatus::Refused ||
                    (refused.detail.text.empty() && !scanRefusal)) {
                    std::abort();
                }
                designed.design = *record->refused;
            } else {
                if (reader.kind() == formats::InputKind::Fasta) {
                    for (const char c : record->sequence) {
                        if (!designable(c)) {
                            std::abort(); // the reader let a character through to the design
                        }
                    }
                    if (record->name.empty()) {
                        std::abort();
                    }
                }
                designed.design = runDesign(record->sequence, texts);
            }
            if (tsv->record(designed).empty() || json->record(designed).empty()) {
                std::abort();
            }
            static_cast<void>(report->record(designed));
        }
    } catch (const formats::Fault&) {
        // A corrupt gzip stream: the one clear error is the expected end.
    }
    ::close(fd);
    return 0;
}
