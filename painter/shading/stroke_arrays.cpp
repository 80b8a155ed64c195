// Drawing a shaded batch from vertex arrays; see stroke_arrays.h.
#include "painter/shading/stroke_arrays.h"

#ifdef __EMSCRIPTEN__
#define GL_GLEXT_PROTOTYPES  // the buffer objects of WebGL
#endif
#include <GL/gl.h>

#include <cstddef>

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

static const GLsizei vertexStride = sizeof(StrokeVertex);

// The vertex and colour arrays at the batch's vertices.
static void point_arrays_at(const StrokeBatch& batch)
{
    glVertexPointer(3, GL_FLOAT, vertexStride, &batch.vertices[0].position);
    glColorPointer(4, GL_FLOAT, vertexStride, &batch.vertices[0].colour);
}

void begin_batch_emission(const StrokeBatch& batch)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    point_arrays_at(batch);
}

#ifndef __EMSCRIPTEN__

void emit_batch_strokes(const StrokeBatch&, int style, int first, int last)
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

#else

// The run's vertices, and the indices of as many brushes from brush 0, in
// two buffer objects made for the call and filled whole with glBufferData:
// from client arrays the emulation would copy them with bufferSubData into
// scratch buffers the GPU may still be reading, each copy a transfer that
// WebGL on ANGLE's Vulkan back end has to order outside its render pass,
// until it runs out of room for them and warns.
void emit_batch_strokes(const StrokeBatch& batch, int style, int first, int last)
{
    if (last <= first) {
        return;
    }
    const int perBrush = stroke_vertices(style);
    const int indices = 3 * stroke_triangles(style);
    const int vertexCount = (last - first) * perBrush;
    const int indexCount = (last - first) * indices;
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
    glBufferData(GL_ARRAY_BUFFER, vertexCount * vertexStride, batch.vertices + first * perBrush,
                 GL_STREAM_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexCount * sizeof(GLushort), style_indices(style),
                 GL_STREAM_DRAW);
    glVertexPointer(3, GL_FLOAT, vertexStride,
                    reinterpret_cast<const void*>(offsetof(StrokeVertex, position)));
    glColorPointer(4, GL_FLOAT, vertexStride,
                   reinterpret_cast<const void*>(offsetof(StrokeVertex, colour)));
    glDrawRangeElements(GL_TRIANGLES, 0, vertexCount - 1, indexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    point_arrays_at(batch);
}

#endif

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
