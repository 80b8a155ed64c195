// The emission of a shaded batch (shade_stage.h): its triangles drawn from
// one interleaved client-side vertex array, a few glDrawRangeElements calls a
// frame instead of one glColor4fv and glVertex3fv per vertex. The triangles
// are named by the batch's index table of the style (shade_stage.h), so
// each corner a stroke's triangles share is sent once: four a ribbon,
// sixteen a tube; 16-bit indices while the batch's vertices fit them (4096
// tubes, 16,384 ribbons), 32-bit beyond. In the web build each call sends
// its vertices and indices in buffer objects of its own instead (see
// stroke_arrays.cpp).
//
// Between begin_batch_emission and end_batch_emission the batch's vertices
// are the current vertex and colour arrays; emit_batch_strokes draws the
// strokes of any run of brushes. end_batch_emission puts the client array
// state back and leaves the current colour where the immediate-mode strokes
// leave it, the colour of the last vertex they send. The calls need a current
// context with the camera set.
#ifndef PAINTER_SHADING_STROKE_ARRAYS_H
#define PAINTER_SHADING_STROKE_ARRAYS_H

#include "painter/shading/shade_stage.h"

void begin_batch_emission(const StrokeBatch& batch);
// Draws the strokes of brushes first .. last - 1 in the given style.
void emit_batch_strokes(const StrokeBatch& batch, int style, int first, int last);
// brushCount: the brushes of the whole frame's batch, all drawn by now.
void end_batch_emission(const StrokeBatch& batch, int style, int brushCount);

// The batch vertex of corner k (0 to 2) of triangle t, counting the
// triangles of every stroke from brush 0 on, as the emission draws it.
int batch_triangle_vertex(int style, int t, int k);

#endif
