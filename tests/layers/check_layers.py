#!/usr/bin/env python3
"""Checks that every #include of the project's own headers goes down the floors, and that
no includes go round in a circle.

The floors, lowest first; a file may include its own floor and those below it:

    design/core                                   the shared records
    design/input, primers, thermo, select,        the primary stages (each on core alone)
      variants, ranking, masks
    design/structure, design/result               on the primary stages
    design/assay, design/report, design/flags     on structure and result
    design/pipeline (and the headers right in     the run of the stages
      design/)
    design/explain, design/genome_check            the analyses on top of the pipeline
    design/zelnor.h                               the front ends' one header
    formats                                       records in, results out
    run                                           the ordered parallel batch over them
    views                                         the pictures (QPainter)
    cli, app, workflow                            the front ends

Beside the floors:
- The engine (design/) takes no Qt, no I/O headers (streams, stdio, files, system calls,
  htslib) and no threads (oneTBB); formats/ takes no Qt and no oneTBB (the batch runs in
  run/); run/ takes no Qt and none of the format libraries (htslib, nlohmann-json,
  libxlsxwriter, libbwa).
- No header includes itself round a circle of headers, anywhere in the tree.
- Anywhere in the tree (the tests, benchmarks and fuzz targets too), no two components
  (a header with its .cpp) depend on each other, directly or round a circle: each one can
  be understood and tested with only those below it. (A header implemented in another
  component's .cpp hides such a circle from the headers alone, so the .cpp files count.)

Tests, benchmarks and fuzz targets may include any floor. Exits 1 and names every
offending line and every circle.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
SKIPPED_FOLDERS = ("build", "build-asan", "build-fuzz", ".git")
# The checker's own fixture trees, each checked on its own by check_layers_test.py.
FIXTURES = "tests/layers/fixtures"

FLOORS = [
    ["design/core"],
    ["design/input", "design/primers", "design/thermo", "design/select", "design/variants",
     "design/ranking", "design/masks"],
    ["design/structure", "design/result"],
    ["design/assay", "design/report", "design/flags"],
    ["design/pipeline", "design"],
    ["design/explain", "design/genome_check"],
    ["design/zelnor.h", "design/zelnor.cpp"],
    ["formats"],
    ["run"],
    ["views"],
    ["cli", "app", "workflow"],
]
LEVEL = {folder: level for level, folders in enumerate(FLOORS) for folder in folders}
FORBIDDEN = {
    # The engine does no I/O and starts no threads.
    "design": [r"^Q", r"^Qt", r"^htslib/", r"^fstream$", r"^iostream$", r"^[io]?stream$",
               r"^filesystem$", r"^cstdio$", r"^stdio\.h$", r"^unistd\.h$", r"^fcntl\.h$",
               r"^sys/", r"^tbb/", r"^oneapi/"],
    "formats": [r"^Q", r"^Qt", r"^tbb/", r"^oneapi/"],
    "run": [r"^Q", r"^Qt", r"^htslib/", r"^nlohmann/", r"^xlsxwriter", r"^bwa/"],
}
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def floor_of(path):
    """The floor folder a path belongs to: design/x/... is design/x, design/y.h is design."""
    if str(pathlib.PurePosixPath(path)) in LEVEL:
        return str(pathlib.PurePosixPath(path))  # a file that is a floor of its own
    parts = pathlib.PurePosixPath(path).parts
    if not parts:
        return None
    if parts[0] == "design":
        if len(parts) == 2:
            return "design"  # a header right in design/
        folder = "design/" + parts[1]
        return folder if folder in LEVEL else None
    return parts[0] if parts[0] in LEVEL else None


def sources():
    for source in sorted(ROOT.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(ROOT)
        if any(part in SKIPPED_FOLDERS for part in relative.parts) or \
                relative.as_posix().startswith(FIXTURES + "/"):
            continue
        yield relative.as_posix(), source


def includes_of(source):
    for number, line in enumerate(source.read_text(errors="replace").splitlines(), 1):
        match = INCLUDE.match(line)
        if match:
            yield number, match.group(1), match.group(2)


def circles(graph):
    """The strongly connected parts of more than one node (Tarjan), each sorted; and the
    nodes that reach themselves directly."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def visit(start):
        # Iterative, so that a long chain does not exhaust Python's recursion limit.
        work = [(start, iter(sorted(graph.get(start, ()))))]
        index[start] = low[start] = counter[0]
        counter[0] += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter[0]
                    counter[0] += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(graph.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                part = []
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.append(member)
                    if member == node:
                        break
                if len(part) > 1 or node in graph.get(node, ()):
                    found.append(sorted(part))

    for node in sorted(graph):
        if node not in index:
            visit(node)
    return sorted(found)


def component_of(path):
    return str(pathlib.PurePosixPath(path).with_suffix(""))


problems = []
files = {}        # header or source -> the project headers it includes
for relative, source in sources():
    mine = floor_of(relative)
    top = relative.split("/")[0]
    if mine is None and top == "design":
        # A new stage or analysis gets its floor in FLOORS before its first line.
        problems.append(f"{relative}: {relative.rsplit('/', 1)[0]}/ has no floor in {pathlib.Path(__file__).name}")
    included = set()
    for number, kind, name in includes_of(source):
        if mine is not None and kind == "<":
            for pattern in FORBIDDEN.get(top, []):
                if re.match(pattern, name):
                    problems.append(f"{relative}:{number}: {top}/ may not include <{name}>")
        if kind != '"':
            continue
        included.add(name)
        if mine is None:
            continue  # tests, bench, fuzz
        theirs = floor_of(name)
        if theirs is None:
            problems.append(f"{relative}:{number}: \"{name}\" is not a header of a floor")
        elif LEVEL[theirs] > LEVEL[mine]:
            problems.append(f"{relative}:{number}: {mine}/ may not include {name} (a floor above)")
    files[relative] = included

header_graph = {name: {h for h in included if h in files} for name, included in files.items()
                if name.endswith(".h")}
header_circles = circles(header_graph)
for circle in header_circles:
    problems.append("headers include each other round a circle: " + " -> ".join(circle))

component_graph = {}
for name, included in files.items():
    mine = component_of(name)
    for header in included:
        theirs = component_of(header)
        if theirs != mine and header in files:
            component_graph.setdefault(mine, set()).add(theirs)
# A circle of headers is also one of their components; it is named once, as headers.
named = {tuple(sorted({component_of(h) for h in circle})) for circle in header_circles}
for circle in circles(component_graph):
    if tuple(circle) in named:
        continue
    problems.append("components depend on each other (a header with its .cpp): " +
                    ", ".join(circle))

for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
