#!/bin/bash
# Runs a command against a private virtual X server, so tests need no DISPLAY
# and several can run at once. Usage: with_xvfb.sh command [args...]
#
# Xvfb picks a free display number itself (-displayfd) and writes it once it
# has initialised. It runs with -noreset: by default an X server resets when
# its last client disconnects, and a client that connects during that reset
# (a program started just as a short-lived xdotool or xdpyinfo exits) has its
# connection dropped ("failed to open display"). Before the command starts,
# the display must also accept a real client connection (xdpyinfo).
set -u

readonly startTimeoutS=20    # Xvfb to report its display number
readonly connectTimeoutS=20  # the display to accept a client
readonly pollS=0.05

workDir=$(mktemp -d)
displayFile="$workDir/display"
xvfbLog="$workDir/xvfb.log"
xvfbPid=

stop_xvfb() {
    if [ -n "$xvfbPid" ]; then
        kill "$xvfbPid" 2>/dev/null
        wait "$xvfbPid" 2>/dev/null
        xvfbPid=
    fi
}

# Prints a message and Xvfb's own output, stops the server and exits 1.
give_up() {
    echo "with_xvfb.sh: $1" >&2
    if [ -s "$xvfbLog" ]; then
        sed 's/^/with_xvfb.sh: Xvfb: /' "$xvfbLog" | tail -n 20 >&2
    fi
    stop_xvfb
    rm -rf "$workDir"
    exit 1
}

trap 'stop_xvfb; rm -rf "$workDir"; exit 130' INT
trap 'stop_xvfb; rm -rf "$workDir"; exit 143' TERM

: >"$displayFile"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$displayFile" >"$xvfbLog" 2>&1 &
xvfbPid=$!

# The number is written with its newline after initialisation ends.
deadline=$((SECONDS + startTimeoutS))
until grep -q '^[0-9][0-9]*$' "$displayFile" 2>/dev/null; do
    if ! kill -0 "$xvfbPid" 2>/dev/null; then
        give_up "Xvfb exited before it reported a display"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        give_up "Xvfb reported no display within ${startTimeoutS} s"
    fi
    sleep "$pollS"
done
display=":$(head -n 1 "$displayFile")"

deadline=$((SECONDS + connectTimeoutS))
until xdpyinfo -display "$display" >/dev/null 2>&1; do
    if ! kill -0 "$xvfbPid" 2>/dev/null; then
        give_up "Xvfb on display $display exited before it accepted a connection"
    fi
    if [ "$SECONDS" -ge "$deadline" ]; then
        give_up "display $display accepted no connection within ${connectTimeoutS} s"
    fi
    sleep "$pollS"
done

DISPLAY="$display" "$@"
status=$?
stop_xvfb
rm -rf "$workDir"
exit $status
