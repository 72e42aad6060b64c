#!/usr/bin/env python3
"""Checks that every #include of the project's own headers goes down the layers.

    core  <  the stages (input, primers, thermo, select, result, report, structure,
             variants, assay, ranking)  <  pipeline  <  explain, specificity  <  formats  <  views  <  cli, app, workflow

A file may include its own layer and those below it. The design engine takes no Qt and
no I/O headers (streams, stdio, files, system calls, htslib), and neither does formats
take Qt. Tests, benchmarks and fuzz
targets may include anything. Exits 1 and names every offending line.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()

STAGES = ["input", "primers", "thermo", "select", "result", "report", "structure", "variants",
          "assay", "ranking"]
ORDER = [["design/core"], ["design/" + s for s in STAGES], ["design/pipeline"],
         ["design/explain", "design/specificity"], ["formats"], ["views"], ["cli", "app", "workflow"]]
LEVEL = {folder: level for level, folders in enumerate(ORDER) for folder in folders}
FORBIDDEN = {
    # The engine does no I/O: no Qt, no htslib, no streams, files, stdio or system calls.
    "design": [r"^Q", r"^Qt", r"^htslib/", r"^fstream$", r"^iostream$", r"^[io]?stream$",
               r"^filesystem$", r"^cstdio$", r"^stdio\.h$", r"^unistd\.h$", r"^fcntl\.h$",
               r"^sys/"],
    "formats": [r"^Q", r"^Qt"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def layer_of(path):
    text = str(path)
    for folder in sorted(LEVEL, key=len, reverse=True):
        if text == folder or text.startswith(folder + "/"):
            return folder
    return None


problems = []
for source in sorted(ROOT.rglob("*")):
    if source.suffix not in (".h", ".cpp") or any(p in ("build", "build-asan", "build-fuzz", ".git")
                                                    for p in source.relative_to(ROOT).parts):
        continue
    relative = source.relative_to(ROOT)
    mine = layer_of(relative)
    if mine is None:
        continue  # tests, bench, fuzz
    top = relative.parts[0]
    for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if not match:
            continue
        kind, name = match.groups()
        for pattern in FORBIDDEN.get(top, []):
            if kind == "<" and re.match(pattern, name):
                problems.append(f"{relative}:{number}: {top}/ may not include <{name}>")
        if kind == '"':
            theirs = layer_of(pathlib.Path(name))
            if theirs is None:
                problems.append(f"{relative}:{number}: \"{name}\" is not a header of a layer")
            elif LEVEL[theirs] > LEVEL[mine]:
                problems.append(f"{relative}:{number}: {mine}/ may not include {name} (a layer above)")

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
