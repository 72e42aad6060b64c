// A small genome and a VCF of every kind of record, written at test time: random contigs
// (fixed seed), SNVs alone and in clusters, indels, multi-allelic, symbolic and missing
// ALTs, a REF that differs from the reference, SNVs at contig ends and next to a gap of
// N, a position beyond its contig's end and a contig the reference does not have. Then
// bgzipped and indexed through htslib, as .vcf, .vcf.gz (+ .tbi) and .bcf (+ .csi).
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <htslib/bgzf.h>
#include <htslib/faidx.h>
#include <htslib/hts.h>
#include <htslib/tbx.h>
#include <htslib/vcf.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace zelnor::test {

struct FixtureContig {
    std::string name;
    std::string bases; // upper case
};

// One VCF record of the fixture and what the reader must make of it.
struct FixtureCall {
    std::string chrom;
    std::size_t position = 0;
    std::string id; // "." for none
    std::string ref;
    std::string alt;
    std::string info = ".";
    std::string skip; // the skip reason's leading words, or empty for an SNV that is designed

    // Whether the record is a known variant for the records near it: any ALT but a gVCF
    // reference block's.
    bool isVariant() const { return alt != "." && alt != "<NON_REF>" && alt != "<*>"; }
};

struct GenomeFixture {
    std::filesystem::path dir;
    std::vector<FixtureContig> contigs;
    std::vector<FixtureCall> calls;  // in file order
    std::filesystem::path reference; // FASTA, no index yet
    std::filesystem::path vcf;       // plain text
    std::filesystem::path vcfGz;     // bgzipped, with .tbi
    std::filesystem::path bcf;       // with .csi

    const FixtureContig* contig(const std::string& name) const {
        for (const FixtureContig& c : contigs) {
            if (c.name == name) {
                return &c;
            }
        }
        return nullptr;
    }
    // The record's name as zelnor-cli writes it.
    static std::string nameOf(const FixtureCall& call) {
        return call.id != "." ? call.id
                              : call.chrom + ":" + std::to_string(call.position) + ":" + call.ref +
                                    ":" + call.alt;
    }
};

inline std::string fixtureRandomBases(std::mt19937& random, std::size_t count) {
    std::string out(count, 'A');
    for (char& c : out) {
        c = "ACGT"[random() % 4];
    }
    return out;
}

inline char otherBase(char base, int step = 1) {
    const std::string bases = "ACGT";
    return bases[(bases.find(base) + static_cast<std::size_t>(step)) % 4];
}

