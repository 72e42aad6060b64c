#!/usr/bin/env python3
"""Regenerate tests/data/oligotm_mg_golden.tsv: primer Tm values from primer3's oligotm
with Mg2+ and dNTPs.

oligotm -tp 1 -sc 1 -dv MG -n DNTP computes the model of PrimerTmWithDivalent: the
SantaLucia 1998 table and salt correction with the monovalent equivalent of the
divalent cations (von Ahsen 2001). As in make-oligotm-golden.py it is given twice the
strand concentration (-d 2C) and self-complementary sequences are left out.

Needs the Debian package primer3 (only for regenerating; the tests read the table).
Usage: scripts/make-oligotm-mg-golden.py [output]   (default: tests/data/oligotm_mg_golden.tsv)
"""

import pathlib
import random
import subprocess
import sys

SEED = 20261222
CASES = 300
STRAND_NM = [50, 100, 200, 250, 500, 1000]
CATION_MM = [1, 10, 20, 50, 100, 200]
MG_MM = [0, 0.5, 1, 1.5, 2, 2.5, 3, 5, 10]
DNTP_MM = [0, 0.2, 0.6, 0.8, 1, 2]
COMPLEMENT = str.maketrans("acgt", "tgca")


def is_self_complementary(seq):
    return seq == seq.translate(COMPLEMENT)[::-1]


def oligotm(seq, strand_nm, cation_mm, mg_mm, dntp_mm):
    out = subprocess.run(
        ["oligotm", "-tp", "1", "-sc", "1", "-dv", str(mg_mm), "-n", str(dntp_mm),
         "-d", str(2 * strand_nm), "-mv", str(cation_mm), seq],
        check=True, capture_output=True, text=True).stdout
    return float(out.strip())


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    target = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else root / "tests/data/oligotm_mg_golden.tsv"
    rng = random.Random(SEED)
    # The worked example in a usual PCR buffer, then random primers and conditions.
    cases = [("cagtcgatcgatgctagctaga", 200, 50, 1.5, 0.8), ("cagtcgatcgatgctagctaga", 200, 50, 2.5, 0.8)]
    while len(cases) < CASES:
        seq = "".join(rng.choice("acgt") for _ in range(rng.randint(15, 36)))
        cases.append((seq, rng.choice(STRAND_NM), rng.choice(CATION_MM), rng.choice(MG_MM),
                      rng.choice(DNTP_MM)))
    lines = ["# sequence\tC_nM\tcmc_mM\tmg_mM\tdntp_mM\tTm_C  (oligotm -tp 1 -sc 1 -dv mg -n dntp"
             " -d 2C -mv cmc; scripts/make-oligotm-mg-golden.py)"]
    for seq, strand_nm, cation_mm, mg_mm, dntp_mm in cases:
        if is_self_complementary(seq):
            continue
        tm = oligotm(seq, strand_nm, cation_mm, mg_mm, dntp_mm)
        lines.append(f"{seq}\t{strand_nm}\t{cation_mm}\t{mg_mm}\t{dntp_mm}\t{tm:.6f}")
    target.write_text("\n".join(lines) + "\n")
    print(f"wrote {len(lines) - 1} rows to {target}")


if __name__ == "__main__":
    main()
