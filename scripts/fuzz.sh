#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a given number of seconds, in parallel,
# on a copy of its seed corpus. Exits non-zero when a target finds a crash, a leak, a
# timeout or a sanitizer report; the reproducer is kept under the work directory.
#
#   scripts/fuzz.sh [seconds] [build-dir]
#
# seconds defaults to 60; build-dir defaults to build-fuzz (configured with the "fuzz"
# preset when it does not exist yet). ZELNOR_FUZZ_WORK sets where the corpora, logs and
# findings go (default: <build-dir>/fuzz-work). ZELNOR_FUZZ_JOBS runs that many libFuzzer
# workers per target (default 1).
set -euo pipefail

seconds=${1:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
build=${2:-$root/build-fuzz}
work=${ZELNOR_FUZZ_WORK:-$build/fuzz-work}
jobs=${ZELNOR_FUZZ_JOBS:-1}

"$root/scripts/install-deps.sh"
"$root/scripts/install-deps.sh" "$root/scripts/debian-packages-fuzz.txt"

if [[ ! -f $build/CMakeCache.txt ]]; then
    if [[ $build == "$root/build-fuzz" ]]; then
        cmake --preset fuzz -S "$root"
    else
        cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            -DCMAKE_CXX_COMPILER=clang++ -DZELNOR_BUILD_TESTS=OFF -DZELNOR_BUILD_APP=OFF \
            -DZELNOR_BUILD_FUZZ=ON
    fi
fi
cmake --build "$build" --target fuzz_pipeline fuzz_number_reader fuzz_fasta_reader fuzz_vcf_reader fuzz_fasta_index \
    fuzz_population_variants

# Per-target options. The set search is exhaustive, and its work can grow with the product
# of the two product table sizes, which grow with the square of the number of primer
# lengths and with the flank lengths. So the input size is capped rather than the engine
# changed: at 1024 bytes the fuzzer soon finds inputs of 0.4 to 0.7 s without sanitizers
# (10 to 13 s instrumented) and runs at a tenth of its speed. Inputs slower than 10 s are
# kept as slow-unit files for a look, not counted as findings; one slower than 60 s is a
# finding (timeout).
declare -A options=(
    [fuzz_pipeline]="-max_len=512 -timeout=60 -report_slow_units=10 -rss_limit_mb=4096 -dict=$root/fuzz/pipeline.dict"
    [fuzz_number_reader]="-max_len=64 -timeout=5 -dict=$root/fuzz/number_reader.dict"
    [fuzz_fasta_reader]="-max_len=4096 -timeout=30 -rss_limit_mb=4096"
    [fuzz_vcf_reader]="-max_len=4096 -timeout=30 -rss_limit_mb=4096"
    [fuzz_population_variants]="-max_len=4096 -timeout=30 -rss_limit_mb=4096"
    [fuzz_fasta_index]="-max_len=4096 -timeout=10"
)
declare -A corpus=(
    [fuzz_pipeline]=pipeline
    [fuzz_number_reader]=number_reader
    [fuzz_fasta_reader]=fasta_reader
    [fuzz_vcf_reader]=vcf_reader
    [fuzz_population_variants]=population_variants
    [fuzz_fasta_index]=fasta_index
)

mkdir -p "$work"
pids=()
for target in fuzz_pipeline fuzz_number_reader fuzz_fasta_reader fuzz_vcf_reader fuzz_fasta_index \
    fuzz_population_variants; do
    dir=$work/$target
    rm -rf "$dir/corpus" "$dir/findings.previous"
    if [[ -d $dir/findings ]]; then
        mv "$dir/findings" "$dir/findings.previous" # the last run's, kept for one more run
    fi
    mkdir -p "$dir/corpus" "$dir/findings"
    cp "$root/fuzz/corpus/${corpus[$target]}/"* "$dir/corpus/"
    # shellcheck disable=SC2086
    (
        cd "$dir"
        parallel=""
        if [[ $jobs -gt 1 ]]; then
            parallel="-jobs=$jobs -workers=$jobs"
        fi
        exec "$build/bin/$target" ${options[$target]} $parallel -max_total_time="$seconds" \
            -print_final_stats=1 \
            -artifact_prefix="$dir/findings/" "$dir/corpus" >"$dir/log.txt" 2>&1
    ) &
    pids+=("$!")
    echo "started $target for ${seconds}s (log: $dir/log.txt)"
done

status=0
i=0
for target in fuzz_pipeline fuzz_number_reader fuzz_fasta_reader fuzz_vcf_reader fuzz_fasta_index \
    fuzz_population_variants; do
    if wait "${pids[$i]}"; then
        rc=0
    else
        rc=$?
    fi
    dir=$work/$target
    # With several workers each writes fuzz-<n>.log and the main log repeats them.
    logs=("$dir"/log.txt)
    if [[ $jobs -gt 1 ]]; then
        logs=("$dir"/fuzz-*.log)
    fi
    runs=$(grep -ho 'stat::number_of_executed_units: *[0-9]*' "${logs[@]}" 2>/dev/null |
        awk '{ s += $2 } END { printf "%.0f", s }')
    findings=$(find "$dir/findings" -type f ! -name 'slow-unit-*' | wc -l)
    slow=$(find "$dir/findings" -type f -name 'slow-unit-*' | wc -l)
    echo "$target: exit $rc, $runs executions, $findings finding(s), $slow slow input(s)"
    find "$dir/findings" -type f -name 'slow-unit-*' -printf '  slow: %p\n'
    if [[ $rc -ne 0 || $findings -ne 0 ]]; then
        status=1
        find "$dir/findings" -type f ! -name 'slow-unit-*' -printf '  %p\n'
        tail -n 30 "$dir/log.txt"
    fi
    i=$((i + 1))
done
exit $status
