#!/usr/bin/python3
"""Runs a batch of renders with GNU parallel: one job a line of the file JOBS,
each `painter-render ARGS...` or `flowsketch-render ARGS...`. Started as
scripts/render-batch.sh, the name its messages go by.

Contract:
- Lines are split into words by the shell's quoting rules ('...', "..."
  with \\" \\\\ \\$ \\` escapes, a backslash before any other character), by
  Python's shlex, and no shell ever sees them: nothing is expanded and the
  program runs with exactly those words as its arguments. Blank lines, lines
  of a comment and the comment at the end of a line (an unquoted # starting
  a word) are skipped; one carriage return at the end of a line is dropped,
  and so is a byte-order mark (U+FEFF) at the start of the file; one at the
  start of another line is refused by name.
- A line is refused when a shell would do more than split it: outside quotes
  ; & | < > ( ) ` $ and the expansions { * ? [ and a ~ starting a word;
  inside double quotes $ and `; an unterminated quote, a backslash ending
  the line, a control character other than a tab, or a first word other
  than painter-render or flowsketch-render. Quote a character to pass it on
  as it is. Every line is checked before any job runs: each refused line is
  reported as JOBS:LINE: reason, and then nothing runs (status 2).
- The programs are this checkout's build (build/painter/renderer/ and
  build/flowsketch/), never those on PATH; when a program is missing there
  the build is made first with scripts/build.sh. --build DIR, or
  VP_BUILD_DIR, names another build, which is used as it is.
- GNU parallel runs the jobs, one per CPU thread unless --jobs says
  otherwise, each job's output printed in one piece when it ends
  (scripts/render-batch-job.sh runs each). A failed job is reported as
  JOBS:LINE: with the program's error line and its exit status; the others
  still run. The last line counts the jobs done and failed. The renderers
  write their files atomically.
- --timeout S stops a job still running S seconds after it started (GNU
  parallel's --timeout, which looks once a second, so a job may run up to a
  second more): the job's process group gets TERM, TERM again a second
  later, and KILL 5 seconds after the first if anything of it still
  runs. The renderers remove their temporary files at TERM. A stopped job
  is a failed one, reported as JOBS:LINE: with what the program printed and
  "PROGRAM was stopped after S seconds"; parallel's own notice of it (its
  command line, the job runner's) is not passed on. A job killed before it
  could report (one that outlived the grace, or one on another machine) is
  reported with the same line when parallel has ended.
- A signal that ends the batch (INT, TERM, HUP) is passed on to GNU parallel
  as TERM: it stops the running jobs in the same way, prints nothing of
  them, and the batch ends with the last line counting what finished, exit
  status 128 + the signal's number.
- --dry-run checks the lines and prints each job, JOBS:LINE: and the
  program's path and words as bash's printf %q quotes them (bash itself
  quotes them, given the words as its arguments), running none.
- Across machines, GNU parallel's own options (-S, --sshlogin,
  --sshloginfile, --slf, --workdir, --wd, --ssh, and anything after --) are
  passed to it as given; every machine needs this checkout and its build at
  the same path.
Exit status: 0 every job done; 1 a job failed, was stopped or could not
run (or the build, or GNU parallel, is missing); 2 bad usage or refused
lines, with nothing run; 128 + N ended by signal N.
"""

import os
import shlex
import shutil
import signal
import subprocess
import sys
import tempfile

