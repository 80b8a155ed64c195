#!/bin/bash
# Installs the Debian packages that building, running and testing need.
# As root it installs whatever is missing with apt-get; otherwise it prints
# the exact apt-get line to run and stops. Prints nothing when all is there.
set -eu

packages=(
    cmake g++ make
    freeglut3-dev libglu1-mesa-dev libgl1-mesa-dev libgl1-mesa-dri libx11-dev
    libspng-dev pkg-config libmuparser-dev libwebm-dev pngcheck
    libavformat-dev libavcodec-dev libavfilter-dev libswscale-dev libavutil-dev
    libegl-dev libegl-mesa0 libopengl-dev libcli11-dev libxml2-dev
    googletest libgtest-dev libbenchmark-dev
    xvfb xdotool x11-utils imagemagick parallel ffmpeg
    emscripten chromium nodejs python3 python3-markdown dpkg-dev
    clang libclang-rt-14-dev
    libcairo2-dev libcairo2-doc poppler-utils librsvg2-bin
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null || true)
    if [ "$status" != "install ok installed" ]; then
        missing+=("$p")
    fi
done

# npm comes with some builds of nodejs and is a package of its own in others.
if ! command -v npm >/dev/null 2>&1; then
    missing+=(npm)
fi

if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Run as root:" >&2
    echo "apt-get install -y ${missing[*]}" >&2
    exit 1
fi

export DEBIAN_FRONTEND=noninteractive
apt-get update -q
apt-get install -y -q --no-install-recommends "${missing[@]}"
