#!/bin/bash
# Installs what is missing, then configures and builds everything.
# Usage: build.sh [build-folder [cmake options...]]; the folder defaults to
# build/. Everything it prints, its own step lines and the build's progress,
# goes to stderr, so callers keep their stdout for the program they run.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
buildDir=${1:-$root/build}
shift $(($# > 0 ? 1 : 0))
echo "== installing missing packages" >&2
"$root/scripts/install-deps.sh" >&2
echo "== configuring ${buildDir#"$root"/}/" >&2
cmake -S "$root" -B "$buildDir" -DCMAKE_BUILD_TYPE=Release "$@" >&2
echo "== building ${buildDir#"$root"/}/" >&2
cmake --build "$buildDir" -j "$(nproc)" >&2
