#!/bin/bash
# Runs a batch of renders with GNU parallel: one job a line of the file JOBS,
# each `painter-render ARGS...` or `flowsketch-render ARGS...`.
#
# Contract:
# - Lines are split into words by the shell's quoting rules ('...', "..."
#   with \" \\ \$ \` escapes, a backslash before any other character) but no
#   shell ever sees them: nothing is expanded and the program runs with
#   exactly those words as its arguments. Blank lines, lines of a comment and
#   the comment at the end of a line (an unquoted # starting a word) are
#   skipped; one carriage return at the end of a line is dropped, and so is
#   a byte-order mark (U+FEFF) at the start of the file; one at the start of
#   another line is refused by name.
# - A line is refused when a shell would do more than split it: outside
#   quotes ; & | < > ( ) ` $ and the expansions { * ? [ and a ~ starting a
#   word; inside double quotes $ and `; an unterminated quote, a backslash
#   ending the line, a control character other than a tab, or a first word
#   other than painter-render or flowsketch-render. Quote a character to pass
#   it on as it is. Every line is checked before any job runs: each refused
#   line is reported as JOBS:LINE: reason, and then nothing runs (status 2).
# - The programs are this checkout's build (build/painter/renderer/ and
#   build/flowsketch/), never those on PATH; when a program is missing there
#   the build is made first with scripts/build.sh. --build DIR, or
#   VP_BUILD_DIR, names another build, which is used as it is.
# - GNU parallel runs the jobs, one per CPU thread unless --jobs says
#   otherwise, each job's output printed in one piece when it ends. A failed
#   job is reported as JOBS:LINE: with the program's error line and its exit
#   status; the others still run. The last line counts the jobs done and
#   failed. The renderers write their files atomically.
# - --dry-run checks the lines and prints each job, JOBS:LINE: and the
#   program's path and words as bash's printf %q quotes them, running none.
# - Across machines, GNU parallel's own options (-S, --sshlogin,
#   --sshloginfile, --slf, --workdir, --wd, --ssh, and anything after --) are
#   passed to it as given; every machine needs this checkout and its build
#   at the same path.
# Exit status: 0 every job done; 1 a job failed or could not run (or the
# build, or GNU parallel, is missing); 2 bad usage or refused lines, with
# nothing run.
set -eu

program=render-batch.sh
root=$(cd "$(dirname "$0")/.." && pwd)
jobRunner="$root/scripts/render-batch-job.sh"
maxJobs=1000          # largest --jobs value
fieldSeparator=$'\x1f' # between the words of one job in parallel's input
byteOrderMark=$'\xef\xbb\xbf'  # U+FEFF in UTF-8, which some editors put first
# The characters that make split_line look closer: without them a line is
# its words split at blanks.
shellSpecials=$'\'"\\#~$;&|<>()`{*?['

# The two programs a job may name, and where each lives in a build.
jobPrograms=(painter-render flowsketch-render)
jobProgramPaths=(painter/renderer/painter-render flowsketch/flowsketch-render)

