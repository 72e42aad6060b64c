#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets into fuzz/corpus/<target>/.

Run once from anywhere; the files are committed. Sequences come from a fixed random
seed so that rerunning gives the same files.
"""
import pathlib
import random
import struct

here = pathlib.Path(__file__).resolve().parent
rng = random.Random(20261222)


def bases(n):
    return "".join(rng.choice("acgt") for _ in range(n))


DEFAULTS = ["70", "400", "1.1", "3", "55", "65", "50", "65", "22", "28", "200", "200",
            "50", "3", "20"]


def with_params(source, **changes):
    names = ["minfragsize", "maxfragsize", "minfracratio", "maxfracratio", "minantemp",
             "maxantmep", "mintm", "maxtm", "minpl", "maxpl", "cip", "cop", "cmc", "dtm",
             "nop"]
    values = [changes.get(name, default) for name, default in zip(names, DEFAULTS)]
    return source + "|" + "|".join(values)


def write(target, name, data):
    folder = here / "corpus" / target
    folder.mkdir(parents=True, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("latin-1")
    (folder / name).write_bytes(data)


def pipeline():
    t = "pipeline"
    small = bases(80) + "R" + bases(80)
    # Scan examples and faults.
    write(t, "scan-example", "acgtRacgt")
    write(t, "scan-numbered", "1 acgt\r\n61 acYg")
    write(t, "scan-second-code-first", "acRgtYx")
    write(t, "scan-invalid-first", "acRgxtY")
    write(t, "scan-empty", "")
    write(t, "scan-digits-only", "10 20 30\n")
    write(t, "scan-fasta-header", ">chr1 test\n" + small)
    write(t, "scan-n-and-u", bases(40) + "N" + bases(10) + "y" + bases(40) + "u")
    write(t, "scan-nul", bases(75) + "\0" + "K" + bases(75))
    write(t, "scan-high-bytes", bases(75) + "\xff\xfe" + "S" + bases(75))
    write(t, "scan-utf8", (bases(75) + "W" + bases(75)).encode() + "é".encode())
    write(t, "scan-lone-cr", "\r".join(bases(30) for _ in range(3)) + "M\r" + bases(90))
    # Realistic runs with the defaults.
    write(t, "typical-120", bases(120) + "R" + bases(120))
    write(t, "typical-300", bases(300) + "r" + bases(300))
    write(t, "typical-numbered", "\n".join(f"{i * 60 + 1} {bases(60)}" for i in range(3)) +
          "Y" + "\n".join(f"{i * 60 + 1} {bases(60)}" for i in range(3)))
    write(t, "defaults-spelled-out", with_params(small))
    # Flank lengths at the limits.
    write(t, "flank-69-left", bases(69) + "K" + bases(100))
    write(t, "flank-70-each", bases(70) + "K" + bases(70))
    write(t, "flank-short-right", bases(100) + "S" + bases(21))
    write(t, "flank-short-left", with_params(bases(10) + "W" + bases(60), minfragsize="5",
                                             maxfragsize="60", minpl="5", maxpl="28"))
    write(t, "flank-one-left", with_params("a" + "M" + bases(40), minfragsize="1",
                                           maxfragsize="40", minpl="5", maxpl="8"))
    # Parameter edge cases and the decisions for values the checks let through.
    write(t, "param-span-20", with_params(small, minpl="18", maxpl="38"))
    write(t, "param-span-21", with_params(small, minpl="18", maxpl="39"))
    write(t, "param-minpl-2", with_params(small, minpl="2", maxpl="10"))
    write(t, "param-minfragsize-0", with_params(small, minfragsize="0"))
    write(t, "param-cip-0", with_params(small, cip="0"))
    write(t, "param-cmc-negative", with_params(small, cmc="-5"))
    write(t, "param-nop-0", with_params(small, nop="0"))
    write(t, "param-nop-100", with_params(small, nop="100"))
    write(t, "param-overflow", with_params(small, maxfragsize="32768"))
    write(t, "param-1e308", with_params(small, maxfracratio="1e308", dtm="1E308"))
    write(t, "param-odd-forms", with_params(small, minfracratio=".5", maxfracratio="5.",
                                            dtm="+5", mintm="-0", nop=" 7 "))
    write(t, "param-bad-exponent", with_params(small, cop="5e"))
    write(t, "param-empty-box", with_params(small, maxtm=""))
    write(t, "param-spaces-box", with_params(small, minantemp="   "))
    write(t, "param-wide-windows", with_params(bases(60) + "Y" + bases(60), minfragsize="10",
                                               maxfragsize="60", minfracratio="1",
                                               maxfracratio="100", minantemp="-100",
                                               maxantmep="200", mintm="-100", maxtm="200",
                                               minpl="8", maxpl="12", dtm="100", nop="99"))
    write(t, "param-tiny", with_params(bases(12) + "k" + bases(12), minfragsize="1",
                                       maxfragsize="12", minfracratio="0", maxfracratio="99",
                                       minantemp="-99", maxantmep="199", mintm="-99",
                                       maxtm="199", minpl="3", maxpl="6", dtm="99", nop="99"))

    # Long flanks: well over 5000 outer candidates a side, and a span of 20 lengths.
    write(t, "many-candidates", with_params(bases(700) + "S" + bases(700), minfragsize="10",
                                            maxfragsize="700", minfracratio="1",
                                            maxfracratio="100", minantemp="0",
                                            maxantmep="100", mintm="0", maxtm="100",
                                            minpl="3", maxpl="23", dtm="100", nop="99"))
    write(t, "span-20-long", with_params(bases(700) + "s" + bases(700), maxfragsize="700",
                                         minpl="18", maxpl="38", nop="99"))


def number_reader():
    t = "number_reader"
    texts = ["70", " 70 ", "1.1", "22.5", "23.5", "-0", ".5", "5.", "+5", "-12.75", "5e", "e5",
             "1e308", "1e309", "-1E-400", "2.5E+3", "32767.5", "32766.5", "-32768.5",
             "-32769", "", "   ", "1,5", "0x10", "inf", "nan", "- 5", "5 5", "\t5", "..5",
             "1.2.3", "1e5.5", "00000000000000000000000000000001.000000000000000000001",
             "1e-310", "4.9e-324", "2e-324", "1.7976931348623159e308", "0e99999999999"]
    for i, text in enumerate(texts):
        write(t, f"text-{i:02d}", text)
    for name, value in [("raw-nan", float("nan")), ("raw-inf", float("inf")),
                        ("raw-half", 2.5), ("raw-max", 1.7976931348623157e308)]:
        write(t, name, struct.pack("<d", value))


pipeline()
number_reader()
