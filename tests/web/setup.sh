#!/bin/bash
# Makes what the web tests need: the web front end built into WEB_BUILD
# (build-web in the repository by default), and playwright-core installed
# beside this script from package-lock.json, again only when the lock file
# changed. Chromium itself comes from Debian (scripts/install-deps.sh).
# Set-ups that run at once (test runs side by side) take turns.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
"$root/scripts/build-web.sh" "${1:-$root/build-web}"
stamp="$here/node_modules/.installed-package-lock.json"
# The lock is this folder itself: npm ci replaces node_modules whole.
exec 9<"$here"
flock 9
if ! cmp -s "$here/package-lock.json" "$stamp"; then
    (cd "$here" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund)
    cp "$here/package-lock.json" "$stamp"
fi
