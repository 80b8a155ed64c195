#!/bin/bash
# Builds the web front end with Emscripten (Debian's) into build-web/, or
# the folder given: the page's static files in site/ (index.html, painter.js,
# painter.css, painter_web.js, painter_web.wasm) and the stages' hash
# program for node in tests/web/. Installs what is missing first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
"$root/scripts/install-deps.sh"
# Emscripten's JavaScript tools need Debian's node modules (acorn), which a
# node from outside Debian does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(nproc)"
