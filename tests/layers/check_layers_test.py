#!/usr/bin/env python3
"""The layer checker on small fixture trees: each must be refused with exactly the lines
expected (or, for the clean tree, accepted). Usage: check_layers_test.py CHECKER FIXTURES"""
import pathlib
import subprocess
import sys

checker, fixtures = sys.argv[1], pathlib.Path(sys.argv[2])

CASES = {
    "reaches-up": [
        "design/core/reaches_up.h:3: design/core/ may not include formats/input_record.h (a floor above)",
        "design/core/reaches_up.h:4: design/ may not include <QString>",
    ],
    "floors": [
        "design/select/picks_structure.h:3: design/select/ may not include "
        "design/structure/secondary_structure.h (a floor above)",
        "design/select/picks_structure.h:4: design/ may not include <tbb/parallel_for.h>",
        "design/newanalysis/mask.h: design/newanalysis/ has no floor in check_layers.py",
        "formats/batch_writer.cpp:2: formats/ may not include run/batch_runner.h (a floor above)",
        "formats/batch_writer.cpp:4: formats/ may not include <tbb/parallel_pipeline.h>",
        "run/vcf_batch.cpp:2: run/ may not include <htslib/vcf.h>",
    ],
    "circles": [
        "headers include each other round a circle: formats/first.h -> formats/second.h",
        "headers include each other round a circle: cli/alone.h",
        "components depend on each other (a header with its .cpp): app/form, app/run",
        "components depend on each other (a header with its .cpp): "
        "design/structure/fold, design/structure/terms",
        "components depend on each other (a header with its .cpp): "
        "tests/oracle/hooks, tests/oracle/model",
    ],
    "clean": [],
}

failures = 0
for name, expected in CASES.items():
    run = subprocess.run([sys.executable, checker, str(fixtures / name)], capture_output=True,
                         text=True)
    lines = run.stdout.splitlines()
    status = 1 if expected else 0
    if run.returncode != status or sorted(lines) != sorted(expected) or run.stderr:
        failures += 1
        print(f"{name}: exit {run.returncode} (expected {status})")
        for line in sorted(set(expected) - set(lines)):
            print(f"  missing:    {line}")
        for line in sorted(set(lines) - set(expected)):
            print(f"  unexpected: {line}")
        if run.stderr:
            print("  stderr: " + run.stderr.strip())
sys.exit(1 if failures else 0)
