// The shading stage; see shade_stage.h.
#include "painter/shading/shade_stage.h"

#include <utility>

#include "painter/shading/stroke.h"

// Shades each brush's stroke into a plain vertex array with per-brush notes, and builds the index
// tables that join those vertices into triangles. size_stroke_batch has to succeed for the brush
// count first; shade_stroke_range then shades a ribbon or a tube per brush, by the frame's style,
// and print_stroke_notes reads the notes it left. stroke_triangle_vertex holds the vertex layout:
// shade_ribbon and shade_tube write in it and fill_indices names vertices by it, so they must
// change together.
static const int patchCorners = 4;
// A patch's two triangles as its corners: stroke.h's (0, 2, 3) and (0, 3, 1),
// each rotated to (v1, v2, v0).
static const int patchTriangleCorners[2][3] = {{2, 3, 0}, {3, 1, 0}};

// One shaded corner and what its shading would have printed.
struct ShadedCorner {
    Rgba colour;
    CornerSums sums;
    // length and floored are set by shade_tube alone; a ribbon leaves them unset, so
    // add_sum_notes, which serves both styles, must not read them.
    float length;   // the measured length of a normalised normal
    bool floored;   // normalising it would have printed the length
};

// The caller provides the room: a tube's worst case, 4 lengths and 8 sums a facet, just fills
// maxStrokeNotes.
static void add_note(StrokeNote notes[], int& count, int kind, float value)
{
    notes[count].kind = kind;
    notes[count].value = value;
    count++;
}

static void add_sum_notes(const ShadedCorner& corner, StrokeNote notes[], int& count)
{
    if (reports_addcos(corner.sums)) {
        add_note(notes, count, addcosNote, corner.sums.addcos);
    }
    if (reports_addspec(corner.sums)) {
        add_note(notes, count, addspecNote, corner.sums.addspec);
    }
}

static void store_vertex(const Vec3& position, const ShadedCorner& corner, StrokeVertex& out)
{
    out.position = position;
    out.colour = corner.colour;
}

// The patch's four corners, each once.
static void shade_ribbon(const Vec3 positions[patchCorners], const Vec3 normals[patchCorners],
                         const Rgba& base, float opacity, StrokeVertex* out, StrokeNote notes[],
                         int& noteCount)
{
    for (int k = 0; k < patchCorners; k++) {
        ShadedCorner shaded;
        shaded.colour = shade_corner_silent(normals[k], base, opacity, shaded.sums);
        add_sum_notes(shaded, notes, noteCount);
        store_vertex(positions[k], shaded, out[k]);
    }
}

// The tube of draw_paint_stroke. Its facets share their corners, so each
// ring point is normalised and shaded once; the notes repeat per facet as
// the facet-by-facet drawing prints them.
static void shade_tube(const Brush& brush, bool hidden, const StrokeFrame& frame,
                       StrokeVertex* out, StrokeNote notes[], int& noteCount)
{
    Vec3 directions[maxFacets][2];
    Vec3 points[maxFacets][2];
    // The index tables count on paintFacets points a ring, so paintFacets must not exceed
    // maxFacets: a clamped n would leave indexed vertices unwritten.
    const int n =
        paint_stroke_rings(brush, paintFacets, frame.from, frame.to, hidden, directions, points);
    ShadedCorner shaded[maxFacets][2];
    for (int i = 0; i < n; i++) {
        for (int e = 0; e < 2; e++) {
            ShadedCorner& s = shaded[i][e];
            Vec3 unit = directions[i][e];
            s.floored = normalize3_silent(unit, s.length);
            s.colour = shade_corner_silent(unit, brush.colour, frame.opacity, s.sums);
            store_vertex(points[i][e], s, out[2 * i + e]);
        }
    }
    // A second pass, because facet i also needs point i + 1 and the last facet needs point 0
    // again. Each ring point belongs to two facets, so its notes are added twice.
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        // Facet (a, b, c, d) = (P[i][0], P[i][1], P[j][1], P[j][0]) in the
        // ribbon layout: corner 0 a, 1 d, 2 b, 3 c.
        const ShadedCorner* s[patchCorners] = {&shaded[i][0], &shaded[j][0], &shaded[i][1],
                                               &shaded[j][1]};
        // All four lengths go before any sum, as draw_shaded_facet normalises its four normals
        // before it shades the first corner.
        for (int k = 0; k < patchCorners; k++) {
            if (s[k]->floored) {
                add_note(notes, noteCount, shortLengthNote, s[k]->length);
            }
        }
        for (int k = 0; k < patchCorners; k++) {
            add_sum_notes(*s[k], notes, noteCount);
        }
    }
}

int stroke_vertices(int style)
{
    return style == ribbon ? ribbonStrokeVertices : paintStrokeVertices;
}

int stroke_triangles(int style)
{
    return style == ribbon ? ribbonStrokeTriangles : paintStrokeTriangles;
}

