#!/bin/bash
# Makes the site to publish: one folder of static files that any static
# host serves as it is, at any path (every link is relative, nothing comes
# from elsewhere):
#   index.html and its files     the painter page, from the web build
#   flow.html and its files      the flow page, when the web build has it
#   gallery.html, gallery/       the README's Gallery section and its pictures
#   examples.html, examples/     a page for each file of examples/: its text,
#                                the command that paints it, its picture
#   site.css                     the style of those pages and of the bar of
#                                links at the top of every page
# Every file of the web build's site/ is taken, so new pages come along.
#
# Usage: scripts/build-site.sh [OUT] [WEB_BUILD]
#   OUT        the site's folder (default: build-site); made anew each time,
#              so it must be new, empty, or made by this script before
#   WEB_BUILD  the web build to make and take the pages from (default: build-web)
# Installs what is missing and builds the web front end first.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-site}
web=${2:-$root/build-web}
mark=.build-site

fail() {
    echo "build-site.sh: $1" >&2
    exit 1
}

if [ -e "$out" ] && { [ ! -d "$out" ] || { [ -n "$(ls -A "$out")" ] && [ ! -f "$out/$mark" ]; }; }; then
    fail "$out is not a new or empty folder nor a site made by this script: give another"
fi
"$root/scripts/build-web.sh" "$web" >&2
[ -f "$web/site/index.html" ] || fail "the web build $web has no site/index.html"

rm -rf "$out"
mkdir -p "$out"
touch "$out/$mark"
cp -R "$web/site/." "$out/"
# Debian's Python, which has Debian's Python-Markdown.
/usr/bin/python3 "$root/scripts/site_pages.py" "$root" "$out"
echo "build-site.sh: the site is in $out" >&2
