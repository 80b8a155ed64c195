#!/bin/bash
# Builds the web front end if needed and serves it on
# http://127.0.0.1:8000/ (PORT to change the port) until interrupted.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
port=${PORT:-8000}
"$root/scripts/build-web.sh" >/dev/null
echo "painter: http://127.0.0.1:$port/"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build-web/site"
