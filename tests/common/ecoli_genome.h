// The CI genome of the specificity tests and benchmarks: E. coli K-12 MG1655 (4.6 Mb) from
// Debian's ragout-examples, copied into the build tree once and indexed there by the code
// under test (a few seconds); later runs reuse the index. Also read whole, for the
// exhaustive scanner.
#pragma once

#include "tests/oracle/site_scanner.h"

#include <filesystem>
#include <stdexcept>
#include <string>
#include <unistd.h>
#include <vector>
#include <zlib.h>

namespace zelnor::testing {

// Where the copy lives (ZELNOR_GENOME_CACHE_DIR, the build tree) and where it comes from.
inline std::string ecoliFasta() {
    namespace fs = std::filesystem;
    const fs::path source = ZELNOR_ECOLI_FASTA;
    const fs::path dir = ZELNOR_GENOME_CACHE_DIR;
    const fs::path copy = dir / source.filename();
    if (!fs::exists(copy)) {
        fs::create_directories(dir);
        // Copied under a temporary name and renamed: test processes run side by side.
        const fs::path part = copy.string() + ".part" + std::to_string(::getpid());
        fs::copy_file(source, part, fs::copy_options::overwrite_existing);
        fs::rename(part, copy);
    }
    return copy.string();
}

// The contigs of a (gzipped) FASTA, upper case as written.
inline std::vector<oracle::PlainContig> readFastaContigs(const std::string& path) {
    gzFile in = gzopen(path.c_str(), "rb");
    if (!in) {
        throw std::runtime_error("cannot read " + path);
    }
    std::string text;
    char buffer[1 << 16];
    int got = 0;
    while ((got = gzread(in, buffer, sizeof buffer)) > 0) {
        text.append(buffer, static_cast<std::size_t>(got));
    }
    gzclose(in);
    std::vector<oracle::PlainContig> contigs;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(at, end - at);
        if (!line.empty() && line[0] == '>') {
            contigs.push_back({line.substr(1, line.find_first_of(" \t") - 1), {}});
        } else if (!contigs.empty()) {
            for (char c : line) {
                if (c != '\r' && c != ' ') {
                    contigs.back().bases += c;
                }
            }
        }
        at = end + 1;
    }
    return contigs;
}

} // namespace zelnor::testing
