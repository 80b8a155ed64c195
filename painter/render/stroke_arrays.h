// The emission of a shaded batch (shade_stage.h): its triangles drawn from
// client-side vertex arrays (OpenGL 1.1), a few glDrawArrays calls a frame
// instead of one glColor4fv and glVertex3fv per vertex.
//
// Between begin_batch_emission and end_batch_emission the batch's positions
// and colours are the current vertex and colour arrays; emit_batch_vertices
// draws any run of whole triangles of it. end_batch_emission puts the client
// array state back and leaves the current colour where the immediate-mode
// strokes leave it, the colour of the last vertex they send. The calls need a
// current context with the camera set.
#ifndef PAINTER_RENDER_STROKE_ARRAYS_H
#define PAINTER_RENDER_STROKE_ARRAYS_H

#include "painter/render/shade_stage.h"

void begin_batch_emission(const StrokeBatch& batch);
// Draws vertices first .. first + count - 1 as GL_TRIANGLES; count is a
// multiple of 3.
void emit_batch_vertices(int first, int count);
// vertexCount: the vertices of the whole frame's batch, all drawn by now.
void end_batch_emission(const StrokeBatch& batch, int vertexCount);

#endif
