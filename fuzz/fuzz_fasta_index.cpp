// libFuzzer target for the reference index check: the input is a .fai text, a NUL byte,
// and the FASTA bytes it claims to index (no NUL: the same bytes are both). Every entry
// parsed is checked against the bytes as a contig and as the file's last one; the check
// must end with an answer (no crash, no read past the bytes, no endless scan), and an
// entry it passes must describe a base at its last position.

#include "formats/vcf/fasta_index.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t split = input.find('\0');
    const std::string_view index = input.substr(0, split);
    const std::string file(split == std::string_view::npos ? input : input.substr(split + 1));
    const auto entries = zelnor::formats::parseFai(index);
    if (!entries) {
        return 0;
    }
    const zelnor::formats::FileBytes bytes = [&](std::uint64_t offset, std::size_t count) {
        return offset >= file.size() ? std::string() : file.substr(offset, count);
    };
    for (const zelnor::formats::FaiEntry& entry : *entries) {
        if (entry.name.empty() || entry.lineBases == 0 || entry.lineBytes < entry.lineBases) {
            std::abort(); // parseFai let through an entry it promises to refuse
        }
        for (const bool last : {false, true}) {
            const auto fault = zelnor::formats::faiEntryFault(entry, bytes, last);
            if (!fault && entry.length > 0 && entry.offset < file.size()) {
                const std::uint64_t lastBase =
                    entry.offset + (entry.length - 1) / entry.lineBases * entry.lineBytes +
                    (entry.length - 1) % entry.lineBases;
                if (lastBase >= file.size() || file[lastBase] == '\n' || file[lastBase] == '>') {
                    std::abort(); // passed an entry whose last base is not a base
                }
            }
        }
    }
    return 0;
}