usage() {
    cat <<EOF
Usage: $program [OPTIONS] JOBS [-- PARALLEL-OPTIONS...]
Runs the jobs of the file JOBS with GNU parallel, one job a line:
  painter-render ARGS...   or   flowsketch-render ARGS...
Blank lines and # comments are skipped. Lines are split into words as a shell
splits them ('...', "...", backslashes), but no shell runs them: nothing is
expanded. Refused, unless quoted: ; & | < > ( ) \` \$ { * ? [ and a leading ~;
inside double quotes \$ and \`; also an unterminated quote and any other
program. Every line is checked first: each refused line is reported as
JOBS:LINE: reason, and then nothing runs (exit status 2).

The programs are this checkout's build ($root/build),
not those on PATH; when one is missing it is built first (scripts/build.sh).

Options:
  -j, --jobs N         jobs at a time on each machine, 1 to $maxJobs
                       (default: one per CPU thread)
  --build DIR          run the programs of the build in DIR as they are
                       (default: \$VP_BUILD_DIR, else the checkout's build/)
  -S, --sshlogin LOGIN, --sshloginfile FILE, --slf FILE, --workdir DIR,
  --wd DIR, --ssh COMMAND
                       passed to GNU parallel to run across machines; each
                       needs this checkout and its build at the same path
                       (with --workdir . the outputs land where they are named)
  -- PARALLEL-OPTIONS  every later argument goes to GNU parallel as it is
  -n, --dry-run        check every line and print each job as it would run,
                       JOBS:LINE: PROGRAM ARGS... (each word quoted as bash's
                       printf %q quotes it), and run nothing
  -h, --help           this help

A failed job is reported as JOBS:LINE: with the program's error line and exit
status; the other jobs still run. The last line counts the jobs done and
failed. A progress bar is shown only when standard error is a terminal.
Exit status: 0 every job done; 1 a job failed or could not run; 2 bad usage
or refused lines.
EOF
}

# A usage error: one line, status 2, nothing done.
usage_error() {
    echo "$program: $1" >&2
    exit 2
}

# A failure before or while running: one line, status 1.
fail() {
    echo "$program: $1" >&2
    exit 1
}

# Splits $1 into the array `words` by the shell's quoting rules, expanding
# nothing. On a construct only a shell would act on it sets `refusal` and
# returns 1; `words` then holds what came before it.
split_line() {
    local LC_ALL=C
    local line=$1
    local n=${#line} i=0 c next word="" inWord=0 rest part hex
    words=()
    refusal=""
    local printable=${line//$'\t'/}
    if [[ $printable =~ [[:cntrl:]] ]]; then
        printf -v hex '0x%02x' "'${BASH_REMATCH[0]}"
        refusal="control character $hex"
        return 1
    fi
    if [[ $line != *["$shellSpecials"]* ]]; then
        local IFS=$' \t'
        read -r -a words <<<"$line"
        return 0
    fi
    while [ "$i" -lt "$n" ]; do
        c=${line:i:1}
        case "$c" in
            ' ' | $'\t')
                if [ "$inWord" -eq 1 ]; then
                    words+=("$word")
                    word=""
                    inWord=0
                fi
                ;;
            "'")
                rest=${line:i+1}
                if [[ $rest != *"'"* ]]; then
                    refusal="unterminated single quote"
                    return 1
                fi
                part=${rest%%"'"*}
                word+=$part
                i=$((i + ${#part} + 1))
                inWord=1
                ;;
            '"')
                inWord=1
                i=$((i + 1))
                while [ "$i" -lt "$n" ]; do
                    c=${line:i:1}
                    case "$c" in
                        '"') break ;;
                        '$' | '`')
                            refusal="\"$c\" inside double quotes"
                            return 1
                            ;;
                        '\')
                            next=${line:i+1:1}
                            case "$next" in
                                '"' | '\' | '$' | '`')
                                    word+=$next
                                    i=$((i + 1))
                                    ;;
                                *) word+=$c ;;
                            esac
                            ;;
                        *) word+=$c ;;
                    esac
                    i=$((i + 1))
                done
                if [ "$i" -ge "$n" ]; then
                    refusal="unterminated double quote"
                    return 1
                fi
                ;;
            '\')
                if [ $((i + 1)) -ge "$n" ]; then
                    refusal="backslash at the end of the line"
                    return 1
                fi
                word+=${line:i+1:1}
                i=$((i + 1))
                inWord=1
                ;;
            '#' | '~')
                if [ "$inWord" -eq 0 ]; then
                    if [ "$c" = '#' ]; then
                        break
                    fi
                    refusal="unquoted \"~\" at the start of a word"
                    return 1
                fi
                word+=$c
                ;;
            '$')
                if [ "${line:i+1:1}" = '(' ]; then
                    c='$('
                fi
                refusal="unquoted \"$c\""
                return 1
                ;;
            ';' | '&' | '|' | '<' | '>' | '(' | ')' | '`' | '{' | '*' | '?' | '[')
                refusal="unquoted \"$c\""
                return 1
                ;;
            *)
                word+=$c
                inWord=1
                ;;
        esac
        i=$((i + 1))
    done
    if [ "$inWord" -eq 1 ]; then
        words+=("$word")
    fi
    return 0
}

# Sets `programIndex` to the index of $1 in jobPrograms; returns 1 when it
# is not one of them.
find_program() {
    for programIndex in "${!jobPrograms[@]}"; do
        if [ "${jobPrograms[programIndex]}" = "$1" ]; then
            return 0
        fi
    done
    return 1
}

# "1 line" or "2 lines": $1 and the noun $2, plural unless $1 is 1.
count_of() {
    if [ "$1" -eq 1 ]; then
        echo "$1 $2"
    else
        echo "$1 ${2}s"
    fi
}

# --- the command line ------------------------------------------------------
jobsFile=""
jobCount=""
dryRun=0
buildDir=${VP_BUILD_DIR:-}
passThrough=()
while [ $# -gt 0 ]; do
    case "$1" in
        -h | --help)
            usage
            exit 0
            ;;
        -n | --dry-run)
            dryRun=1
            shift
            ;;
        -j | --jobs | --build | -S | --sshlogin | --sshloginfile | --slf | --workdir | --wd | --ssh)
            if [ $# -lt 2 ]; then
                usage_error "$1: missing its value"
            fi
            case "$1" in
                -j | --jobs) jobCount=$2 ;;
                --build) buildDir=$2 ;;
                *) passThrough+=("$1" "$2") ;;
            esac
            shift 2
            ;;
        --jobs=*) jobCount=${1#*=}; shift ;;
        --build=*) buildDir=${1#*=}; shift ;;
        --sshlogin=* | --sshloginfile=* | --slf=* | --workdir=* | --wd=* | --ssh=*)
            passThrough+=("$1")
            shift
            ;;
        --)
            shift
            passThrough+=("$@")
            break
            ;;
        -?*) usage_error "unknown option \"$1\"" ;;
        *)
            if [ -n "$jobsFile" ]; then
                usage_error "unexpected argument \"$1\""
            fi
            jobsFile=$1
            shift
            ;;
    esac
