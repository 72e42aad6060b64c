// The fixed reference of the VCF reader's fuzz target and its seed corpus: two contigs
// whose bases follow from a formula, so fuzz/make_vcf_corpus.py writes seeds whose REF
// columns match without reading any file. chr2 holds a gap of N (bases 121..140).
#pragma once

#include <cstddef>
#include <string>

namespace zelnor::fuzzcheck {

inline char fuzzReferenceBase(std::size_t contig, std::size_t position) {
    if (contig == 2 && position >= 121 && position <= 140) {
        return 'N';
    }
    const std::size_t k = position * 7 + contig * 13 + (position * position) / 11;
    return "ACGT"[k % 4];
}

inline std::string fuzzReferenceContig(std::size_t contig) {
    const std::size_t length = contig == 1 ? 600 : 300;
    std::string bases;
    for (std::size_t p = 1; p <= length; ++p) {
        bases.push_back(fuzzReferenceBase(contig, p));
    }
    return bases;
}

} // namespace zelnor::fuzzcheck
