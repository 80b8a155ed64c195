#!/bin/bash
# Renders the gallery as small PNGs in docs/gallery/ and prints the README's
# tables for them:
#   - the window's own picture of the face in both styles (the defaults,
#     pixel for pixel what the window paints);
#   - every painter scene in both styles, strokes only on the surface
#     (--surface-only) and framed (--fit);
#   - the example scene files (examples/*.scene), each with its command;
#   - the example scenes of models (examples/models/*.scene: Debian's
#     glmark2-data and assimp-testmodels' files), likewise;
#   - every flowsketch field and the example curves (examples/*.curve, one
#     formula a file, drawn with --curve).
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
curves=("lemniscate" "rose")
# Each example scene file with the options it is shown with.
examples=("teddy|--style paint --surface-only --fit"
          "bracket|--style paint --surface-only --fit --turn 0 250"
          "gyroid-ball|--style paint --surface-only --fit"
          "heart|--style paint --surface-only --fit"
          "saturn|--style paint --surface-only --fit --turn 0 350 --brushes 1000")
# Each example scene of models with the options it is shown with.
models=("bunny|--style paint --surface-only --fit"
        "horse|--style paint --surface-only --fit"
        "teapots|--style paint --surface-only --fit --turn 0 250")
controls="--surface-only --fit"

# The formula of an example curve.
curve_formula() {
    cat "$root/examples/$1.curve"
}

# A file name from a label: "Two Toroids" gives "two-toroids".
slug() {
    echo "$1" | tr 'A-Z ' 'a-z-'
}

# One table cell: the picture and, under it, the command that made it.
cell() {
    printf '| ![%s](docs/gallery/%s)<br>`%s` ' "$1" "$2" "$3"
}

# Ends a row of a table of columns cells once n cells are in it.
end_row() {
    if [ $(($1 % $2)) -eq 0 ]; then
        echo "|"
    fi
}

# Fills the last row of a table of columns cells, n cells given.
fill_row() {
    local n=$1
    while [ $((n % $2)) -ne 0 ]; do
        printf '| '
        n=$((n + 1))
        end_row "$n" "$2"
    done
}

pids=()
echo "== rendering ${#scenes[@]} scenes in two styles twice, ${#examples[@]} scene files," \
     "${#fields[@]} fields and ${#curves[@]} curves at ${size} pixels" >&2
for style in ribbon paint; do
    "$painterRender" --scene Face --style "$style" --size "$size" --quiet \
        -o "$out/window-face-$style.png" &
    pids+=($!)
done
for scene in "${scenes[@]}"; do
    for style in ribbon paint; do
        # shellcheck disable=SC2086
        "$painterRender" --scene "$scene" --style "$style" $controls --size "$size" --quiet \
            -o "$out/$(slug "$scene")-$style.png" &
        pids+=($!)
    done
done
for example in "${examples[@]}"; do
    name=${example%%|*}
    # shellcheck disable=SC2086
    "$painterRender" --scene-file "$root/examples/$name.scene" ${example#*|} --size "$size" \
        --quiet -o "$out/example-$name.png" &
    pids+=($!)
done
for model in "${models[@]}"; do
    name=${model%%|*}
    # shellcheck disable=SC2086
    "$painterRender" --scene-file "$root/examples/models/$name.scene" ${model#*|} --size "$size" \
        --quiet -o "$out/model-$name.png" &
    pids+=($!)
done
for field in "${fields[@]}"; do
    "$flowRender" --field "$field" --size "$size" --quiet -o "$out/flow-$(slug "$field").png" &
    pids+=($!)
done
for curve in "${curves[@]}"; do
    "$flowRender" --curve "$(curve_formula "$curve")" --size "$size" --quiet -o "$out/flow-curve-$curve.png" &
    pids+=($!)
done
# Every render's status: a picture missing must not pass for a gallery.
failed=0
for pid in "${pids[@]}"; do
    wait "$pid" || failed=$((failed + 1))
done
if [ "$failed" -gt 0 ]; then
    echo "make-gallery.sh: $failed of ${#pids[@]} renders failed" >&2
    exit 1
fi

echo "== README tables" >&2
echo "| ribbon | paint |"
echo "|---|---|"
cell "Face, ribbon, the window's picture" "window-face-ribbon.png" "painter-render --scene Face --size $size"
cell "Face, paint, the window's picture" "window-face-paint.png" \
    "painter-render --scene Face --style paint --size $size"
echo "|"
echo
echo "| ribbon | paint |"
echo "|---|---|"
for scene in "${scenes[@]}"; do
    s=$(slug "$scene")
    cell "$scene, ribbon" "$s-ribbon.png" "painter-render --scene \"$scene\" $controls --size $size"
    cell "$scene, paint" "$s-paint.png" \
        "painter-render --scene \"$scene\" --style paint $controls --size $size"
    echo "|"
done
echo
echo "| | | |"
echo "|---|---|---|"
n=0
for example in "${examples[@]}"; do
    name=${example%%|*}
    cell "examples/$name.scene" "example-$name.png" \
        "painter-render --scene-file examples/$name.scene ${example#*|} --size $size"
    n=$((n + 1))
    end_row "$n" 3
done
fill_row "$n" 3
echo
echo "| | | |"
echo "|---|---|---|"
n=0
for model in "${models[@]}"; do
    name=${model%%|*}
    cell "examples/models/$name.scene" "model-$name.png" \
        "painter-render --scene-file examples/models/$name.scene ${model#*|} --size $size"
    n=$((n + 1))
    end_row "$n" 3
done
fill_row "$n" 3
echo
echo "| | | |"
echo "|---|---|---|"
n=0
for field in "${fields[@]}"; do
    cell "$field" "flow-$(slug "$field").png" "flowsketch-render --field \"$field\" --size $size"
    n=$((n + 1))
    end_row "$n" 3
done
for curve in "${curves[@]}"; do
    cell "Curve: $curve" "flow-curve-$curve.png" "flowsketch-render --curve \"$(curve_formula "$curve")\" --size $size"
    n=$((n + 1))
    end_row "$n" 3
done
fill_row "$n" 3
du -sh "$out" >&2
