#!/bin/sh
# Runs a batch of renders with GNU parallel, one job a line of a file: the
# command of scripts/render_batch.py (see there, or --help), run by Debian's
# Python.
exec /usr/bin/python3 "$(dirname "$0")/render_batch.py" "$@"