PROGRAM = 'render-batch.sh'
ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
JOB_RUNNER = os.path.join(ROOT, 'scripts', 'render-batch-job.sh')
MAX_JOBS = 1000              # largest --jobs value
MAX_JOBS_DIGITS = 4
MAX_TIMEOUT = 1000000        # largest --timeout, in seconds (over 11 days)
MAX_TIMEOUT_DIGITS = 7
# How parallel stops a job whose time is up: TERM, TERM again should the
# first have come before the program started, then KILL; milliseconds
# between them, STOP_GRACE_MS in all.
STOP_GRACE_MS = 5000
TERM_SEQUENCE = f'TERM,1000,TERM,{STOP_GRACE_MS - 1000},KILL,25'
# parallel's notice of a job it stopped for its timeout, a line followed by
# one more, the job's command line with the same start.
TIMEOUT_NOTICE = b'parallel: Warning: This job was killed because it timed out:\n'
NOTICE_START = b'parallel: Warning: '
FIELD_SEPARATOR = '\x1f'     # between the words of one job in parallel's input
BYTE_ORDER_MARK = b'\xef\xbb\xbf'  # U+FEFF in UTF-8, which some editors put first
BLANKS = ' \t'
# Outside quotes: what a shell would act on rather than pass on.
UNQUOTED_SPECIALS = ';&|<>()`{*?['
# Escaped inside double quotes by a backslash; any other keeps it.
DOUBLE_QUOTE_ESCAPES = '"\\$`'
# Without these a line is its words split at blanks.
SHELL_SPECIALS = '\'"\\#~$' + UNQUOTED_SPECIALS
# Options passed to GNU parallel with their value.
PARALLEL_VALUE_OPTIONS = ('-S', '--sshlogin', '--sshloginfile', '--slf', '--workdir', '--wd',
                          '--ssh')

# The two programs a job may name, and where each lives in a build.
JOB_PROGRAMS = {
    'painter-render': 'painter/renderer/painter-render',
    'flowsketch-render': 'flowsketch/flowsketch-render',
}

USAGE = f"""\
Usage: {PROGRAM} [OPTIONS] JOBS [-- PARALLEL-OPTIONS...]
Runs the jobs of the file JOBS with GNU parallel, one job a line:
  painter-render ARGS...   or   flowsketch-render ARGS...
Blank lines and # comments are skipped. Lines are split into words as a shell
splits them ('...', "...", backslashes), but no shell runs them: nothing is
expanded. Refused, unless quoted: ; & | < > ( ) ` $ {{ * ? [ and a leading ~;
inside double quotes $ and `; also an unterminated quote and any other
program. Every line is checked first: each refused line is reported as
JOBS:LINE: reason, and then nothing runs (exit status 2).

The programs are this checkout's build ({ROOT}/build),
not those on PATH; when one is missing it is built first (scripts/build.sh).

Options:
  -j, --jobs N         jobs at a time on each machine, 1 to {MAX_JOBS}
                       (default: one per CPU thread)
  --timeout S          stop a job still running after S seconds, 1 to
                       {MAX_TIMEOUT} (GNU parallel's --timeout, which looks once
                       a second): it gets TERM, then KILL {STOP_GRACE_MS // 1000} seconds
                       later if it still runs, and counts as failed
  --build DIR          run the programs of the build in DIR as they are
                       (default: $VP_BUILD_DIR, else the checkout's build/)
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
status; a job stopped by --timeout as JOBS:LINE: PROGRAM was stopped after S
seconds. The other jobs still run. The last line counts the jobs done and
failed. A progress bar is shown only when standard error is a terminal.
Exit status: 0 every job done; 1 a job failed, was stopped or could not run;
2 bad usage or refused lines; 128 + N ended by signal N (the running jobs
stopped).
"""


class Refused(Exception):
    """A job line a shell would do more than split: why."""


def say(text):
    """One line on standard error, at once."""
    sys.stderr.write(text + '\n')
    sys.stderr.flush()


def usage_error(text):
    """A usage error: one line, status 2, nothing done."""
    say(f'{PROGRAM}: {text}')
    sys.exit(2)


def fail(text):
    """A failure before or while running: one line, status 1."""
    say(f'{PROGRAM}: {text}')
    sys.exit(1)


def is_control(c):
    return (c < ' ' and c != '\t') or c == '\x7f'


