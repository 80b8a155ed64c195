#!/bin/bash
# A long event storm: the storm test (tests/storm/storm_test.cpp) with many
# more events, against a private virtual X server, with its figures (events,
# painting frames, peak memory at start and end) and the wall time.
#
# Usage: scripts/soak.sh [EVENTS [SEED]]
#   EVENTS  default 100000 (or VP_SOAK_EVENTS); SEED default 1
#   VP_SOAK_BUILD  build folder (default build-rel), built first
# Exit status: the test's.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VP_SOAK_BUILD:-$root/build-rel}
events=${1:-${VP_SOAK_EVENTS:-100000}}
seed=${2:-1}

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)" --target storm_test >/dev/null

log=$(mktemp)
trap 'rm -f "$log"' EXIT
start=$SECONDS
status=0
VP_STORM_EVENTS="$events" VP_STORM_SEED="$seed" \
    "$root/tests/with_xvfb.sh" "$build/tests/storm/storm_test" >"$log" 2>&1 || status=$?
elapsed=$((SECONDS - start))

# The brushes' diagnostic lines are left out; everything else is shown.
grep -v '^sqrt=' "$log" | grep -E '^storm:|Failure|FAILED|table says|error|exited' || true
echo "soak: $events events, seed $seed, ${elapsed} s, status $status"
exit $status
