// The shading stage; see shade_stage.h.
#include "painter/render/shade_stage.h"

#include "painter/render/stroke.h"

// One shaded corner and what its shading would have printed.
struct ShadedCorner {
    Rgba colour;
    CornerSums sums;
    float length;   // the measured length of a normalised normal
    bool floored;   // normalising it would have printed the length
};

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

// The two triangles of one patch, its corners in the ribbon layout.
static void store_patch(const Vec3* const positions[patchCorners],
                        const ShadedCorner* const corners[patchCorners], StrokeVertex* out)
{
    for (int v = 0; v < patchTriangleVertices; v++) {
        const int k = patchTriangleCorners[v];
        out[v].position = *positions[k];
        out[v].colour = corners[k]->colour;
    }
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
        out[k].position = positions[k];
        out[k].colour = shaded.colour;
    }
}

// The tube of draw_paint_stroke. Its facets share their corners, so each
// ring point is normalised and shaded once; the notes repeat per facet as
// the facet-by-facet drawing prints them.
static void shade_tube(const Brush& brush, const StrokeFrame& frame, StrokeVertex* out,
                       StrokeNote notes[], int& noteCount)
{
    Vec3 directions[maxFacets][2];
    Vec3 points[maxFacets][2];
    const int n = paint_stroke_rings(brush, paintFacets, frame.from, frame.to, directions, points);
    ShadedCorner shaded[maxFacets][2];
    for (int i = 0; i < n; i++) {
        for (int e = 0; e < 2; e++) {
            ShadedCorner& s = shaded[i][e];
            Vec3 unit = directions[i][e];
            s.floored = normalize3_silent(unit, s.length);
            s.colour = shade_corner_silent(unit, brush.colour, frame.opacity, s.sums);
        }
    }
    for (int i = 0; i < n; i++) {
        const int j = (i + 1) % n;
        // Facet (a, b, c, d) = (P[i][0], P[i][1], P[j][1], P[j][0]) in the
        // ribbon layout: corner 0 a, 1 d, 2 b, 3 c.
        const Vec3* p[patchCorners] = {&points[i][0], &points[j][0], &points[i][1], &points[j][1]};
        const ShadedCorner* s[patchCorners] = {&shaded[i][0], &shaded[j][0], &shaded[i][1],
                                               &shaded[j][1]};
        for (int k = 0; k < patchCorners; k++) {
            if (s[k]->floored) {
                add_note(notes, noteCount, shortLengthNote, s[k]->length);
            }
        }
        for (int k = 0; k < patchCorners; k++) {
            add_sum_notes(*s[k], notes, noteCount);
        }
        store_patch(p, s, out + patchTriangleVertices * i);
    }
}

int stroke_vertices(int style)
{
    return style == ribbon ? ribbonStrokeVertices : paintStrokeVertices;
}

int stroke_triangles(int style)
{
    return style == ribbon ? 2 : 2 * paintFacets;
}

void shade_stroke_range(const Brush brushes[], const RibbonCorners& corners, int first, int last,
                        const StrokeFrame& frame, StrokeBatch& batch)
{
    const int perBrush = stroke_vertices(frame.style);
    for (int b = first; b < last; b++) {
        StrokeVertex* vertices = batch.vertices + b * perBrush;
        int& noteCount = batch.noteCounts[b];
        noteCount = 0;
        if (frame.style == ribbon) {
            shade_ribbon(corners.positions[b], corners.normals[b], brushes[b].colour, frame.opacity,
                         vertices, batch.notes[b], noteCount);
        } else if (frame.hidden != nullptr && frame.hidden[b]) {
            const Brush none = hidden_step(brushes[b], frame.from, frame.to);
            shade_tube(none, frame, vertices, batch.notes[b], noteCount);
        } else {
            shade_tube(brushes[b], frame, vertices, batch.notes[b], noteCount);
        }
    }
}

void print_stroke_notes(const StrokeBatch& batch, int first, int last)
{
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
