// The baselines of the painter benchmarks: exactly the triangles the latest
// frame drew (its FrameState's batch, painter/frame/frame_step.h), sent with none of the
// frame's work, through either kind of call. Both set the painting camera
// with apply_view_camera, which pushes the model-view matrix, and pop it.
#ifndef BENCH_BARE_EMISSION_H
#define BENCH_BARE_EMISSION_H

#include <GL/gl.h>

#include "painter/frame/frame_step.h"
#include "painter/render/view.h"

// One glDrawArrays of the first vertices of the batch.
inline void emit_bare_arrays(const StrokeBatch& batch, const ViewParams& view, int vertices)
{
    apply_view_camera(view, paintFar);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    glVertexPointer(3, GL_FLOAT, 0, batch.positions);
    glColorPointer(4, GL_FLOAT, 0, batch.colours);
    glDrawArrays(GL_TRIANGLES, 0, vertices);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glPopMatrix();
}

// The same triangles as GL_POLYGONs, one vertex call at a time, each in the
// order the immediate-mode strokes send it, (v0, v1, v2): the batch stores
// (v1, v2, v0).
inline void emit_bare_immediate(const StrokeBatch& batch, const ViewParams& view, int vertices)
{
    static const int order[3] = {2, 0, 1};
    apply_view_camera(view, paintFar);
    for (int t = 0; t < vertices; t += 3) {
        glBegin(GL_POLYGON);
        for (int k : order) {
            glColor4fv(&batch.colours[t + k].r);
            glVertex3fv(&batch.positions[t + k].x);
        }
        glEnd();
    }
    glPopMatrix();
}

#endif