int stroke_triangle_vertex(int style, int t, int k)
{
    // Even triangles are the first of their patch, odd ones the second. For a tube's t = 3 the
    // corners are 3, 1, 0 of facet 1, which are ring points (2, 1), (2, 0) and (1, 0), so k = 0,
    // 1, 2 give vertices 5, 4 and 2.
    const int corner = patchTriangleCorners[t % 2][k];
    if (style == ribbon) {
        return corner;
    }
    // Facet i's corners 0 to 3 are ring points (i, 0), (i + 1, 0), (i, 1)
    // and (i + 1, 1), the ring closing after its last point.
    const int i = t / 2;
    const int point = (corner % 2 == 0 ? i : i + 1) % paintFacets;
    return 2 * point + corner / 2;
}

// Fills one style's index table for count brushes, in the width its
// vertices need.
template <typename Index>
static void fill_indices(int style, int count, Index* out)
{
    const int perBrush = stroke_vertices(style);
    const int triangles = stroke_triangles(style);
    for (int b = 0; b < count; b++) {
        for (int t = 0; t < triangles; t++) {
            for (int k = 0; k < 3; k++) {
                *out++ = static_cast<Index>(b * perBrush + stroke_triangle_vertex(style, t, k));
            }
        }
    }
}

static bool make_index_table(int style, int count, StrokeIndexTable& table)
{
    // The cast comes first so that the whole product is worked out in size_t.
    const size_t indices = static_cast<size_t>(count) * 3 * stroke_triangles(style);
    StrokeIndexTable made;
    // A total of exactly maxShortIndexVertices still fits, since the highest index is one less,
    // 65535. The array not chosen stays empty, and the drawing code tells the index type by that.
    if (count * stroke_vertices(style) <= maxShortIndexVertices) {
        if (!made.shortIndices.allocate(indices)) {
            return false;
        }
        fill_indices(style, count, static_cast<uint16_t*>(made.shortIndices));
    } else {
        if (!made.longIndices.allocate(indices)) {
            return false;
        }
        fill_indices(style, count, static_cast<uint32_t*>(made.longIndices));
    }
    table = std::move(made);
    return true;
}

bool size_stroke_batch(StrokeBatch& batch, int count)
{
    if (count < 0 || count > maxBrushes) {
        return false;
    }
    // The size test keeps a batch without vertices from passing as ready when count equals its
    // initial brushes of 0.
    if (count == batch.brushes && batch.vertices.size() > 0) {
        return true;
    }
    const size_t n = static_cast<size_t>(count);
    // Everything is built aside and moved over after the last allocation, so a failure leaves the
    // batch untouched. Old and new arrays exist together until then.
    StrokeBatch made;
    if (!made.vertices.allocate(n * maxStrokeVertices) || !made.noteCounts.allocate(n) ||
        !made.notes.allocate(n) || !make_index_table(paint, count, made.indices[paint]) ||
        !make_index_table(ribbon, count, made.indices[ribbon])) {
        return false;
    }
    batch.vertices = std::move(made.vertices);
    batch.noteCounts = std::move(made.noteCounts);
    batch.notes = std::move(made.notes);
    for (int style : {paint, ribbon}) {
        batch.indices[style] = std::move(made.indices[style]);
    }
    batch.brushes = count;
    return true;
}

void shade_stroke_range(const Brush brushes[], const RibbonCorners& corners, int first, int last,
                        const StrokeFrame& frame, StrokeBatch& batch)
{
    const int perBrush = stroke_vertices(frame.style);
    for (int b = first; b < last; b++) {
        // Brushes are packed by the style's own vertex count, not by maxStrokeVertices: ribbon 3
        // starts at vertex 12. fill_indices uses the same step.
        StrokeVertex* vertices = batch.vertices + b * perBrush;
        int& noteCount = batch.noteCounts[b];
        // The arrays are kept from frame to frame, so without this reset the notes would pile up
        // on the last frame's and run past the brush's room.
        noteCount = 0;
        if (frame.style == ribbon) {
            shade_ribbon(corners.positions[b], corners.normals[b], brushes[b].colour, frame.opacity,
                         vertices, batch.notes[b], noteCount);
        } else {
            shade_tube(brushes[b], frame.hidden[b], frame, vertices, batch.notes[b], noteCount);
        }
    }
}

void print_stroke_notes(const StrokeBatch& batch, int first, int last)
{
    // Going by brush index makes the output the same whichever order the ranges were shaded in.
    // The notes are not cleared, so a second call prints them again.
    for (int b = first; b < last; b++) {
        for (int k = 0; k < batch.noteCounts[b]; k++) {
            const StrokeNote& note = batch.notes[b][k];
            switch (note.kind) {
            case shortLengthNote:
                report_short_length(note.value);
                break;
            case addcosNote:
                report_addcos(note.value);
                break;
            case addspecNote:
                report_addspec(note.value);
                break;
            }
        }
    }
}
