// The shading stage of the frame: every brush's stroke shaded into one array
// of vertices, each its position and colour side by side, with no OpenGL,
// ready to be drawn as GL_TRIANGLES.
//
// Brush b's vertices start at b * stroke_vertices(style), each corner of
// its stroke once, in the layout stroke_triangle_vertex names the triangles
// by. A ribbon is the four corners of its patch, in the corner order of
// stroke.h; a tube the 2 * paintFacets points of its two rings, point i of
// ring e at 2i + e, its facets drawn in the order the immediate-mode strokes
// of stroke.h draw them. Every triangle (v0, v1, v2) of those strokes is
// drawn as (v1, v2, v0): in that rotation, from arrays, it rasterises exactly
// as the immediate-mode polygon does. The colours are those the
// immediate-mode strokes compute, bit for bit.
//
// The lines the immediate-mode strokes would print ("sqrt=%f \n",
// "addcos=%f \n", "addspec=%f \n") are kept as notes per brush, in the order
// they would appear, and printed later by print_stroke_notes. Shading a range
// writes only that range's vertices, colours and notes, so disjoint ranges
// may be shaded at the same time on different threads.
#ifndef PAINTER_SHADING_SHADE_STAGE_H
#define PAINTER_SHADING_SHADE_STAGE_H

#include <cstdint>

#include "common/vec3.h"
#include "common/zeroed_array.h"
#include "painter/brush/brush.h"

const int ribbonStrokeVertices = 4;               // the patch's corners
const int paintStrokeVertices = 2 * paintFacets;  // the two rings' points
const int ribbonStrokeTriangles = 2;
const int paintStrokeTriangles = 2 * paintFacets;
const int maxStrokeVertices = paintStrokeVertices;  // per brush, either style
// Per facet: four normalisations, then two sums for each of four corners.
const int maxStrokeNotes = 12 * paintFacets;

enum StrokeNoteKind {
    shortLengthNote,  // "sqrt=%f \n"
    addcosNote,       // "addcos=%f \n"
    addspecNote       // "addspec=%f \n"
};

struct StrokeNote {
    int kind;     // a StrokeNoteKind
    float value;  // the number printed
};

// One vertex of the batch. Interleaved, the batch's vertices are one array
// the OpenGL emulation of the web page sends as it is, without copying the
// positions and colours into one first.
struct StrokeVertex {
    Vec3 position;
    Rgba colour;
};
static_assert(sizeof(StrokeVertex) == 7 * sizeof(float), "a vertex is seven floats, unpadded");

// The most vertices a batch names with 16-bit indices: a batch of more is
// drawn with 32-bit ones.
const int maxShortIndexVertices = 65536;

// The triangles of every brush of a batch in one style, as indices of the
// batch's vertices (brush b's from b * stroke_vertices(style) on): 16-bit
// while the batch's vertices in that style fit them, else 32-bit; the other
// array is empty.
struct StrokeIndexTable {
    ZeroedArray<uint16_t> shortIndices;
    ZeroedArray<uint32_t> longIndices;
};

// One frame's shaded strokes, sized for a brush count by size_stroke_batch
// (about 1.3 kB a brush, mostly room for notes that are seldom written),
// and the index tables that draw them (stroke_arrays.h).
struct StrokeBatch {
    ZeroedArray<StrokeVertex> vertices;                // maxStrokeVertices a brush
    ZeroedArray<int> noteCounts;                       // per brush
    ZeroedArray<StrokeNote[maxStrokeNotes]> notes;     // per brush
    StrokeIndexTable indices[2];                       // by StrokeStyle
    int brushes = 0;                                   // what the arrays hold
};

// Sizes the batch for count brushes (0 .. maxBrushes), its index tables
// filled; arrays of that size already are kept. False, and the batch as it
// was, when the memory cannot be had.
bool size_stroke_batch(StrokeBatch& batch, int count);

// What every stroke of one frame is shaded with.
struct StrokeFrame {
    int style;           // a StrokeStyle
    int from;            // slot of end 0 (the frame's current slot)
    int to;              // slot of end 1 (the next slot)
    float opacity;       // alpha of every vertex
    const bool* hidden;  // per brush, never null: the step is shaded but covers no pixel
};

// Vertices of one brush's stroke in the given style, and its triangles.
int stroke_vertices(int style);
int stroke_triangles(int style);

// The vertex of corner k (0 to 2) of triangle t of one brush's stroke, as
// drawn, counted from the brush's first vertex.
int stroke_triangle_vertex(int style, int t, int k);

// Shades the strokes of brushes first .. last - 1 into batch: ribbons from
// their corners in ribbonCorners and their colour, tubes from their rings.
// A hidden brush's tube has no width (paint_stroke_rings), so it is shaded
// and noted as any other but covers no pixel; a hidden ribbon's corners have
// no width already.
void shade_stroke_range(const Brush brushes[], const RibbonCorners& corners, int first, int last,
                        const StrokeFrame& frame, StrokeBatch& batch);

// Prints the notes of brushes first .. last - 1, brush by brush.
void print_stroke_notes(const StrokeBatch& batch, int first, int last);

#endif
