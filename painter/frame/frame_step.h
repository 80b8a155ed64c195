// The frame step: one frame of painting, as three stages.
//
//   update  every brush's step over the current scene (painter/brush/advance.h),
//           from random numbers drawn first, four per brush in brush order
//           (each chunk draws its own brushes' numbers, from where they
//           stand in the frame's sequence: skip_random);
//   shade   every stroke's vertices and colours into the frame's batch
//           (painter/shading/shade_stage.h);
//   emit    the batch drawn from vertex arrays (painter/shading/stroke_arrays.h)
//           with the camera of the painting view.
//
// The first two run without OpenGL, in chunks of brushes spread over the
// worker threads (workers.h); the calling thread emits each run of finished
// chunks in brush order while later chunks are still being worked on, and
// prints their diagnostic lines before it. Nothing is worked on outside a
// frame_step call: when it returns, the painting's random source, every brush
// and currentSlot stand where the sequential frame leaves them.
//
// The worker pool is the process's and serves one frame at a time: a frame
// that finds it busy with another painting's frame (on another thread) runs
// its stages in the calling thread alone, with the same results.
//
// The immediate-mode emission is kept as the reference: the sequential
// update pass, then each stroke drawn one vertex call at a time. Both give
// the same brushes, the same standard output and, drawn by Mesa, the same
// pixels and depth.
#ifndef PAINTER_FRAME_FRAME_STEP_H
#define PAINTER_FRAME_FRAME_STEP_H

#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/shading/shade_stage.h"
#include "painter/shading/view.h"

enum FrameEmission {
    arrayEmission = 0,     // the three stages (the default)
    immediateEmission = 1  // the reference: sequential, one call per vertex
};

// What one painting's frames work in: the shaded strokes of the latest frame
// (or of run_shade_stage), the frame's random numbers, and how the strokes
// are emitted. Its arrays are sized for the painting's brushes, about 1.3 kB
// a brush, by the first frame or stage that finds them too small for them
// (a session sizes them when it begins: session.h).
struct FrameState {
    StrokeBatch batch;
    ZeroedArray<UpdateDraws> draws;  // per brush
    int emission = arrayEmission;      // a FrameEmission
};

// Sizes the frame's arrays for count brushes (size_stroke_batch); false,
// and the frame as it was, when the memory cannot be had.
bool size_frame_state(FrameState& frame, int count);

// One frame of painting: advances every brush in use by one step over the
// painting's scene, draws each brush's new stroke through view's camera,
// then advances currentSlot. Needs a current OpenGL context; called between
// a glPushMatrix and a glPopMatrix of the caller.
void frame_step(Painting& painting, FrameState& frame, const ViewParams& view);

// Threads the update and shading stages use, the calling thread included:
// 1 runs them in the calling thread. Default: the hardware's threads, at
// most defaultThreadCap (workers.h). A property of the process's worker pool (workers.h), shared by
// every painting.
void set_frame_threads(int threads);
int frame_threads();

// The stages on their own, with no OpenGL, over the frame's threads: the
// update stage from slot cur to slot nx (it draws the four numbers per brush
// first), and the shading stage of the strokes from cur to nx into
// frame.batch. Neither touches currentSlot.
void run_update_stage(Painting& painting, FrameState& frame, int cur, int nx);
void run_shade_stage(Painting& painting, FrameState& frame, int cur, int nx);

#endif