def shell_ready(line):
    """The line checked for what only a shell would act on, as shlex is to
    split it: cut at a comment, and inside double quotes \\$ and \\` given as
    the characters they stand for (shlex keeps $ and ` as they are, and only
    " and \\ after a backslash). Raises Refused."""
    for c in line:
        if is_control(c):
            raise Refused(f'control character 0x{ord(c):02x}')
    if not any(c in SHELL_SPECIALS for c in line):
        return line
    ready = []
    in_word = False
    i = 0
    n = len(line)
    while i < n:
        c = line[i]
        if c in BLANKS:
            in_word = False
        elif c == "'":
            close = line.find("'", i + 1)
            if close < 0:
                raise Refused('unterminated single quote')
            ready.append(line[i:close])
            c = "'"
            i = close
            in_word = True
        elif c == '"':
            ready.append(c)
            i += 1
            while i < n and line[i] != '"':
                c = line[i]
                if c in '$`':
                    raise Refused(f'"{c}" inside double quotes')
                if c == '\\' and i + 1 < n and line[i + 1] in DOUBLE_QUOTE_ESCAPES:
                    escaped = line[i + 1]
                    ready.append(escaped if escaped in '$`' else c + escaped)
                    i += 2
                    continue
                ready.append(c)
                i += 1
            if i >= n:
                raise Refused('unterminated double quote')
            c = '"'
            in_word = True
        elif c == '\\':
            if i + 1 >= n:
                raise Refused('backslash at the end of the line')
            ready.append(line[i:i + 2])
            i += 2
            in_word = True
            continue
        elif c in '#~' and not in_word:
            if c == '#':
                break
            raise Refused('unquoted "~" at the start of a word')
        elif c == '$':
            raise Refused('unquoted "$("' if line[i + 1:i + 2] == '(' else 'unquoted "$"')
        elif c in UNQUOTED_SPECIALS:
            raise Refused(f'unquoted "{c}"')
        else:
            in_word = True
        ready.append(c)
        i += 1
    return ''.join(ready)


def job_words(line):
    """The words of a job line, as a shell splits it; raises Refused."""
    return shlex.split(shell_ready(line), comments=False, posix=True)


class BashQuoter:
    """bash's printf %q of a job's words, one bash reading the words (NUL
    after each, their count first) and printing each job's line; the words
    are its input, never a command."""

    SCRIPT = ('while IFS= read -r -d "" count; do line=""; '
              'for ((k = 0; k < count; k++)); do IFS= read -r -d "" word; '
              'printf -v quoted " %q" "$word"; line+=$quoted; done; '
              'printf "%s\\n" "$line"; done')

    def __init__(self):
        self.bash = subprocess.Popen(['bash', '-c', self.SCRIPT], stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE)

    def quoted(self, words):
        data = [str(len(words))] + words
        self.bash.stdin.write(b''.join(os.fsencode(w) + b'\0' for w in data))
        self.bash.stdin.flush()
        return os.fsdecode(self.bash.stdout.readline().rstrip(b'\n'))

    def close(self):
        self.bash.stdin.close()
        self.bash.wait()


def read_options(args):
    """The command line: (jobs file, --jobs text or None, --timeout text or
    None, dry run, build dir or None, parallel's options)."""
    jobs_file = None
    job_count = None
    timeout = None
    dry_run = False
    build_dir = os.environ.get('VP_BUILD_DIR') or None
    pass_through = []
    i = 0
    while i < len(args):
        arg = args[i]
        if arg in ('-h', '--help'):
            sys.stdout.write(USAGE)
            sys.exit(0)
        elif arg in ('-n', '--dry-run'):
            dry_run = True
        elif arg in ('-j', '--jobs', '--timeout', '--build') + PARALLEL_VALUE_OPTIONS:
            if i + 1 >= len(args):
                usage_error(f'{arg}: missing its value')
            value = args[i + 1]
            if arg in ('-j', '--jobs'):
                job_count = value
            elif arg == '--timeout':
                timeout = value
            elif arg == '--build':
                build_dir = value
            else:
                pass_through += [arg, value]
            i += 1
        elif arg.startswith('--jobs='):
            job_count = arg.split('=', 1)[1]
        elif arg.startswith('--timeout='):
            timeout = arg.split('=', 1)[1]
        elif arg.startswith('--build='):
            build_dir = arg.split('=', 1)[1]
        elif any(arg.startswith(o + '=') for o in PARALLEL_VALUE_OPTIONS if o.startswith('--')):
            pass_through.append(arg)
        elif arg == '--':
            pass_through += args[i + 1:]
            break
        elif arg.startswith('-') and len(arg) > 1:
            usage_error(f'unknown option "{arg}"')
        elif jobs_file is not None:
            usage_error(f'unexpected argument "{arg}"')
        else:
            jobs_file = arg
        i += 1
    return jobs_file, job_count, timeout, dry_run, build_dir, pass_through


