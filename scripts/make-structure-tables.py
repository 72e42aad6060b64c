#!/usr/bin/env python3
"""Regenerate design/structure/nearest_neighbour_tables.cpp from the SantaLucia & Hicks
2004 parameter tables as Debian's primer3 package ships them (primer3_config folder).

The values are the published ones (SantaLucia & Hicks 2004, Annu Rev Biophys Biomol
Struct 33:415, and the papers it collects: Allawi & SantaLucia 1997-1998 and Peyret 1999
for mismatches, Bommarito 2000 for dangling ends); primer3 stores them as enthalpies in
cal/mol and entropies in cal/(K mol) at 1 M NaCl, "inf" for a combination that is not
allowed. This script only changes their layout into C++ arrays; the structure tests
compare every entry with the installed files again.

Usage: scripts/make-structure-tables.py [primer3_config folder] [output]
"""

import pathlib
import sys

BASES = "ACGT"


def read(folder, name):
    return [line.strip() for line in (folder / name).read_text().split("\n") if line.strip()]


def pair(dh, ds):
    h = "inf" if dh == "inf" else f"{float(dh):.0f}"
    s = "inf" if ds == "inf" else f"{float(ds):g}"
    return "{" + h + ", " + s + "}"


def table4(folder, dh_name, ds_name, name, comment):
    dh = read(folder, dh_name)
    ds = read(folder, ds_name)
    assert len(dh) == 256 and len(ds) == 256, (dh_name, ds_name)
    out = [f"// {comment}", f"// From {dh_name} / {ds_name}.", f"const Step {name}[4][4][4][4] = {{"]
    for a in range(4):
        out.append("    {")
        for b in range(4):
            row = []
            for c in range(4):
                cells = [pair(dh[a * 64 + b * 16 + c * 4 + d], ds[a * 64 + b * 16 + c * 4 + d])
                         for d in range(4)]
                row.append("{" + ", ".join(cells) + "}")
            out.append(f"        {{{', '.join(row)}}}, // 5'{BASES[a]}{BASES[b]}3'/3'cd5', c and d a..t")
        out.append("    },")
    out.append("};")
    return out


def dangles(folder):
    dh = read(folder, "dangle.dh")
    ds = read(folder, "dangle.ds")
    assert len(dh) == 128
    out = []
    for half, name, comment in [(0, "dangle3", "3' dangling ends: [top base][its partner][dangling base on the top strand's 3' side]"),
                                (64, "dangle5", "5' dangling ends: [top base][its partner][dangling base on the partner's 5' side]")]:
        out.append(f"// {comment}")
        out.append(f"const Step {name}[4][4][4] = {{")
        for a in range(4):
            row = []
            for b in range(4):
                cells = [pair(dh[half + a * 16 + b * 4 + c], ds[half + a * 16 + b * 4 + c]) for c in range(4)]
                row.append("{" + ", ".join(cells) + "}")
            out.append(f"    {{{', '.join(row)}}},")
        out.append("};")
    return out


def loops(folder):
    dh = read(folder, "loops.dh")
    ds = read(folder, "loops.ds")
    out = ["// Loop initiation by length 1..30 (index 0 unused): {internal, bulge, hairpin},",
           "// entropies in cal/(K mol); the enthalpies are 0 where the entropy is finite.",
           "const LoopEntropies loopEntropies[31] = {", "    {inf, inf, inf},"]
    for line_h, line_s in zip(dh, ds):
        h = line_h.split()
        s = line_s.split()
        assert all(x in ("0", "0.0", "inf") for x in h[1:]), h
        # A length the model does not allow has an infinite enthalpy; keep it as inf.
        values = ["inf" if xh == "inf" or xs == "inf" else f"{float(xs):g}" for xh, xs in zip(h[1:], s[1:])]
        out.append(f"    {{{', '.join(values)}}}, // {s[0]}")
    out.append("};")
    return out


def special(folder, name, length, comment):
    dh = read(folder, name + ".dh")
    ds = read(folder, name + ".ds")
    out = [f"// {comment}", f"const SpecialLoop {name}s[] = {{"]
    for line_h, line_s in zip(dh, ds):
        seq_h, value_h = line_h.split()
        seq_s, value_s = line_s.split()
        assert seq_h == seq_s and len(seq_h) == length
        out.append(f'    {{"{seq_h.lower()}", {float(value_h):.0f}, {float(value_s):g}}},')
    out.append("};")
    out.append(f"const std::size_t {name}Count = sizeof({name}s) / sizeof({name}s[0]);")
    return out


def main():
    root = pathlib.Path(__file__).resolve().parent.parent
    folder = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path("/etc/primer3_config")
    target = pathlib.Path(sys.argv[2]) if len(sys.argv) > 2 else root / "design/structure/nearest_neighbour_tables.cpp"
    lines = [
        "// SantaLucia & Hicks 2004 nearest-neighbour parameters for DNA secondary structure",
        "// (Annu Rev Biophys Biomol Struct 33:415-440, and the papers its tables collect),",
        "// 1 M NaCl. Enthalpies in cal/mol, entropies in cal/(K mol); inf marks a",
        "// combination the model does not allow. Written by scripts/make-structure-tables.py",
        "// from the tables of Debian's primer3 package; bases are indexed a 0, c 1, g 2, t 3.",
        '#include "design/structure/nearest_neighbour_tables.h"',
        "",
        "namespace zelnor::nn {",
        "",
    ]
    lines += table4(folder, "stack.dh", "stack.ds", "stack",
                    "Watson-Crick stacks [5' top][3' top][3' bottom][5' bottom]: 5'-ab-3'/3'-cd-5'.")
    lines.append("")
    lines += table4(folder, "stackmm.dh", "stackmm.ds", "mismatchStack",
                    "Stacks with one internal mismatch (Allawi & SantaLucia; Peyret 1999), same keys.")
    lines.append("")
    lines += table4(folder, "tstack2.dh", "tstack2.ds", "terminalMismatch",
                    "Terminal mismatches at a helix end and in hairpin loops, same keys (pair ab/cd: a.c paired).")
    lines.append("")
    lines += table4(folder, "tstack.dh", "tstack_tm_inf.ds", "internalLoopMismatch",
                    "Terminal mismatches next to an internal loop, same keys; a Watson-Crick 'mismatch' is not allowed.")
    lines.append("")
    lines += dangles(folder)
    lines.append("")
    lines += loops(folder)
    lines.append("")
    lines += special(folder, "triloop", 5, "Triloop bonus terms: closing pair and loop, 5' to 3'.")
    lines.append("")
    lines += special(folder, "tetraloop", 6, "Tetraloop bonus terms: closing pair and loop, 5' to 3'.")
    lines += ["", "} // namespace zelnor::nn", ""]
    target.write_text("\n".join(lines))
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
