#!/usr/bin/env bash
# Installs what is missing, builds everything with warnings as errors and runs all tests.
#   scripts/test.sh        the normal build (build/)
#   scripts/test.sh asan   the same suite under address and undefined-behaviour sanitizers (build-asan/)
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
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset" --parallel "$(nproc)"
