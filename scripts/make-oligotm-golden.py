#!/usr/bin/env python3
"""Regenerate tests/data/oligotm_golden.tsv: primer Tm values from primer3's oligotm.

oligotm computes the same nearest-neighbour model as PrimerTm when run with the
SantaLucia 1998 table and salt correction and no divalent cations or dNTPs
(-tp 1 -sc 1 -dv 0 -n 0). It divides the strand concentration by 4 where PrimerTm
divides by 2, so it is given twice the concentration (-d 2C). It applies a symmetry
correction to self-complementary sequences, which PrimerTm does not, so those are left
out. It accepts 2 to 36 bases.

Needs the Debian package primer3 (only for regenerating; the tests read the table).
Usage: scripts/make-oligotm-golden.py [output]   (default: tests/data/oligotm_golden.tsv)
"""

import pathlib
import random
import subprocess
import sys

SEED = 20240611
CASES = 320  # before self-complementary ones are left out
STRAND_NM = [25, 50, 100, 200, 250, 500, 1000, 5000]
CATION_MM = [5, 10, 20, 50, 100, 200, 1000]
COMPLEMENT = str.maketrans("acgt", "tgca")


def is_self_complementary(seq):
    return seq == seq.translate(COMPLEMENT)[::-1]


def oligotm(seq, strand_nm, cation_mm):
    out = subprocess.run(
        ["oligotm", "-tp", "1", "-sc", "1", "-dv", "0", "-n", "0",
         "-d", str(2 * strand_nm), "-mv", str(cation_mm), seq],
        check=True, capture_output=True, text=True).stdout
    return float(out.strip())


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "tests/data/oligotm_golden.tsv"
    rng = random.Random(SEED)

    cases = [("cagtcgatcgatgctagctaga", 200, 50)]  # the worked example
    # Every length at the defaults, then random lengths and conditions.
    for length in range(2, 37):
        cases.append(("".join(rng.choice("acgt") for _ in range(length)), 200, 50))
    while len(cases) < CASES:
        length = rng.randint(2, 36)
        seq = "".join(rng.choice("acgt") for _ in range(length))
        cases.append((seq, rng.choice(STRAND_NM), rng.choice(CATION_MM)))

    lines = ["# sequence\tC_nM\tcmc_mM\tTm_C  (oligotm -tp 1 -sc 1 -dv 0 -n 0 -d 2C -mv cmc;"
             " scripts/make-oligotm-golden.py)"]
    for seq, strand_nm, cation_mm in cases:
        if is_self_complementary(seq):
            continue
        lines.append(f"{seq}\t{strand_nm}\t{cation_mm}\t{oligotm(seq, strand_nm, cation_mm):.6f}")
    target.write_text("\n".join(lines) + "\n")
    print(f"wrote {len(lines) - 1} rows to {target}")


if __name__ == "__main__":
    main()
