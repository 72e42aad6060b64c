#!/usr/bin/env python3
"""The orderable fraction on real sequence: 601-base windows cut at random positions from
the genomes Debian ships in smalt-examples (human chrX, truncated) and ragout-examples
(E. coli K-12 MG1655), the SNP at the centre (the centre base and a random other base, in
brackets, so that Ns and IUPAC codes of the window are masked), designed by zelnor-cli at
its defaults, with each option alone and with --recommended.

A record has an orderable rank-1 set when it is designed and its set 1 carries no
structure flag and no bench flag (and is specific, once a genome is checked).

Usage: scripts/measure-real-windows.py [--cli build/bin/zelnor-cli] [--windows 200]
       [--seed 21] [--threads 6] [--keep windows.fa]
Prints a Markdown table and the timing of --recommended against the default TSV with the
structure check (wall clock and processor time, medians of five interleaved runs).
"""
import argparse
import gzip
import json
import random
import resource
import statistics
import subprocess
import tempfile
import time
from pathlib import Path

GENOMES = {
    "human chrX (smalt-examples)": "/usr/share/doc/smalt/test/data/hs37chrXtrunc.fa.gz",
    "E. coli K-12 (ragout-examples)": "/usr/share/doc/ragout/examples/E.Coli/references/MG1655-K12.fasta.gz",
}
CODES = {frozenset("AC"): "M", frozenset("AG"): "R", frozenset("AT"): "W",
         frozenset("CG"): "S", frozenset("CT"): "Y", frozenset("GT"): "K"}
RUNS = [
    ("defaults", []),
    ("--outer-primers matched", ["--outer-primers", "matched"]),
    ("--orientations both", ["--orientations", "both"]),
    ("--rank assay", ["--rank", "assay"]),
    ("--distinct", ["--distinct"]),
    ("--rank structure", ["--rank", "structure"]),
    ("--relax", ["--relax"]),
    ("--avoid-flags", ["--avoid-flags"]),
    ("--recommended", ["--recommended"]),
]


def read_fasta(path):
    with gzip.open(path, "rt") as handle:
        seq = []
        for line in handle:
            if line.startswith(">"):
                if seq:
                    break  # the first record
                continue
            seq.append(line.strip())
    return "".join(seq).upper()


def windows(genome, count, rng):
    out = []
    while len(out) < count:
        start = rng.randrange(0, len(genome) - 601)
        window = genome[start:start + 601]
        centre = window[300]
        # The SNP's own base must be a base; a window of mostly N is no real sequence.
        if centre not in "ACGT" or window.count("N") > 60:
            continue
        other = rng.choice([b for b in "ACGT" if b != centre])
        out.append((start + 1, window[:300] + "[" + centre + "/" + other + "]" + window[301:]))
    return out


def orderable(record):
    if record["status"] != "designed" or not record["sets"]:
        return False
    top = record["sets"][0]
    structure = top.get("structure", {})
    for kind in ("hairpins", "self_dimers", "cross_dimers", "end_dimers"):
        if any(entry["flagged"] for entry in structure.get(kind, [])):
            return False
    if any(flag["flagged"] for flag in top.get("flags", [])):
        return False
    specificity = top.get("specificity")
    return specificity is None or specificity.get("specific", True)


def run(cli, arguments, fasta, threads):
    """The output, the wall-clock seconds and the processor seconds (user + system) of one
    run."""
    began = time.perf_counter()
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    done = subprocess.run([cli, "--quiet", "--threads", str(threads)] + arguments + [fasta],
                          capture_output=True, text=True)
    seconds = time.perf_counter() - began
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    processor = (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)
    if done.returncode not in (0, 1, 2):
        raise SystemExit(f"zelnor-cli {' '.join(arguments)}: status {done.returncode}: "
                         f"{done.stderr.strip()}")
    return done.stdout, seconds, processor


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cli", default="build/bin/zelnor-cli")
    parser.add_argument("--windows", type=int, default=200)
    parser.add_argument("--seed", type=int, default=21)
    parser.add_argument("--threads", type=int, default=6)
    parser.add_argument("--keep", help="also write the windows to this FASTA file")
    args = parser.parse_args()
    rng = random.Random(args.seed)
    per_genome = args.windows // len(GENOMES)
    records = []
    for name, path in GENOMES.items():
        genome = read_fasta(path)
        for position, text in windows(genome, per_genome, rng):
            records.append((name, position, text))
    with tempfile.TemporaryDirectory() as folder:
        fasta = str(Path(folder) / "windows.fa")
        with open(fasta, "w") as out:
            for k, (name, position, text) in enumerate(records):
                out.write(f">w{k + 1}_{'chrX' if 'chrX' in name else 'ecoli'}_{position}\n{text}\n")
        if args.keep:
            Path(args.keep).write_text(Path(fasta).read_text())
        print(f"{len(records)} windows of 601 bases, seed {args.seed}\n")
        print("| run | designed | orderable rank-1 set | of which human chrX | E. coli |")
        print("|---|---|---|---|---|")
        for label, arguments in RUNS:
            text = run(args.cli, ["--format", "json"] + arguments, fasta, args.threads)[0]
            results = [json.loads(line) for line in text.splitlines()]
            designed = sum(r["status"] == "designed" for r in results)
            good = [orderable(r) for r in results]
            human = sum(g for g, r in zip(good, results) if "_chrX_" in r["name"])
            coli = sum(g for g, r in zip(good, results) if "_ecoli_" in r["name"])
            total = len(results)
            print(f"| {label} | {designed}/{total} ({100 * designed / total:.0f} %) | "
                  f"{sum(good)}/{total} ({100 * sum(good) / total:.0f} %) | {human} | {coli} |")
        # Speed: the default TSV (the structure check on) against --recommended, the two
        # interleaved five times; the median of each. The processor time (all threads
        # together) is the steadier figure on a machine shared with other work.
        walls = {"tsv": [], "tsv --recommended": []}
        processors = {"tsv": [], "tsv --recommended": []}
        for _ in range(5):
            for label, arguments in (("tsv", []), ("tsv --recommended", ["--recommended"])):
                _, wall, processor = run(args.cli, ["--format", "tsv"] + arguments, fasta,
                                         args.threads)
                walls[label].append(wall)
                processors[label].append(processor)
        for name, figures in (("wall clock", walls), ("processor time", processors)):
            plain = statistics.median(figures["tsv"])
            recommended = statistics.median(figures["tsv --recommended"])
            print(f"\nspeed, {name} ({args.threads} threads, median of 5): tsv {plain:.2f} s, "
                  f"tsv --recommended {recommended:.2f} s, ratio {recommended / plain:.2f}")


if __name__ == "__main__":
    main()
