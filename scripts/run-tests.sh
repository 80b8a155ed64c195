#!/bin/bash
# Installs what is missing, builds, and runs every test. Tests that need a
# display start their own virtual X server, so no DISPLAY is needed.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh"
echo "== running tests in build/" >&2
ctest --test-dir "$root/build" --output-on-failure -j "$(nproc)"
