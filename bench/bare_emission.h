// The baselines of the painter benchmarks: exactly the triangles the latest
// frame drew (its FrameState's batch, painter/frame/frame_step.h), sent with none of the
// frame's work, through either kind of call: the strokes of the first
// brushes, in the style given. Both set the painting camera
// with apply_view_camera, which pushes the model-view matrix, and pop it.
#ifndef BENCH_BARE_EMISSION_H
#define BENCH_BARE_EMISSION_H

#include <GL/gl.h>

#include "painter/frame/frame_step.h"
#include "painter/shading/stroke_arrays.h"
#include "painter/shading/view.h"

// One draw call of the strokes of the first brushes of the batch, as the
// frame's emission draws them.
inline void emit_bare_arrays(const StrokeBatch& batch, const ViewParams& view, int style,
                             int brushes)
{
    apply_view_camera(view, paintFar);
    begin_batch_emission(batch);
    emit_batch_strokes(batch, style, 0, brushes);
    end_batch_emission(batch, style, brushes);
    glPopMatrix();
}

// The same triangles as GL_POLYGONs, one vertex call at a time, each in the
// order the immediate-mode strokes send it, (v0, v1, v2): the emission draws
// (v1, v2, v0).
inline void emit_bare_immediate(const StrokeBatch& batch, const ViewParams& view, int style,
                                int brushes)
{
    static const int order[3] = {2, 0, 1};
    apply_view_camera(view, paintFar);
    const int triangles = brushes * stroke_triangles(style);
    for (int t = 0; t < triangles; t++) {
        glBegin(GL_POLYGON);
        for (int k : order) {
            const StrokeVertex& vertex = batch.vertices[batch_triangle_vertex(style, t, k)];
            glColor4fv(&vertex.colour.r);
            glVertex3fv(&vertex.position.x);
        }
        glEnd();
    }
    glPopMatrix();
}

#endif
