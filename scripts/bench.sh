#!/bin/bash
# Builds and runs the benchmarks (in a virtual X server), then prints one
# table of every ratio they measured against its baseline.
# Usage: bench.sh [benchmark options...], e.g. --benchmark_filter=Frame.
# Everything, each program's standard error too, goes to standard output
# as it comes, so `bench.sh > file`
# keeps all of it; each program's results are also kept as JSON for the
# table, which comes last.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
results=$(mktemp -d)
trap 'rm -rf "$results"' EXIT
for b in "$root"/build/bench/*/bench_*; do
    [ -x "$b" ] || continue
    name=$(basename "$b")
    echo "== $name"
    "$root/tests/with_xvfb.sh" "$b" --benchmark_out="$results/$name.json" \
        --benchmark_out_format=json "$@" 2>&1
done
echo "== ratios against their baselines"
/usr/bin/python3 "$root/bench/ratio_table.py" "$results"/*.json
