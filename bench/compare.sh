#!/usr/bin/env bash
# Runs the whole design on the worst and the default case with the production set search
# and with the exhaustive reference, checks that both give the same report, and prints
# the time ratios and the peak memory. Builds nothing: pass a build directory configured
# with -DZELNOR_BUILD_BENCH=ON in which the zelnor-design-run target has been built.
#
#   bench/compare.sh [BUILD_DIR [CASE...]]      (default: build, every case)
#
# The exhaustive worst case takes about a minute, the rare-set case about half a minute.
# large: 1000 bases a side with wide primer, Tm and annealing windows (lengths 20 to 30, Tm 45
# to 75, dtm 4, annealing 52 to 68, maxfragsize 1000).
# rare: the worst case's wide windows with a ratio window that no pair passes, so the
# list never fills.
set -euo pipefail

build=${1:-build}
driver=$build/bench/zelnor-design-run
if [ ! -x "$driver" ]; then
    echo "compare.sh: $driver not found; build the zelnor-design-run target first" >&2
    exit 1
fi
if [ ! -x /usr/bin/time ]; then
    echo "compare.sh: /usr/bin/time is missing (Debian package: time)" >&2
    exit 1
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# run NAME SEARCH REPEAT ARGS... -> $tmp/NAME.SEARCH.{out,err,time}
run() {
    local name=$1 search=$2 repeat=$3
    shift 3
    /usr/bin/time -v -o "$tmp/$name.$search.time" \
        "$driver" --search "$search" --repeat "$repeat" "$@" \
        >"$tmp/$name.$search.out" 2>"$tmp/$name.$search.err" || true
}
# process_ms REPEAT SEARCH ARGS...: the wall time of one whole process (start-up, one
# design, output) in milliseconds, the median of REPEAT processes.
process_ms() {
    local repeat=$1 search=$2
    shift 2
    local k start end
    for ((k = 0; k < repeat; k++)); do
        start=$(date +%s%N)
        "$driver" --search "$search" "$@" >/dev/null 2>&1 || true
        end=$(date +%s%N)
        echo $(((end - start) / 1000))
    done | sort -n | awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1000 }'
}
ms() { grep -o 'design_ms=[0-9.e+-]*' "$tmp/$1.err" | cut -d= -f2; }
peak_mb() { awk '/Maximum resident set size/ {printf "%.1f", $NF / 1024}' "$tmp/$1.time"; }

echo "cores: $(nproc)"
printf '%-10s %-11s %12s %12s %10s\n' case search design_ms peak_MB sets
for row in "worst:--case worst --generate 1000 1:3:1" "default300:--case default --generate 300 1:50:50" \
    "default400:--case default --generate 400 1:50:20" \
    "large:--generate 1000 1 --minpl 20 --maxpl 30 --mintm 45 --maxtm 75 --dtm 4 --minantemp 52 --maxantmep 68 --maxfragsize 1000:20:1" \
    "rare:--case worst --minfragsize 20 --maxfragsize 600 --minfracratio 1 --maxfracratio 1.0001 --generate 250 1:3:1"; do
    IFS=: read -r name args fastRepeat slowRepeat <<<"$row"
    if [ $# -gt 1 ] && ! printf '%s\n' "${@:2}" | grep -qx "$name"; then
        continue
    fi
    # shellcheck disable=SC2086 # the case arguments are meant to split
    run "$name" fast "$fastRepeat" $args
    # shellcheck disable=SC2086
    run "$name" exhaustive "$slowRepeat" $args
    for search in fast exhaustive; do
        sets=$(grep -c '^\*\{129\}' "$tmp/$name.$search.out" || true)
        printf '%-10s %-11s %12s %12s %10s\n' "$name" "$search" "$(ms "$name.$search")" \
            "$(peak_mb "$name.$search")" "$sets"
    done
    if cmp -s "$tmp/$name.fast.out" "$tmp/$name.exhaustive.out"; then
        same="identical reports"
    else
        same="REPORTS DIFFER"
    fi
    awk -v f="$(ms "$name.fast")" -v e="$(ms "$name.exhaustive")" -v n="$name" -v s="$same" \
        'BEGIN { printf "%-10s exhaustive/fast time ratio: %.0f x (%s)\n", n, e / f, s }'
    # shellcheck disable=SC2086
    pf=$(process_ms 9 fast $args)
    # shellcheck disable=SC2086
    pe=$(process_ms 1 exhaustive $args)
    awk -v f="$pf" -v e="$pe" -v n="$name" \
        'BEGIN { printf "%-10s whole process: fast %s ms, exhaustive %s ms, ratio %.0f x\n", n, f, e, e / f }'
done
