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

static_assert(sizeof(GLushort) == sizeof(uint16_t) && sizeof(GLuint) == sizeof(uint32_t),
              "the index tables are GL's index types");

// The indices of brush first's triangles on, in the batch's table of the
// style, and their GL type.
static const void* style_indices(const StrokeBatch& batch, int style, int first, GLenum* type)
{
    const StrokeIndexTable& table = batch.indices[style];
    const size_t offset = static_cast<size_t>(first) * 3 * stroke_triangles(style);
    if (table.longIndices.size() > 0) {
        *type = GL_UNSIGNED_INT;
        return table.longIndices + offset;
    }
    *type = GL_UNSIGNED_SHORT;
    return table.shortIndices + offset;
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

void emit_batch_strokes(const StrokeBatch& batch, int style, int first, int last)
{
    if (last <= first) {
        return;
    }
    const int perBrush = stroke_vertices(style);
    const int indices = 3 * stroke_triangles(style);
    GLenum type = GL_UNSIGNED_SHORT;
    const void* runIndices = style_indices(batch, style, first, &type);
    glDrawRangeElements(GL_TRIANGLES, first * perBrush, last * perBrush - 1,
                        (last - first) * indices, type, runIndices);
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
    // The run's own vertices start at 0 in their buffer: brush 0's indices on
    // name them, in 32-bit when they pass the 16-bit ones.
    GLenum type = GL_UNSIGNED_SHORT;
    const void* runIndices = style_indices(batch, style, 0, &type);
    const size_t indexBytes = type == GL_UNSIGNED_INT ? sizeof(GLuint) : sizeof(GLushort);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, indexCount * indexBytes, runIndices, GL_STREAM_DRAW);
    glVertexPointer(3, GL_FLOAT, vertexStride,
                    reinterpret_cast<const void*>(offsetof(StrokeVertex, position)));
    glColorPointer(4, GL_FLOAT, vertexStride,
                   reinterpret_cast<const void*>(offsetof(StrokeVertex, colour)));
    glDrawRangeElements(GL_TRIANGLES, 0, vertexCount - 1, indexCount, type, nullptr);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glDeleteBuffers(2, buffers);
    point_arrays_at(batch);
}

#endif

int batch_triangle_vertex(int style, int t, int k)
{
    const int triangles = stroke_triangles(style);
    return (t / triangles) * stroke_vertices(style) + stroke_triangle_vertex(style, t % triangles, k);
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
