#!/usr/bin/env python3
"""The CPU time of every test of the default run, one test after another.

Takes ctest's own list of commands (ctest --show-only=json-v1, the long labels left out as
the presets leave them), runs each with its environment and working folder, and times it
by the rusage of its children, so that the programs a test starts (zelnor-cli, the shell,
pandas, R) count towards it. Prints the total and the costliest tests; with --json FILE,
writes every test's [name, program, user s, sys s, wall s, exit status].

    taskset -c 0-3 scripts/test-cpu-times.py build --top 20

Exits 1 when a test failed (its exit status is not 0), so that a figure never hides one.
"""
import argparse
import json
import os
import resource
import subprocess
import sys
import time

parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
parser.add_argument("build", help="the build folder (build for the ci preset)")
parser.add_argument("--top", type=int, default=20, help="how many of the costliest to print")
parser.add_argument("--json", help="write every test's figures to this file")
arguments = parser.parse_args()

listing = subprocess.run(["ctest", "--test-dir", arguments.build, "--show-only=json-v1",
                          "-LE", "^(ntthal|ecoli|workflow)$"],
                         capture_output=True, text=True, check=True)
tests = json.loads(listing.stdout)["tests"]
rows = []
for test in tests:
    command = test.get("command")
    if not command:
        continue
    environment = dict(os.environ)
    folder = None
    for item in test.get("properties", []):
        if item["name"] == "ENVIRONMENT":
            for assignment in item["value"]:
                key, value = assignment.split("=", 1)
                environment[key] = value
        elif item["name"] == "WORKING_DIRECTORY":
            folder = item["value"]
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    started = time.monotonic()
    run = subprocess.run(command, env=environment, cwd=folder, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    wall = time.monotonic() - started
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    rows.append([test["name"], os.path.basename(command[0]), after.ru_utime - before.ru_utime,
                 after.ru_stime - before.ru_stime, wall, run.returncode])

user = sum(row[2] for row in rows)
system = sum(row[3] for row in rows)
print(f"{len(rows)} tests: {user + system:.1f} s CPU ({user:.1f} user, {system:.1f} sys), "
      f"{sum(row[4] for row in rows):.1f} s one after another")
costliest = sorted(rows, key=lambda row: -(row[2] + row[3]))[:arguments.top]
for name, program, u, s, wall, status in costliest:
    print(f"{u + s:7.2f} s  {wall:6.2f} s wall  {program}  {name}")
if arguments.json:
    with open(arguments.json, "w") as out:
        json.dump(rows, out)
failed = [row[0] for row in rows if row[5] != 0]
for name in failed:
    print(f"failed: {name}", file=sys.stderr)
sys.exit(1 if failed else 0)
