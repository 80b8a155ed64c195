#!/bin/bash
# Builds the libFuzzer programs (tests/fuzz) with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-relfuzz and runs each for a fixed
# time from its committed corpus, tests/fuzz/corpus/<target>/.
#
# Usage: scripts/fuzz.sh [--seed N --runs N] [SECONDS] [TARGET...]
#   SECONDS  per target (default 30, or VP_FUZZ_SECONDS)
#   TARGET   recipe, png_text, render_options, scene_file, curve (default: all)
#   --seed N, --runs N
#            a reproducible run, as CI's (.ci/run): libFuzzer's random
#            source from seed N, N inputs a target and no time limit, from
#            the committed corpus alone, so the same seed tries the same
#            inputs on every machine. Without them each run takes a random
#            seed, for longer hunts, and starts from what earlier runs kept.
#
# Inputs that add coverage go to build-relfuzz/fuzz/<target>/corpus (with
# --seed, build-relfuzz/fuzz/<target>/seeded, emptied first), never into
# the committed corpus; a crash, a hang (over 10 s), a leak or a sanitizer
# report leaves its input in build-relfuzz/fuzz/<target>/ and makes the
# exit status 1. Such an input belongs in the committed corpus once its
# fault is fixed (tests/fuzz/README.md).
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VP_FUZZ_BUILD:-$root/build-relfuzz}
seed=
runs=
while [ $# -gt 0 ]; do
    case $1 in
    --seed) seed=${2:?--seed needs a number}; shift 2 ;;
    --runs) runs=${2:?--runs needs a number}; shift 2 ;;
    *) break ;;
    esac
done
if { [ -n "$seed" ] && [ -z "$runs" ]; } || { [ -z "$seed" ] && [ -n "$runs" ]; }; then
    echo "fuzz.sh: --seed and --runs go together" >&2
    exit 2
fi
seconds=${VP_FUZZ_SECONDS:-30}
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then
    seconds=$1
    shift
fi
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    targets=(recipe png_text render_options scene_file curve)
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
    kept="$work/corpus"
    limit=(-max_total_time="$seconds")
    what="${seconds} s"
    launch=()
    if [ -n "$seed" ]; then
        # libFuzzer's own random source, the committed corpus alone and a
        # count of inputs: the same run wherever and however fast it runs.
        # Its comparison tracing feeds addresses back into the inputs, so
        # the addresses must not move between runs (setarch -R, where the
        # system allows it), and it must not reread its corpus folder on
        # the clock (-reload=0).
        kept="$work/seeded"
        rm -rf "$kept"
        limit=(-seed="$seed" -runs="$runs" -reload=0)
        what="seed $seed"
        if setarch "$(uname -m)" -R true 2>/dev/null; then
            launch=(setarch "$(uname -m)" -R)
        fi
    fi
    mkdir -p "$kept"
    log="$work/log.txt"
    dict="$root/tests/fuzz/$t.dict"
    status=0
    start=$SECONDS
    "${launch[@]}" "$build/tests/fuzz/fuzz_$t" "${limit[@]}" -timeout="$timeoutS" \
        -rss_limit_mb="$rssLimitMb" -max_len="$maxInputBytes" -dict="$dict" \
        -artifact_prefix="$work/" -print_final_stats=1 \
        "$kept" "$root/tests/fuzz/corpus/$t" >"$log" 2>&1 || status=$?
    executed=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    usedSeed=$(sed -n 's/^INFO: Seed: *//p' "$log" | head -n 1)
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -n 1 | cut -d' ' -f2)
    units=$(ls "$kept" | wc -l)
    if [ "$status" -eq 0 ]; then
        echo "fuzz $t: $what, ${executed:-?} runs in $((SECONDS - start)) s (${speed:-?}/s), coverage ${cov:-?}, ${units} new inputs kept"
    else
        echo "fuzz $t: FAILED (status $status, seed ${usedSeed:-?}) after ${executed:-?} runs; log $log" >&2
        grep -E 'ERROR|SUMMARY|property broken|Test unit written|runtime error' "$log" | head -n 20 >&2
        failed=1
    fi
done
exit $failed
