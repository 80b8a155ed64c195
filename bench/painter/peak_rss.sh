#!/bin/bash
# Peak resident memory of the painter, painting for a few seconds, against a
# bare GLUT window program that lives as long, in its three modes (see
# bare_glut_window.cpp). Needs a display: run it as
#   tests/with_xvfb.sh bench/painter/peak_rss.sh [build-dir]
set -u
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
painter=$build/painter/app/painter
bare=$build/bench/painter/bare_glut_window
paintSeconds=4
out=$(mktemp -d)

for mode in clear draw paths; do
    /usr/bin/time -f %M -o "$out/bare-$mode" "$bare" $(( (paintSeconds + 1) * 1000 )) "$mode" || exit 1
done

/usr/bin/time -f %M -o "$out/painter" "$painter" >/dev/null &
timePid=$!
window=""
for _ in $(seq 100); do
    window=$(xdotool search --onlyvisible --name "VOLUME PAINTING" 2>/dev/null | head -n 1)
    [ -n "$window" ] && break
    sleep 0.1
done
if [ -z "$window" ]; then
    echo "peak_rss.sh: no painter window" >&2
    kill "$timePid"
    exit 1
fi
# No window manager: the keyboard focus follows the pointer.
xdotool mousemove --window "$window" 400 400
sleep 0.5
xdotool key space
sleep "$paintSeconds"
xdotool key Escape
wait "$timePid"

painterKb=$(tail -n 1 "$out/painter")
echo "painter peak RSS: $painterKb KiB"
for mode in clear draw paths; do
    bareKb=$(tail -n 1 "$out/bare-$mode")
    echo "bare GLUT window ($mode) peak RSS: $bareKb KiB; painter - bare: $(( painterKb - bareKb )) KiB"
done
rm -rf "$out"
