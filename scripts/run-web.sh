#!/bin/bash
# Builds the web front end if needed and serves it on
# http://127.0.0.1:8000/ until interrupted (scripts/web_server.py).
#
# Usage: scripts/run-web.sh [--port N] [BUILD_DIR]
#   --port N    the port, 0 for any free one (default: PORT, else 8000)
#   BUILD_DIR   the web build to make and serve (default: build-web)
# Bad usage is one line and exit status 2, before any work; a busy port one
# line and exit status 1.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=$root/build-web
port=${PORT:-8000}
portFrom=PORT
buildGiven=
maxPort=65535

usage_error() {
    echo "run-web.sh: $1" >&2
    exit 2
}

while [ $# -gt 0 ]; do
    case $1 in
        -h|--help)
            sed -n '5,7s/^# \{0,1\}//p' "$0"
            exit 0 ;;
        --port)
            [ $# -ge 2 ] || usage_error "--port: needs a port number"
            port=$2
            portFrom=--port
            shift 2 ;;
        --port=*)
            port=${1#--port=}
            portFrom=--port
            shift ;;
        -*)
            usage_error "unknown option \"$1\"" ;;
        *)
            [ -z "$buildGiven" ] || usage_error "unexpected argument \"$1\""
            build=$1
            buildGiven=yes
            shift ;;
    esac
done
if ! [[ $port =~ ^[0-9]{1,5}$ ]] || [ $((10#$port)) -gt $maxPort ]; then
    usage_error "$portFrom: \"$port\" is not a port number from 0 to $maxPort"
fi

"$root/scripts/build-web.sh" "$build" >/dev/null
exec python3 "$root/scripts/web_server.py" --port $((10#$port)) --directory "$build/site"
