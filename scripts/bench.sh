#!/bin/bash
# Builds and runs the benchmarks in a virtual X server.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
for b in "$root"/build/bench/*/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    "$root/tests/with_xvfb.sh" "$b" "$@"
done
