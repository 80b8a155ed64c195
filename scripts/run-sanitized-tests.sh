#!/bin/bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# (-DVP_SANITIZE=ON) in build-asan/ and runs every test there. The programs
# that the end-to-end tests start inherit the same settings, so they are
# checked too. Any sanitizer report, from a test or from a program it
# started, fails the run, whatever the test itself concluded: AddressSanitizer
# and LeakSanitizer write theirs to build-asan/sanitizer-reports/, printed at
# the end; UndefinedBehaviorSanitizer (a runtime of its own, which always
# prints to stderr) stops the program, and its reports are also looked for in
# the tests' output. Leaks that the OpenGL driver stack still holds at exit
# are suppressed by tests/lsan.supp; a leak anywhere else fails.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
buildDir="$root/build-asan"
reportDir="$buildDir/sanitizer-reports"

"$root/scripts/build.sh" "$buildDir" -DVP_SANITIZE=ON -DVP_BUILD_BENCH=OFF

rm -rf "$reportDir"
mkdir -p "$reportDir"
# Some tests run a program as an unprivileged user; its reports land here too.
chmod 1777 "$reportDir"
# log_path sends every report to its own file, named after the program and
# its process id; halt_on_error stops a program at its first report.
# intercept_tls_get_addr=0: this runtime (GCC 12) takes some thread-local
# blocks of dlopen'ed libraries (LLVM's, under Mesa) for another layout and
# its leak check then crashes reading them ("Tracer caught signal 11",
# "LeakSanitizer has encountered a fatal error"). Without the interception
# those blocks are not scanned; only the driver stack keeps pointers there.
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:intercept_tls_get_addr=0:log_path=$reportDir/report:log_exe_name=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=0"

echo "== running tests in build-asan/ under AddressSanitizer and UndefinedBehaviorSanitizer" >&2
status=0
ctest --test-dir "$buildDir" --output-on-failure -j "$(nproc)" || status=$?

# A file that holds only warnings (a test that asks for allocator_may_return_null
# and sees malloc refuse a huge size) is listed but is no failure.
found=0
reports=()
warnings=()
for f in "$reportDir"/report.*; do
    [ -e "$f" ] || continue
    if grep -qE 'ERROR: |has encountered a fatal error|Tracer caught' "$f"; then
        reports+=("$f")
    else
        warnings+=("$f")
    fi
done
for f in "${warnings[@]}"; do
    echo "== sanitizer warnings only, no failure: $(basename "$f"): $(head -c 200 "$f" | tr '\n' ' ')" >&2
done
if [ ${#reports[@]} -gt 0 ]; then
    echo "== sanitizer reports: ${#reports[@]} (in ${reportDir#"$root"/}/)" >&2
    for f in "${reports[@]}"; do
        echo "---- $(basename "$f")"
        cat "$f"
    done
    found=1
fi
testLog="$buildDir/Testing/Temporary/LastTest.log"
if grep -q ': runtime error: ' "$testLog" 2>/dev/null; then
    echo "== UndefinedBehaviorSanitizer reports in the tests' output (${testLog#"$root"/}):" >&2
    grep -n ': runtime error: ' "$testLog"
    found=1
fi
if [ "$found" -ne 0 ]; then
    exit 1
fi
exit $status