// Writes a VCF text's bytes to a BGZF file.
inline void fixtureBgzip(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::ifstream in(from, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    BGZF* out = bgzf_open(to.c_str(), "w");
    if (out == nullptr || bgzf_write(out, text.data(), text.size()) < 0 || bgzf_close(out) != 0) {
        throw std::runtime_error("cannot bgzip " + to.string());
    }
}

// The same records as BCF.
inline void fixtureToBcf(const std::filesystem::path& from, const std::filesystem::path& to) {
    htsFile* in = hts_open(from.c_str(), "r");
    htsFile* out = hts_open(to.c_str(), "wb");
    bcf_hdr_t* header = in != nullptr ? bcf_hdr_read(in) : nullptr;
    if (header == nullptr || out == nullptr || bcf_hdr_write(out, header) != 0) {
        throw std::runtime_error("cannot write " + to.string());
    }
    bcf1_t* record = bcf_init();
    while (bcf_read(in, header, record) == 0) {
        if (bcf_write(out, header, record) != 0) {
            throw std::runtime_error("cannot write " + to.string());
        }
    }
    bcf_destroy(record);
    bcf_hdr_destroy(header);
    hts_close(in);
    if (hts_close(out) != 0) {
        throw std::runtime_error("cannot write " + to.string());
    }
}

// Writes a FASTA file with 60 bases a line.
inline void fixtureWriteFasta(const std::filesystem::path& path,
                              const std::vector<FixtureContig>& contigs) {
    std::ofstream out(path, std::ios::binary);
    for (const FixtureContig& c : contigs) {
        out << '>' << c.name << '\n';
        for (std::size_t k = 0; k < c.bases.size(); k += 60) {
            out << c.bases.substr(k, 60) << '\n';
        }
    }
}

inline void fixtureWriteVcf(const std::filesystem::path& path,
                            const std::vector<FixtureContig>& contigs,
                            const std::vector<std::string>& extraContigs,
                            const std::vector<FixtureCall>& calls) {
    std::ofstream out(path, std::ios::binary);
    out << "##fileformat=VCFv4.2\n";
    for (const FixtureContig& c : contigs) {
        out << "##contig=<ID=" << c.name << ",length=" << c.bases.size() << ">\n";
    }
    for (const std::string& name : extraContigs) {
        out << "##contig=<ID=" << name << ">\n";
    }
    out << "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End position\">\n";
    out << "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n";
    for (const FixtureCall& c : calls) {
        out << c.chrom << '\t' << c.position << '\t' << c.id << '\t' << c.ref << '\t' << c.alt
            << "\t50\tPASS\t" << c.info << '\n';
    }
}

// The files of a VCF text: bgzipped with a .tbi, and as BCF with a .csi.
inline void fixtureCompressAndIndex(const std::filesystem::path& vcf,
                                    const std::filesystem::path& vcfGz,
                                    const std::filesystem::path& bcf) {
    fixtureBgzip(vcf, vcfGz);
    if (tbx_index_build(vcfGz.c_str(), 0, &tbx_conf_vcf) != 0) {
        throw std::runtime_error("cannot index " + vcfGz.string());
    }
    fixtureToBcf(vcf, bcf);
    if (bcf_index_build(bcf.c_str(), 14) != 0) {
        throw std::runtime_error("cannot index " + bcf.string());
    }
}

inline GenomeFixture makeGenomeFixture(const std::filesystem::path& dir) {
    GenomeFixture f;
    f.dir = dir;
    std::filesystem::create_directories(dir);
    std::mt19937 random(20261222);
    f.contigs = {{"chr1", fixtureRandomBases(random, 6000)},
                 {"chr2", fixtureRandomBases(random, 2500)},
                 {"chr3", fixtureRandomBases(random, 1200)}};
    // A gap of N in chr2, 1201..1260.
    f.contigs[1].bases.replace(1200, 60, std::string(60, 'N'));

    const auto base = [&](const std::string& chrom, std::size_t position) {
        return f.contig(chrom)->bases[position - 1];
    };
    const auto snv = [&](const std::string& chrom, std::size_t position, std::string id,
                         std::string skip = {}) {
        const char ref = base(chrom, position);
        f.calls.push_back({chrom, position, std::move(id), std::string(1, ref),
                           std::string(1, otherBase(ref)), ".", std::move(skip)});
    };
    // chr1: SNVs apart, then a cluster whose members lie under one another's primers.
    snv("chr1", 450, "rs1");
    snv("chr1", 900, ".");
    snv("chr1", 1400, "rs3");
    for (std::size_t p : {2000, 2040, 2090, 2150, 2230, 2330}) {
        snv("chr1", p, "c" + std::to_string(p));
    }
    f.calls.push_back({"chr1", 2700, "del1",
                       std::string() + base("chr1", 2700) + base("chr1", 2701) + base("chr1", 2702),
                       std::string(1, base("chr1", 2700)), ".", "indel"});
    f.calls.push_back({"chr1", 2900, "ins1", std::string(1, base("chr1", 2900)),
                       std::string(1, base("chr1", 2900)) + "AC", ".", "indel"});
    f.calls.push_back({"chr1", 3200, "multi1", std::string(1, base("chr1", 3200)),
                       std::string(1, otherBase(base("chr1", 3200), 1)) + "," +
                           std::string(1, otherBase(base("chr1", 3200), 2)),
                       ".", "multi-allelic"});
    f.calls.push_back({"chr1", 3500, "mismatch1", std::string(1, otherBase(base("chr1", 3500), 1)),
                       std::string(1, otherBase(base("chr1", 3500), 2)), ".",
                       "REF differs from the reference"});
    f.calls.push_back(
        {"chr1", 3800, "mnp1", std::string() + base("chr1", 3800) + base("chr1", 3801),
         std::string() + otherBase(base("chr1", 3800)) + otherBase(base("chr1", 3801)), ".",
         "multi-base substitution"});
    f.calls.push_back({"chr1", 4100, "sv1", std::string(1, base("chr1", 4100)), "<DEL>", "END=5000",
                       "symbolic ALT"});
    f.calls.push_back(
        {"chr1", 4600, "ref1", std::string(1, base("chr1", 4600)), ".", ".", "missing ALT"});
    snv("chr1", 5000, "rs5");
    snv("chr1", 6000, "end1"); // the contig's last base: no right flank, the design refuses it
    // chr2: an SNV right after the N gap (a short left flank), one further on.
    snv("chr2", 1290, "gap1");
    // A gVCF reference block over rs7: no variant, so under no primer.
    f.calls.push_back({"chr2", 1650, "block1", std::string(1, base("chr2", 1650)), "<NON_REF>",
                       "END=1750", "symbolic ALT"});
    snv("chr2", 1700, "rs7");
    // chr3: an SNV at its first base, one inside, and a record beyond its end.
    snv("chr3", 1, "start1");
    snv("chr3", 600, "rs8");
    f.calls.push_back({"chr3", 1300, "beyond1", "A", "G", ".", "position beyond the contig end"});
    // A contig of the calls that the reference does not have.
    f.calls.push_back({"chrUn", 100, "unknown1", "A", "G", ".", "contig not in the reference"});

    f.reference = dir / "ref.fa";
    f.vcf = dir / "calls.vcf";
    f.vcfGz = dir / "calls.vcf.gz";
    f.bcf = dir / "calls.bcf";
    fixtureWriteFasta(f.reference, f.contigs);
    fixtureWriteVcf(f.vcf, f.contigs, {"chrUn"}, f.calls);
    fixtureCompressAndIndex(f.vcf, f.vcfGz, f.bcf);
    return f;
}

// Contigs longer than an index's 16,384-base window (chr1 54,000 bases, chrX 36,000:
// three and two stretches of 18,000), with an SNV about every 997 bases to both ends, so
// that every stretch of a few thousand bases holds records, and one record beyond chrX's
// end.
inline GenomeFixture makeLongGenomeFixture(const std::filesystem::path& dir) {
    GenomeFixture f;
    f.dir = dir;
    std::filesystem::create_directories(dir);
    std::mt19937 random(20261225);
    f.contigs = {{"chr1", fixtureRandomBases(random, 54000)},
                 {"chrX", fixtureRandomBases(random, 36000)}};
    for (const FixtureContig& contig : f.contigs) {
        for (std::size_t p = 300; p <= contig.bases.size(); p += 997) {
            const char ref = contig.bases[p - 1];
            f.calls.push_back({contig.name, p, contig.name + "_" + std::to_string(p),
                               std::string(1, ref), std::string(1, otherBase(ref)), ".", ""});
        }
    }
    f.calls.push_back(
        {"chrX", 36050, "chrX_beyond", "A", "G", ".", "position beyond the contig end"});
    f.reference = dir / "ref.fa";
    f.vcf = dir / "calls.vcf";
    f.vcfGz = dir / "calls.vcf.gz";
    f.bcf = dir / "calls.bcf";
    fixtureWriteFasta(f.reference, f.contigs);
    fixtureWriteVcf(f.vcf, f.contigs, {}, f.calls);
    fixtureCompressAndIndex(f.vcf, f.vcfGz, f.bcf);
    return f;
}

} // namespace zelnor::test
