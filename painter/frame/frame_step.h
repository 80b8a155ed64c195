// The frame step: one frame of painting, as three stages.
//
//   update  every brush's step over the current scene (painter/brush/advance.h),
//           from random numbers drawn first, four per brush in brush order;
//   shade   every stroke's vertices and colours into frameBatch
//           (painter/render/shade_stage.h);
//   emit    the batch drawn from vertex arrays (painter/render/stroke_arrays.h)
//           with the camera of the painting view.
//
// The first two run without OpenGL, in chunks of brushes spread over the
// worker threads (workers.h); the calling thread emits each run of finished
// chunks in brush order while later chunks are still being worked on, and
// prints their diagnostic lines before it. Nothing is worked on outside a
// frame_step call: when it returns, the random source, every brush and
// currentSlot stand where the sequential frame leaves them.
//
// The immediate-mode emission is kept as the reference: the sequential
// update pass, then each stroke drawn one vertex call at a time. Both give
// the same brushes, the same standard output and, drawn by Mesa, the same
// pixels and depth.
#ifndef PAINTER_FRAME_FRAME_STEP_H
#define PAINTER_FRAME_FRAME_STEP_H

#include "painter/brush/brush.h"
#include "painter/render/shade_stage.h"

enum FrameEmission {
    arrayEmission = 0,     // the three stages (the default)
    immediateEmission = 1  // the reference: sequential, one call per vertex
};

// One frame of painting: advances every brush in use by one step over the
// current scene, draws each brush's new stroke, then advances currentSlot.
// Needs a current OpenGL context; called between a glPushMatrix and a
// glPopMatrix of the caller.
void frame_step();

void set_frame_emission(int emission);
int frame_emission();

// Threads the update and shading stages use, the calling thread included:
// 1 runs them in the calling thread. Default: the hardware's threads, at
// most 8 (workers.h).
void set_frame_threads(int threads);
int frame_threads();

// The shaded strokes of the latest frame (or run_shade_stage).
extern StrokeBatch frameBatch;

// The stages on their own, with no OpenGL, over the frame's threads: the
// update stage from slot cur to slot nx (it draws the four numbers per brush
// first), and the shading stage of the strokes from cur to nx into
// frameBatch. Neither touches currentSlot.
void run_update_stage(int cur, int nx);
void run_shade_stage(int cur, int nx);

#endif
