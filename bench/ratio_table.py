#!/usr/bin/python3
"""Prints one table of the ratios in Google Benchmark JSON results.

A ratio is a counter named NAME_over_BASELINE (the measured time over the
baseline's, taken in the same iterations; a trailing _med is the median of
the ratios within each iteration), speedup (one thread's time over the
default thread count's) or ratio (the benchmark's name says what over
what: RedrawOverBareArrays). Usage: ratio_table.py RESULT.json ...
"""
import json
import re
import sys

# Counters that are ratios without _over_ in their name: what they compare.
NAMED_RATIOS = {
    "speedup": "one thread / default threads",
}


def baseline_of(counter, benchmark):
    """The baseline a ratio counter is against, in words; None if not a ratio."""
    median = counter.endswith("_med")
    stem = counter[:-4] if median else counter
    match = re.fullmatch(r"(.+)_over_(.+)", stem)
    if match:
        text = "%s / %s" % (match.group(1), match.group(2))
    elif stem in NAMED_RATIOS:
        text = NAMED_RATIOS[stem]
    elif stem == "ratio":
        over = re.search(r"BM_(\w+?)Over(\w+)", benchmark)
        text = "%s / %s" % over.groups() if over else "the benchmark's baseline"
    else:
        return None
    return text + (" (median of iterations)" if median else "")


def rows(paths):
    for path in paths:
        with open(path) as f:
            report = json.load(f)
        program = path.rsplit("/", 1)[-1].rsplit(".", 1)[0]
        for run in report.get("benchmarks", []):
            if run.get("run_type") == "aggregate" and run.get("aggregate_name") != "median":
                continue
            name = run["name"]
            for counter, value in run.items():
                if not isinstance(value, (int, float)) or isinstance(value, bool):
                    continue
                baseline = baseline_of(counter, name)
                if baseline is not None:
                    yield program, name, counter, value, baseline


def main(paths):
    table = list(rows(paths))
    if not table:
        print("no ratios")
        return 0
    heads = ("program", "benchmark", "ratio", "value", "against")
    cells = [(p, n, c, "%.3f" % v, b) for p, n, c, v, b in table]
    widths = [max(len(h), *(len(r[i]) for r in cells)) for i, h in enumerate(heads)]
    line = "  ".join("%-*s" for _ in heads)
    print(line % tuple(x for pair in zip(widths, heads) for x in pair))
    for r in cells:
        print(line % tuple(x for pair in zip(widths, r) for x in pair))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
