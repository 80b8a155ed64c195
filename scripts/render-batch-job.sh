#!/bin/bash
# One job of render-batch.sh, as GNU parallel starts it:
#   render-batch-job.sh [--timeout S] JOBS LINE PROGRAM [ARGS...]
# Runs PROGRAM with exactly ARGS (no shell sees them), its standard output
# passed on as it is. What it prints on standard error is passed on with
# "JOBS:LINE: " before each line; when it fails, the exit status is added to
# the last line ("jobs.txt:7: painter-render: cannot write ... (exit status
# 1)"), or a line says how it ended when it printed nothing. Exits with the
# program's status.
#
# With --timeout S the job is one that GNU parallel stops once its S seconds
# are up, by sending TERM to the job's process group: this script and the
# program both get it (the renderers remove their temporary files and end).
# The script lives on until the program has ended, passes on what it
# printed, and adds "PROGRAM was stopped after S seconds" as the last line;
# it exits with the program's status, 1 should that be 0. A TERM that comes
# before the program has started keeps it from starting. parallel sends TERM
# to a job only for its timeout, or when the whole batch is stopped, and
# then prints nothing of its jobs.
set -u

timeout=
stopped=
if [ "${1:-}" = --timeout ]; then
    timeout=$2
    shift 2
    trap 'stopped=yes' TERM
fi
jobsFile=$1
lineNo=$2
shift 2
name=${1##*/}
where="$jobsFile:$lineNo:"

if [ ! -x "$1" ]; then
    echo "$where no program $1 on $(hostname)" >&2
    exit 127
fi

# The program's standard error into err, its standard output through fd 3.
err=
status=0
if [ -z "$stopped" ]; then
    { err=$("$@" 2>&1 1>&3 3>&-); status=$?; } 3>&1
fi

lines=()
while IFS= read -r text; do
    if [ -n "$text" ]; then
        lines+=("$text")
    fi
done <<<"$err"

if [ -n "$stopped" ]; then
    seconds="$timeout seconds"
    if [ "$timeout" = 1 ]; then
        seconds="1 second"
    fi
    lines+=("$name was stopped after $seconds")
    if [ "$status" -eq 0 ]; then
        status=1
    fi
elif [ "$status" -ne 0 ]; then
    if [ ${#lines[@]} -gt 0 ]; then
        lines[-1]+=" (exit status $status)"
    elif [ "$status" -gt 128 ] && signal=$(kill -l $((status - 128)) 2>/dev/null); then
        lines=("$name was killed by signal $signal")
    else
        lines=("$name failed with exit status $status")
    fi
fi
for text in "${lines[@]}"; do
    echo "$where $text" >&2
done
exit "$status"