done

if [ -z "$jobsFile" ]; then
    usage_error "no job file given (see --help)"
fi
if [ -n "$jobCount" ] && { [[ ! $jobCount =~ ^[0-9]+$ ]] || [ "${#jobCount}" -gt 4 ] ||
    [ "$((10#$jobCount))" -lt 1 ] || [ "$((10#$jobCount))" -gt "$maxJobs" ]; }; then
    usage_error "--jobs: \"$jobCount\" is not a whole number from 1 to $maxJobs"
fi
if [[ $jobsFile =~ [[:cntrl:]] ]]; then
    usage_error "the job file's name holds a control character"
fi
if [ -d "$jobsFile" ]; then
    usage_error "$jobsFile: Is a directory"
elif [ ! -e "$jobsFile" ]; then
    usage_error "$jobsFile: No such file or directory"
elif [ ! -r "$jobsFile" ]; then
    usage_error "$jobsFile: Permission denied"
fi

buildGiven=1
if [ -z "$buildDir" ]; then
    buildDir=$root/build
    buildGiven=0
fi
buildDir=$(realpath -m -- "$buildDir")

# --- every line checked before anything runs --------------------------------
jobLines=()    # the line number of each job
jobWords=()    # each job's program path and words, fieldSeparator between them
programsUsed=()
refused=0
lineNo=0
while IFS= read -r line || [ -n "$line" ]; do
    lineNo=$((lineNo + 1))
    line=${line%$'\r'}
    if [ "$lineNo" -eq 1 ]; then
        line=${line#"$byteOrderMark"}
    fi
    if ! split_line "$line"; then
        echo "$jobsFile:$lineNo: $refusal" >&2
        refused=$((refused + 1))
        continue
    fi
    if [ ${#words[@]} -eq 0 ]; then
        continue
    fi
    if [[ ${words[0]} == "$byteOrderMark"* ]]; then
        echo "$jobsFile:$lineNo: a byte-order mark (U+FEFF) before \"${words[0]#"$byteOrderMark"}\"" >&2
        refused=$((refused + 1))
        continue
    fi
    if ! find_program "${words[0]}"; then
        echo "$jobsFile:$lineNo: \"${words[0]}\" is not painter-render or flowsketch-render" >&2
        refused=$((refused + 1))
        continue
    fi
    programsUsed[programIndex]=1
    programPath=$buildDir/${jobProgramPaths[programIndex]}
    if [ "$dryRun" -eq 1 ]; then
        quoted=""
        if [ ${#words[@]} -gt 1 ]; then
            printf -v quoted ' %q' "${words[@]:1}"
        fi
        echo "$jobsFile:$lineNo: $programPath$quoted"
    fi
    joined=$programPath
    for word in "${words[@]:1}"; do
        joined+=$fieldSeparator$word
    done
    jobLines+=("$lineNo")
    jobWords+=("$joined")
done <"$jobsFile"

if [ "$refused" -gt 0 ]; then
    echo "$program: $(count_of "$refused" line) refused; nothing was run" >&2
    exit 2
fi
if [ "$dryRun" -eq 1 ]; then
    exit 0
fi

# --- the programs of the build ----------------------------------------------
missing=()
for k in "${!programsUsed[@]}"; do
    if [ ! -x "$buildDir/${jobProgramPaths[k]}" ]; then
        missing+=("$buildDir/${jobProgramPaths[k]}")
    fi
done
if [ ${#missing[@]} -gt 0 ]; then
    if [ "$buildGiven" -eq 1 ]; then
        fail "${missing[0]} is missing (scripts/build.sh $buildDir builds it)"
    fi
    echo "== building ${missing[*]#"$root"/}" >&2
    "$root/scripts/build.sh" "$buildDir" || fail "the build failed; nothing was run"
fi

if ! command -v parallel >/dev/null 2>&1; then
    fail "GNU parallel is missing (scripts/install-deps.sh installs it)"
fi
if [[ $(parallel --version 2>/dev/null | head -n 1) != "GNU parallel"* ]]; then
    fail "$(command -v parallel) is not GNU parallel (scripts/install-deps.sh installs it)"
fi

# --- the run ------------------------------------------------------------------
work=$(mktemp -d "${TMPDIR:-/tmp}/render-batch.XXXXXX")
trap 'rm -rf "$work"' EXIT

# parallel's input: one record per job, ended by a NUL, its fields the job
# runner, the job file's name, the line number, the program and its words.
for j in "${!jobLines[@]}"; do
    printf '%s\0' "$jobRunner$fieldSeparator$jobsFile$fieldSeparator${jobLines[j]}$fieldSeparator${jobWords[j]}"
done >"$work/jobs"

# The command is bare bash: --colsep makes each field of a record one
# argument after it, which parallel quotes for the shell it starts, so the
# runner gets every word as it is (--trim n keeps blanks at their ends).
# --will-cite is parallel's documented way to silence its citation notice.
# The user's options come last, so they may add to these.
parallelOptions=(
    --will-cite --halt never --group
    --null --colsep "$fieldSeparator" --trim n
    --arg-file "$work/jobs" --joblog "$work/joblog"
    --jobs "${jobCount:-100%}"
)
if [ -t 2 ]; then
    parallelOptions+=(--bar)
fi
parallelStatus=0
# Standard input is none of the jobs' business (parallel would give it to
# the first one).
parallel "${parallelOptions[@]}" "${passThrough[@]}" bash </dev/null || parallelStatus=$?

# The job log: a header, then one line per job that ran, its exit status in
# column 7 and the signal that ended it in column 8.
doneCount=0
failed=0
if [ -f "$work/joblog" ]; then
    read -r doneCount failed < <(awk -F '\t' 'NR > 1 { if ($7 == 0 && $8 == 0) d++; else f++ }
        END { print d + 0, f + 0 }' "$work/joblog")
fi
notRun=$((${#jobLines[@]} - doneCount - failed))
summary="$doneCount done, $failed failed"
if [ "$notRun" -gt 0 ]; then
    summary+=", $notRun not run"
fi
echo "$program: $summary" >&2
if [ "$failed" -gt 0 ] || [ "$notRun" -gt 0 ] || [ "$parallelStatus" -gt 101 ]; then
    exit 1
fi