def whole_number(text, digits, largest):
    """The text as a whole number from 1 to largest, or None."""
    if not (text.isascii() and text.isdigit() and len(text) <= digits):
        return None
    number = int(text)
    return number if 1 <= number <= largest else None


def check_options(jobs_file, job_count, timeout):
    """The job file and the numbers checked; the timeout in seconds, or
    None."""
    if jobs_file is None:
        usage_error('no job file given (see --help)')
    if job_count is not None and whole_number(job_count, MAX_JOBS_DIGITS, MAX_JOBS) is None:
        usage_error(f'--jobs: "{job_count}" is not a whole number from 1 to {MAX_JOBS}')
    seconds = None
    if timeout is not None:
        seconds = whole_number(timeout, MAX_TIMEOUT_DIGITS, MAX_TIMEOUT)
        if seconds is None:
            usage_error(f'--timeout: "{timeout}" is not a whole number of seconds from 1 to '
                        f'{MAX_TIMEOUT}')
    if any(is_control(c) or c == '\t' for c in jobs_file):
        usage_error("the job file's name holds a control character")
    if os.path.isdir(jobs_file):
        usage_error(f'{jobs_file}: Is a directory')
    if not os.path.exists(jobs_file):
        usage_error(f'{jobs_file}: No such file or directory')
    if not os.access(jobs_file, os.R_OK):
        usage_error(f'{jobs_file}: Permission denied')
    return seconds


def job_lines(jobs_file):
    """The file's lines, each without its newline and one carriage return,
    and without the byte-order mark that may start the file."""
    with open(jobs_file, 'rb') as f:
        data = f.read()
    if data.startswith(BYTE_ORDER_MARK):
        data = data[len(BYTE_ORDER_MARK):]
    text = os.fsdecode(data)
    lines = text.split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    return [line[:-1] if line.endswith('\r') else line for line in lines]


def check_lines(jobs_file, build_dir, dry_run):
    """Every line checked: the jobs, (line number, program path, words), and
    the programs they use; each refused line reported, then status 2."""
    jobs = []
    used = []
    refused = 0
    quoter = BashQuoter() if dry_run else None
    for number, line in enumerate(job_lines(jobs_file), start=1):
        try:
            words = job_words(line)
        except Refused as refusal:
            say(f'{jobs_file}:{number}: {refusal}')
            refused += 1
            continue
        if not words:
            continue
        first = os.fsencode(words[0])
        if first.startswith(BYTE_ORDER_MARK):
            rest = os.fsdecode(first[len(BYTE_ORDER_MARK):])
            say(f'{jobs_file}:{number}: a byte-order mark (U+FEFF) before "{rest}"')
            refused += 1
            continue
        if words[0] not in JOB_PROGRAMS:
            say(f'{jobs_file}:{number}: "{words[0]}" is not painter-render or flowsketch-render')
            refused += 1
            continue
        path = os.path.join(build_dir, JOB_PROGRAMS[words[0]])
        if quoter is not None:
            sys.stdout.write(f'{jobs_file}:{number}: {path}{quoter.quoted(words[1:])}\n')
            sys.stdout.flush()
        jobs.append((number, path, words[1:]))
    if quoter is not None:
        quoter.close()
    if refused > 0:
        lines = '1 line' if refused == 1 else f'{refused} lines'
        say(f'{PROGRAM}: {lines} refused; nothing was run')
        sys.exit(2)
    for program in JOB_PROGRAMS.values():
        path = os.path.join(build_dir, program)
        if any(job[1] == path for job in jobs):
            used.append(path)
    return jobs, used


