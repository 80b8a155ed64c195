#!/bin/bash
# Renders the gallery: every painter scene in both styles and every flowsketch
# field, as small PNGs in docs/gallery/, and prints the README table for them.
# Usage: scripts/make-gallery.sh [size]   (default 300 pixels a side)
# With VP_BUILD_DIR set, the renderers of that build are used as they are.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-300}
out="$root/docs/gallery"
build=${VP_BUILD_DIR:-$root/build}
painterRender="$build/painter/renderer/painter-render"
flowRender="$build/flowsketch/flowsketch-render"

if [ -z "${VP_BUILD_DIR:-}" ]; then
    echo "== building" >&2
    "$root/scripts/build.sh" >&2
fi
mkdir -p "$out"
rm -f "$out"/*.png

scenes=("Sphere" "Torus" "Two Toroids" "Four Spheres" "Cylinders" "Cowboy" "House" "Blinn" "Chicken" "Face")
fields=("Circle" "noname1" "Parabola" "noname2" "noname3" "noname4" "Square" "Triangle" "Four Circles")

# A file name from a label: "Two Toroids" gives "two-toroids".
slug() {
    echo "$1" | tr 'A-Z ' 'a-z-'
}

# One table cell: the picture and, under it, the command that made it.
cell() {
    printf '| ![%s](docs/gallery/%s)<br>`%s` ' "$1" "$2" "$3"
}

echo "== rendering ${#scenes[@]} scenes in two styles and ${#fields[@]} fields at ${size} pixels" >&2
for scene in "${scenes[@]}"; do
    for style in ribbon paint; do
        "$painterRender" --scene "$scene" --style "$style" --size "$size" --quiet \
            -o "$out/$(slug "$scene")-$style.png" &
    done
done
for field in "${fields[@]}"; do
    "$flowRender" --field "$field" --size "$size" --quiet -o "$out/flow-$(slug "$field").png" &
done
wait

echo "== README table" >&2
echo "| ribbon | paint |"
echo "|---|---|"
for scene in "${scenes[@]}"; do
    s=$(slug "$scene")
    cell "$scene, ribbon" "$s-ribbon.png" "painter-render --scene \"$scene\" --size $size"
    cell "$scene, paint" "$s-paint.png" "painter-render --scene \"$scene\" --style paint --size $size"
    echo "|"
done
echo
echo "| | | |"
echo "|---|---|---|"
n=0
for field in "${fields[@]}"; do
    cell "$field" "flow-$(slug "$field").png" "flowsketch-render --field \"$field\" --size $size"
    n=$((n + 1))
    if [ $((n % 3)) -eq 0 ]; then
        echo "|"
    fi
done
du -sh "$out" >&2
