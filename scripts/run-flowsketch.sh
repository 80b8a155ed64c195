#!/bin/bash
# Installs what is missing, builds, and starts flowsketch on the current display.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/build.sh" >/dev/null
exec "$root/build/flowsketch/flowsketch" "$@"