def ensure_programs(used, build_dir, build_given):
    """The programs of the build, built first when they are missing from the
    checkout's own build."""
    missing = [path for path in used if not os.access(path, os.X_OK)]
    if missing:
        if build_given:
            fail(f'{missing[0]} is missing (scripts/build.sh {build_dir} builds it)')
        shown = ' '.join(os.path.relpath(path, ROOT) if path.startswith(ROOT + '/') else path
                         for path in missing)
        say(f'== building {shown}')
        if subprocess.run([os.path.join(ROOT, 'scripts', 'build.sh'), build_dir]).returncode != 0:
            fail('the build failed; nothing was run')
    parallel = shutil.which('parallel')
    if parallel is None:
        fail('GNU parallel is missing (scripts/install-deps.sh installs it)')
    version = subprocess.run([parallel, '--version'], stdin=subprocess.DEVNULL,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    if not os.fsdecode(version.stdout).startswith('GNU parallel'):
        fail(f'{parallel} is not GNU parallel (scripts/install-deps.sh installs it)')
    return parallel


def seconds_text(seconds):
    return '1 second' if seconds == 1 else f'{seconds} seconds'


class NoticeFilter:
    """parallel's standard error passed on as it comes, but for its notice
    of a job stopped for its timeout (TIMEOUT_NOTICE, and the line after it,
    the job's command line): the job reports itself. The notice may follow
    the progress bar on its line. A piece that may be the start of a notice
    is held back until the next piece tells."""

    def __init__(self, fd):
        self.fd = fd
        self.pending = b''
        self.dropping = False     # in the command line of a notice
        self.writable = True      # standard error takes what comes

    def pass_on(self, data):
        """Writes data; once standard error fails (closed, full), what comes
        is read and dropped, so that parallel still runs to its end."""
        while data and self.writable:
            try:
                data = data[os.write(self.fd, data):]
            except OSError:
                self.writable = False

    def feed(self, data):
        self.pending += data
        while self.pending:
            if self.dropping:
                head = self.pending[:len(NOTICE_START)]
                if not NOTICE_START.startswith(head):
                    self.dropping = False
                    continue
                end = self.pending.find(b'\n')
                if end < 0:
                    if len(head) == len(NOTICE_START):
                        self.pending = NOTICE_START
                    return
                self.pending = self.pending[end + 1:]
                self.dropping = False
                continue
            at = self.pending.find(TIMEOUT_NOTICE)
            if at >= 0:
                self.pass_on(self.pending[:at])
                self.pending = self.pending[at + len(TIMEOUT_NOTICE):]
                self.dropping = True
                continue
            held = 0
            for size in range(min(len(self.pending), len(TIMEOUT_NOTICE) - 1), 0, -1):
                if TIMEOUT_NOTICE.startswith(self.pending[-size:]):
                    held = size
                    break
            self.pass_on(self.pending[:len(self.pending) - held])
            self.pending = self.pending[len(self.pending) - held:]
            return

    def finish(self):
        if not self.dropping:
            self.pass_on(self.pending)
        self.pending = b''


class Stopping:
    """How a signal ends the batch. Before GNU parallel runs it ends at once
    (the temporary folder goes with it); while parallel runs, each signal is
    passed on to it as TERM, and the batch ends once parallel has stopped
    its jobs and ended."""

    def __init__(self):
        self.parallel = None
        self.signal = None

    def __call__(self, number, frame):
        if self.parallel is None:
            sys.exit(128 + number)
        self.signal = number
        self.parallel.send_signal(signal.SIGTERM)


def run_jobs(parallel, jobs_file, jobs, job_count, timeout, pass_through, stopping):
    """The jobs run by GNU parallel; the summary line; the exit status."""
    with tempfile.TemporaryDirectory(prefix='render-batch.') as work:
        # parallel's input: one record per job, ended by a NUL, its fields the
        # job runner (with the timeout), the job file's name, the line
        # number, the program and its words.
        records = os.path.join(work, 'jobs')
        joblog = os.path.join(work, 'joblog')
        runner = [JOB_RUNNER] + (['--timeout', str(timeout)] if timeout else [])
        with open(records, 'wb') as f:
            for number, path, words in jobs:
                fields = runner + [jobs_file, str(number), path] + words
                f.write(os.fsencode(FIELD_SEPARATOR.join(fields)) + b'\0')
        # The command is bare bash: --colsep makes each field of a record one
        # argument after it, which parallel quotes for the shell it starts, so
        # the runner gets every word as it is (--trim n keeps blanks at their
        # ends). --will-cite is parallel's documented way to silence its
        # citation notice. The user's options come last, so they may add to
        # these. Standard input is none of the jobs' business (parallel would
        # give it to the first one).
        options = ['--will-cite', '--halt', 'never', '--group', '--null', '--colsep',
                   FIELD_SEPARATOR, '--trim', 'n', '--arg-file', records, '--joblog', joblog,
                   '--jobs', job_count or '100%', '--termseq', TERM_SEQUENCE]
        if timeout:
            options += ['--timeout', str(timeout)]
        if sys.stderr.isatty():
            options.append('--bar')
        sys.stderr.flush()
        run = subprocess.Popen([parallel] + options + pass_through + ['bash'],
                               stdin=subprocess.DEVNULL, stderr=subprocess.PIPE)
        stopping.parallel = run
        notices = NoticeFilter(sys.stderr.fileno())
        while True:
            data = os.read(run.stderr.fileno(), 65536)
            if not data:
                break
            notices.feed(data)
        notices.finish()
        run.stderr.close()
        status = run.wait()
        stopping.parallel = None
        # The job log: a header, then one line per job that ran, its number
        # in column 1, its exit status in column 7 (-1: stopped by parallel
        # for its timeout, and the runner could not say so) and the signal
        # that ended it in column 8.
        done = failed = 0
        if os.path.exists(joblog):
            with open(joblog, 'rb') as f:
                for row in f.read().split(b'\n')[1:]:
                    columns = row.split(b'\t')
                    if len(columns) < 8:
                        continue
                    if columns[6] == b'0' and columns[7] == b'0':
                        done += 1
                        continue
                    failed += 1
                    if timeout and columns[6] == b'-1' and columns[0].isdigit():
                        number, path, _ = jobs[int(columns[0]) - 1]
                        say(f'{jobs_file}:{number}: {os.path.basename(path)} was stopped after '
                            f'{seconds_text(timeout)}')
    not_run = len(jobs) - done - failed
    if stopping.signal is not None:
        say(f'{PROGRAM}: stopped by {signal.Signals(stopping.signal).name}: {done} done, '
            f'{failed} failed, {not_run} not finished')
        return 128 + stopping.signal
    summary = f'{done} done, {failed} failed' + (f', {not_run} not run' if not_run > 0 else '')
    say(f'{PROGRAM}: {summary}')
    return 1 if failed > 0 or not_run > 0 or status < 0 or status > 101 else 0


def main(args, stopping):
    jobs_file, job_count, timeout, dry_run, build_dir, pass_through = read_options(args)
    timeout = check_options(jobs_file, job_count, timeout)
    build_given = build_dir is not None
    build_dir = os.path.realpath(build_dir if build_given else os.path.join(ROOT, 'build'))
    jobs, used = check_lines(jobs_file, build_dir, dry_run)
    if dry_run:
        return 0
    parallel = ensure_programs(used, build_dir, build_given)
    return run_jobs(parallel, jobs_file, jobs, job_count, timeout, pass_through, stopping)


if __name__ == '__main__':
    stopping = Stopping()
    for ending in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(ending, stopping)
    sys.exit(main(sys.argv[1:], stopping))
