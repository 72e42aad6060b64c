#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_vcf_reader (fuzz/corpus/vcf_reader/): VCFs on the fuzz
target's fixed reference (fuzz/vcf_fuzz_reference.h, the same formula), with SNVs
near one another, indels, multi-allelic and symbolic records, a REF mismatch, records at
and beyond the contig ends and next to the gap of N, and one gzip-compressed copy."""
import gzip
import pathlib

HERE = pathlib.Path(__file__).resolve().parent
OUT = HERE / "corpus" / "vcf_reader"


def base(contig, position):
    if contig == 2 and 121 <= position <= 140:
        return "N"
    k = position * 7 + contig * 13 + (position * position) // 11
    return "ACGT"[k % 4]


def other(b, step=1):
    return "ACGT"[("ACGT".index(b) + step) % 4]


HEADER = ("##fileformat=VCFv4.2\n##contig=<ID=chr1,length=600>\n##contig=<ID=chr2,length=300>\n"
          "##INFO=<ID=END,Number=1,Type=Integer,Description=\"End\">\n"
          "#CHROM\tPOS\tID\tREF\tALT\tQUAL\tFILTER\tINFO\n")


def line(contig, position, ref=None, alt=None, ident=".", info="."):
    ref = ref or base(contig, position)
    alt = alt or other(ref[0])
    return f"chr{contig}\t{position}\t{ident}\t{ref}\t{alt}\t.\tPASS\t{info}\n"


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    seeds = {
        "snvs": [line(1, p) for p in (150, 170, 230, 300, 420)],
        "kinds": [line(1, 200, base(1, 200) + base(1, 201), base(1, 200), "del"),
                  line(1, 250, None, other(base(1, 250)) + "," + other(base(1, 250), 2)),
                  line(1, 300, None, "<DEL>", "sv", "END=380"),
                  line(1, 320, None, "."),
                  line(1, 350, other(base(1, 350))),
                  line(1, 400)],
        "ends": [line(1, 1), line(1, 600), line(2, 145), line(2, 300), line(2, 400, "A", "G"),
                 line(3, 10, "A", "G")],
        "malformed": [line(1, 150), "chr1\t15x\t.\tA\tG\t.\t.\t.\n", line(1, 200)],
    }
    for name, lines in seeds.items():
        (OUT / name).write_text(HEADER + "".join(lines))
    (OUT / "snvs-gzip").write_bytes(gzip.compress((HEADER + "".join(seeds["snvs"])).encode(),
                                                  mtime=0))


if __name__ == "__main__":
    main()
