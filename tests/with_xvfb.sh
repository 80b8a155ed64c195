#!/bin/bash
# Runs a command against a private virtual X server, so tests need no DISPLAY
# and several can run at once. Usage: with_xvfb.sh command [args...]
set -u

displayFile=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayFile" 2>/dev/null &
xvfbPid=$!

for _ in $(seq 200); do
    if grep -q . "$displayFile" 2>/dev/null; then
        break
    fi
    if ! kill -0 "$xvfbPid" 2>/dev/null; then
        echo "with_xvfb.sh: Xvfb did not start" >&2
        rm -f "$displayFile"
        exit 1
    fi
    sleep 0.05
done
display=$(head -n 1 "$displayFile")
rm -f "$displayFile"
if [ -z "$display" ]; then
    echo "with_xvfb.sh: Xvfb gave no display" >&2
    kill "$xvfbPid" 2>/dev/null
    exit 1
fi

DISPLAY=":$display" "$@"
status=$?
kill "$xvfbPid" 2>/dev/null
wait "$xvfbPid" 2>/dev/null
exit $status
