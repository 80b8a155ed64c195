#!/bin/bash
# Builds the web front ends with Emscripten (Debian's) into build-web/, or
# the folder given: the whole CMake tree under emcmake, which makes the two
# pages' static files in site/ (painter's index.html, painter.js and the
# scripts of its panels, painter.css, painter_web.js, painter_web.wasm, the
# Record button's worker webm_worker.js with webm_finish.js and .wasm;
# flowsketch's flow.html,
# flow.js, flow.css, flow_web.js, flow_web.wasm; page.css and page.js, which
# both pages load) and the hash and known-answer programs for
# node in tests/web/ (stage_hash, scene_hash, flow_hash, formula_answers). Installs what is
# missing first.
#
# The pages read and write PNG files through the same libspng code as the
# native programs, built for WebAssembly with the zlib under it, read
# the formulas of scene files and curves with muParser, remux the Record
# button's videos with libwebm, and sample volume rows' NanoVDB grids
# (header-only, from OpenVDB's source): their Debian source packages, the
# versions of the installed libspng0, zlib1g, libmuparser-dev, libwebm-dev
# and libnanovdb-dev, are
# fetched with apt-get source into the build folder's sources/ (never into
# the repository), once; muParser is built from its source into deps/. With no deb-src entry for the system's suite,
# root adds one (/etc/apt/sources.list.d/painter-deb-src.sources); anyone
# else is shown the exact commands to run as root. Two
# builds of one folder at once (test runs side by side) take turns.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build-web}
sources=$build/sources
srcList=/etc/apt/sources.list.d/painter-deb-src.sources
"$root/scripts/install-deps.sh"
mkdir -p "$build"
exec 9>"$build/.build-web.lock"
flock 9

fail() {
    echo "build-web.sh: $1" >&2
    exit 1
}

# A deb-src entry for the suite the system runs, beside its deb entry.
add_source_entry() {
    local suite uri entry
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    uri=$(apt-get indextargets --format '$(RELEASE) $(REPO_URI)' 'Created-By: Packages' |
          awk -v suite="$suite" '$1 == suite { print $2; exit }')
    [ -n "$uri" ] || fail "no deb entry for the suite \"$suite\" to take a deb-src entry from"
    entry=$(printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main\nSigned-By: %s\n' \
        "$uri" "$suite" /usr/share/keyrings/debian-archive-keyring.gpg)
    if [ "$(id -u)" -ne 0 ]; then
        echo "build-web.sh: no deb-src entry for \"$suite\". Run as root:" >&2
        printf "printf '%s\\\\n' > %s && apt-get update\n" "${entry//$'\n'/\\n}" "$srcList" >&2
        exit 1
    fi
    printf '%s\n' "$entry" >"$srcList"
    apt-get update -q >/dev/null || fail "apt-get update failed after adding $srcList"
}

# Unpacks the source package of the installed binary package into
# $sources/$2, with Debian's patches applied.
fetch_source() {
    local binary=$1 dest=$sources/$2 package version suite work log
    package=$(dpkg-query -W -f='${source:Package}' "$binary")
    version=$(dpkg-query -W -f='${source:Version}' "$binary")
    if [ "$(cat "$dest/.version" 2>/dev/null)" = "$package $version" ]; then
        return 0
    fi
    if ! apt-get indextargets 'Created-By: Sources' | grep -q .; then
        add_source_entry
    fi
    suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
    work=$(mktemp -d "$sources/fetch.XXXXXX")
    log=$work/apt.log
    # The installed version first; the suite's own when the archive no
    # longer has it.
    if ! (cd "$work" && apt-get source -q --download-only "$package=$version" >"$log" 2>&1) &&
       ! (cd "$work" && apt-get source -q --download-only "$package/$suite" >>"$log" 2>&1); then
        cat "$log" >&2
        rm -rf "$work"
        fail "cannot fetch the source package $package"
    fi
    rm -rf "$dest"
    dpkg-source --no-copy -x "$work"/"$package"_*.dsc "$dest" >>"$log" 2>&1 ||
        { cat "$log" >&2; rm -rf "$work"; fail "cannot unpack the source package $package"; }
    echo "$package $version" >"$dest/.version"
    rm -rf "$work"
}

# muParser as a static WebAssembly library with C++ exceptions (its errors
# are exceptions) in $build/deps/muparser, built once from $sources/muparser.
build_muparser() {
    local deps=$build/deps
    local prefix=$deps/muparser
    local stamp
    stamp=$(cat "$sources/muparser/.version")
    if [ -f "$prefix/lib/libmuparser.a" ] && [ "$(cat "$prefix/.version" 2>/dev/null)" = "$stamp" ]; then
        return 0
    fi
    rm -rf "$deps/muparser-build" "$prefix"
    emcmake cmake -S "$sources/muparser" -B "$deps/muparser-build" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_SHARED_LIBS=OFF -DENABLE_OPENMP=OFF -DENABLE_SAMPLES=OFF \
        -DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null 2>&1 ||
        fail "cannot configure muParser for WebAssembly"
    cmake --build "$deps/muparser-build" -j "$(nproc)" --target muparser >/dev/null ||
        fail "cannot build muParser for WebAssembly"
    cmake --install "$deps/muparser-build" >/dev/null
    echo "$stamp" >"$prefix/.version"
}

mkdir -p "$sources"
fetch_source libspng0 libspng
fetch_source zlib1g zlib
fetch_source libmuparser-dev muparser
fetch_source libwebm-dev libwebm
fetch_source libnanovdb-dev openvdb

# Emscripten's JavaScript tools need Debian's node modules (acorn), which a
# node from outside Debian does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
build_muparser
# emcmake says what it runs on standard error: shown only when it fails.
if ! configured=$(emcmake cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=Release \
                  "-DVP_WEB_SOURCES=$sources" "-DVP_WEB_MUPARSER=$build/deps/muparser" 2>&1); then
    echo "$configured" >&2
    exit 1
fi
cmake --build "$build" -j "$(nproc)"
