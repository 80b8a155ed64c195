#!/bin/bash
# Builds the libFuzzer programs (tests/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-relfuzz and runs each for a fixed
# time from its committed corpus, tests/fuzz/corpus/<target>/.
#
# Usage: scripts/fuzz.sh [SECONDS] [TARGET...]
#   SECONDS  per target (default 30, or VP_FUZZ_SECONDS)
#   TARGET   recipe, png_text, render_options, scene_file, curve, model_grids
#            (default: all)
#
# Inputs that add coverage go to build-relfuzz/fuzz/<target>/corpus, never
# into the committed corpus; a crash, a hang (over 10 s), a leak or a
# sanitizer report leaves its input in build-relfuzz/fuzz/<target>/ and
# makes the exit status 1. Such an input belongs in the committed corpus
# once its fault is fixed (tests/fuzz/README.md).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VP_FUZZ_BUILD:-$root/build-relfuzz}
seconds=${1:-${VP_FUZZ_SECONDS:-30}}
shift || true
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(recipe png_text render_options scene_file curve model_grids)
fi
readonly timeoutS=10       # one input taking longer is a hang
readonly rssLimitMb=2048
readonly maxInputBytes=16384

"$root/scripts/install-deps.sh"
if ! command -v clang++ >/dev/null 2>&1; then
    echo "fuzz.sh: clang++ not found (scripts/install-deps.sh installs it)" >&2
    exit 1
fi
programs=()
for t in "${targets[@]}"; do
    programs+=("fuzz_$t")
done
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=clang++ \
    -DVP_SANITIZE=ON -DVP_BUILD_FUZZERS=ON -DVP_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target "${programs[@]}" >/dev/null

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

failed=0
for t in "${targets[@]}"; do
    work="$build/fuzz/$t"
    mkdir -p "$work/corpus"
    log="$work/log.txt"
    dict="$root/tests/fuzz/$t.dict"
    status=0
    "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout="$timeoutS" \
        -rss_limit_mb="$rssLimitMb" -max_len="$maxInputBytes" -dict="$dict" \
        -artifact_prefix="$work/" -print_final_stats=1 \
        "$work/corpus" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    units=$(ls "$work/corpus" | wc -l)
    if [ "$status" -eq 0 ]; then
        echo "fuzz $t: ${seconds} s, ${runs:-?} runs (${speed:-?}/s), coverage ${cov:-?}, ${units} new inputs kept"
    else
        echo "fuzz $t: FAILED (status $status) after ${runs:-?} runs; log $log" >&2
        grep -E 'ERROR|SUMMARY|property broken|Test unit written|runtime error' "$log" | head -n 20 >&2
        failed=1
    fi
done
exit $failed
