#!/bin/bash
# One job of render-batch.sh, as GNU parallel starts it:
#   render-batch-job.sh JOBS LINE PROGRAM [ARGS...]
# Runs PROGRAM with exactly ARGS (no shell sees them), its standard output
# passed on as it is. What it prints on standard error is passed on with
# "JOBS:LINE: " before each line; when it fails, the exit status is added to
# the last line ("jobs.txt:7: painter-render: cannot write ... (exit status
# 1)"), or a line says how it ended when it printed nothing. Exits with the
# program's status.
set -u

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
{ err=$("$@" 2>&1 1>&3 3>&-); status=$?; } 3>&1

lines=()
while IFS= read -r text; do
    if [ -n "$text" ]; then
        lines+=("$text")
    fi
done <<<"$err"

if [ "$status" -ne 0 ]; then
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
