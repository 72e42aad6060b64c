// libFuzzer target for the contig table of a BWA index: the input is an .ann text, a NUL
// byte and an .amb text. The parse must end with a table or one Fault (no crash, no
// overflow, no endless loop), and a table it returns must hold together: contigs one after
// the other from 0 to the packed length, each named and not empty, every gap inside.

#include "formats/bwa_index_files.h"
#include "formats/fault.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view ann = input.substr(0, split);
    const std::string_view amb =
        split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
    try {
        const zelnor::formats::BwaIndexTable table =
            zelnor::formats::parseBwaTables(ann, amb, "g.fa");
        std::int64_t next = 0;
        for (const zelnor::formats::BwaContig& contig : table.contigs) {
            if (contig.name.empty() || contig.offset != next || contig.length <= 0) {
                std::abort();
            }
            next += contig.length;
        }
        if (table.contigs.empty() || next != table.packedLength) {
            std::abort();
        }
        for (const zelnor::formats::BwaHole& hole : table.holes) {
            if (hole.offset < 0 || hole.length <= 0 ||
                hole.offset > table.packedLength - hole.length) {
                std::abort();
            }
        }
    } catch (const zelnor::formats::Fault& fault) {
        if (fault.kind() != zelnor::formats::FaultKind::Malformed) {
            std::abort();
        }
    }
    return 0;
}
