#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs all tests.
#   scripts/test.sh        the layout check (clang-format), then the normal build (build/):
#                          the suite, then the long tests it leaves out (ctest --preset
#                          long: the live ntthal comparison, the genome index on E. coli,
#                          the Snakemake workflow's runs)
#   scripts/test.sh asan   the suite under address and undefined-behaviour sanitizers (build-asan/)
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
preset=ci
case "${1:-}" in
    "") ;;
    asan) preset=asan ;;
    *) echo "usage: scripts/test.sh [asan]" >&2; exit 64 ;;
esac
./scripts/install-deps.sh
# Layout: every C++ file as .clang-format lays it out; the files named are the ones to run
# clang-format -i on.
if git rev-parse --git-dir >/dev/null 2>&1; then
    git ls-files -z '*.cpp' '*.h' ':!tests/layers/fixtures' | xargs -0 clang-format --dry-run --Werror
fi
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(nproc)"
if [ "$preset" = ci ]; then
    ctest --preset long --parallel "$(nproc)"
fi
