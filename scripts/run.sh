#!/usr/bin/env bash
# Installs what is missing, builds the two programs and runs the main job: the window
# when a display is available, otherwise zelnor-cli on the bundled example sequence.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
./scripts/install-deps.sh >&2
cmake --preset dev >/dev/null
cmake --build --preset dev --target programs >&2
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x build/bin/zelnor ]; then
    exec build/bin/zelnor
fi
echo "No display: running zelnor-cli on examples/example.txt" >&2
exec build/bin/zelnor-cli examples/example.txt
