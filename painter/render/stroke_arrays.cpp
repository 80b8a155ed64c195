// Drawing a shaded batch from vertex arrays; see stroke_arrays.h.
#include "painter/render/stroke_arrays.h"

#include <GL/gl.h>

// Of the last triangle (v1, v2, v0) as drawn, v2 is the vertex the
// immediate-mode polygon (v0, v1, v2) sends last.
static const int lastSentCorner = 1;

static const int ribbonStrokeIndices = patchTriangleVertices;
static_assert(maxBrushes * ribbonStrokeVertices <= 65536, "ribbon indices are 16-bit");

// The ribbon indices of every brush the batch holds: patch p's triangles
// over its corners, vertices 4p .. 4p + 3.
struct RibbonIndices {
    GLushort index[maxBrushes * ribbonStrokeIndices];
};

static constexpr RibbonIndices make_ribbon_indices()
{
    RibbonIndices table{};
    for (int p = 0; p < maxBrushes; p++) {
        for (int i = 0; i < ribbonStrokeIndices; i++) {
            table.index[p * ribbonStrokeIndices + i] =
                static_cast<GLushort>(p * ribbonStrokeVertices + patchTriangleCorners[i]);
        }
    }
    return table;
}

static constexpr RibbonIndices ribbonIndices = make_ribbon_indices();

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
    if (style == ribbon) {
        glDrawRangeElements(GL_TRIANGLES, first * perBrush, last * perBrush - 1,
                            (last - first) * ribbonStrokeIndices, GL_UNSIGNED_SHORT,
                            &ribbonIndices.index[first * ribbonStrokeIndices]);
    } else {
        glDrawArrays(GL_TRIANGLES, first * perBrush, (last - first) * perBrush);
    }
}

int batch_triangle_vertex(int style, int t, int k)
{
    if (style == ribbon) {
        return ribbonIndices.index[3 * t + k];
    }
    return 3 * t + k;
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
