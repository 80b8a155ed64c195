// Drawing a shaded batch from vertex arrays; see stroke_arrays.h.
#include "painter/render/stroke_arrays.h"

#include <GL/gl.h>

// Of the last triangle (v1, v2, v0) as drawn, v2 is the vertex the
// immediate-mode polygon (v0, v1, v2) sends last.
static const int lastSentCorner = 1;

static_assert(maxBrushes * maxStrokeVertices <= 65536, "the batch's indices are 16-bit");

// The triangles of every brush the batch holds, as indices of its vertices,
// in each style: brush b's from b * stroke_vertices(style) on.
struct StrokeIndices {
    GLushort ribbonIndices[maxBrushes * 3 * ribbonStrokeTriangles];
    GLushort paintIndices[maxBrushes * 3 * paintStrokeTriangles];

    StrokeIndices()
    {
        fill(ribbon, ribbonIndices);
        fill(paint, paintIndices);
    }

    static void fill(int style, GLushort* out)
    {
        const int perBrush = stroke_vertices(style);
        const int triangles = stroke_triangles(style);
        for (int b = 0; b < maxBrushes; b++) {
            for (int t = 0; t < triangles; t++) {
                for (int k = 0; k < 3; k++) {
                    *out++ = static_cast<GLushort>(b * perBrush +
                                                   stroke_triangle_vertex(style, t, k));
                }
            }
        }
    }
};

// Filled once, when the program starts; only read after.
static const StrokeIndices strokeIndices;

static const GLushort* style_indices(int style)
{
    return style == ribbon ? strokeIndices.ribbonIndices : strokeIndices.paintIndices;
}

void begin_batch_emission(const StrokeBatch& batch)
{
    const GLsizei stride = sizeof(StrokeVertex);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, stride, &batch.vertices[0].position.x);
    glColorPointer(4, GL_FLOAT, stride, &batch.vertices[0].colour.r);
}

void emit_batch_strokes(int style, int first, int last)
{
    if (last <= first) {
        return;
    }
    const int perBrush = stroke_vertices(style);
    const int indices = 3 * stroke_triangles(style);
    glDrawRangeElements(GL_TRIANGLES, first * perBrush, last * perBrush - 1,
                        (last - first) * indices, GL_UNSIGNED_SHORT,
                        style_indices(style) + first * indices);
}

int batch_triangle_vertex(int style, int t, int k)
{
    return style_indices(style)[3 * t + k];
}

void end_batch_emission(const StrokeBatch& batch, int style, int brushCount)
{
    glPopClientAttrib();
    if (brushCount > 0) {
        const int lastTriangle = brushCount * stroke_triangles(style) - 1;
        const int v = batch_triangle_vertex(style, lastTriangle, lastSentCorner);
        glColor4fv(&batch.vertices[v].colour.r);
    }
}
