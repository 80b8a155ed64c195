// Drawing a shaded batch from vertex arrays; see stroke_arrays.h.
#include "painter/render/stroke_arrays.h"

#include <GL/gl.h>

// Of the last triangle (v1, v2, v0) as stored, v2 is the vertex the
// immediate-mode polygon (v0, v1, v2) sends last.
static const int lastSentFromEnd = 2;

void begin_batch_emission(const StrokeBatch& batch)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, batch.positions);
    glColorPointer(4, GL_FLOAT, 0, batch.colours);
}

void emit_batch_vertices(int first, int count)
{
    if (count > 0) {
        glDrawArrays(GL_TRIANGLES, first, count);
    }
}

void end_batch_emission(const StrokeBatch& batch, int vertexCount)
{
    glPopClientAttrib();
    if (vertexCount > 0) {
        glColor4fv(&batch.colours[vertexCount - lastSentFromEnd].r);
    }
}
