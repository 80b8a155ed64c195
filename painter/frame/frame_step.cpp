// The frame step and its stages; see frame_step.h.
#include "painter/frame/frame_step.h"

#include <GL/gl.h>

#include "painter/frame/workers.h"
#include "painter/shading/stroke.h"
#include "painter/shading/stroke_arrays.h"
#include "painter/scenes/scenes.h"

// A chunk samples a scene file on its worker's lane.
static_assert(maxWorkerThreads <= maxFormulaLanes, "a worker lane without a formula lane");

// Brushes per chunk: small, so that the first run of strokes is ready to be
// drawn soon after the frame starts.
static const int chunkBrushes = 32;

// One frame's work for the chunks.
struct FrameWork {
    Painting* painting;
    FrameState* frame;
    int cur;
    int nx;
    bool update;   // chunks advance their brushes
    bool shade;    // chunks shade their strokes
    bool pooled;   // the chunks run on the worker pool, taken for this frame
    StrokeFrame stroke;
    int brushCount;
    int chunkSize;
    int chunkCount;
};

// The first brush of chunk, or the brush count for the chunk after the
// last: chunk c covers chunk_first(c) up to chunk_first(c + 1), that one
// not included.
static int chunk_first(const FrameWork& work, int chunk)
{
    const int first = chunk * work.chunkSize;
    return first < work.brushCount ? first : work.brushCount;
}

static void frame_chunk(void* context, int chunk, int lane)
{
    const FrameWork& work = *static_cast<const FrameWork*>(context);
    const int first = chunk_first(work, chunk);
    const int last = chunk_first(work, chunk + 1);
    if (work.update) {
        // The frame thread draws a chunk's numbers in well under a
        // microsecond: spin rather than give the processor away.
        while (work.frame->drawnBrushes.load(std::memory_order_acquire) < last) {
            spin_pause();
        }
        update_brush_range(*work.painting, first, last, work.cur, work.nx,
                           painting_scene(*work.painting, lane), work.frame->draws);
    }
    if (work.shade) {
        shade_stroke_range(work.painting->brushes, work.painting->ribbonCorners, first, last,
                           work.stroke, work.frame->batch);
    }
}

// Plans the frame's chunks. A scene whose colour hand-on is not known to be
// positional is advanced here in one sequential pass (update_brushes); the
// chunks then only shade. Without the pool the frame is one chunk, advanced
// here the same way.
static FrameWork plan_frame(Painting& painting, FrameState& frame, int cur, int nx, bool update,
                            bool shade)
{
    const PaintParams& params = painting.params;
    FrameWork work;
    work.painting = &painting;
    work.frame = &frame;
    work.cur = cur;
    work.nx = nx;
    work.update = update;
    work.shade = shade;
    work.pooled = frame_threads() > 1 && take_workers();
    work.stroke = StrokeFrame{params.style, cur, nx, params.opacity, painting.hidden};
    work.brushCount = params.brushCount;
    if (!work.pooled) {
        work.chunkSize = work.brushCount > 0 ? work.brushCount : 1;
    } else {
        work.chunkSize = chunkBrushes;
        while ((work.brushCount + work.chunkSize - 1) / work.chunkSize > maxChunks) {
            work.chunkSize *= 2;
        }
    }
    work.chunkCount = (work.brushCount + work.chunkSize - 1) / work.chunkSize;
    if (update && (!work.pooled || !scene_colour_from_position(painting_scene(painting, 0)))) {
        update_brushes(painting, cur, nx);
        work.update = false;
    } else if (update) {
        frame.drawnBrushes.store(0);  // start_frame draws the numbers as the chunks wait
    }
    return work;
}

// Starts the frame's chunks, then draws the update numbers chunk by chunk
// in brush order while the workers take the chunks up. Without the pool the
// one chunk runs here and now.
static void start_frame(FrameWork& work)
{
    if (!work.pooled) {
        if (work.chunkCount > 0) {
            frame_chunk(&work, 0, 0);
        }
        return;
    }
    start_chunks(frame_chunk, &work, work.chunkCount);
    if (!work.update) {
        return;
    }
    for (int chunk = 0; chunk < work.chunkCount; chunk++) {
        const int first = chunk_first(work, chunk);
        const int last = chunk_first(work, chunk + 1);
        draw_update_numbers(work.painting->random, work.frame->draws + first, last - first);
        work.frame->drawnBrushes.store(last, std::memory_order_release);
    }
}

// Waits for every chunk and gives the pool back.
static void finish_frame(const FrameWork& work)
{
    if (work.pooled) {
        finish_chunks();
        give_back_workers();
    }
}

static void run_stages(Painting& painting, FrameState& frame, int cur, int nx, bool update,
                       bool shade)
{
    FrameWork work = plan_frame(painting, frame, cur, nx, update, shade);
    start_frame(work);
    finish_frame(work);
}

static void immediate_frame(Painting& painting, const ViewParams& view, int cur, int nx)
{
    update_brushes(painting, cur, nx);
    const PaintParams& params = painting.params;
    apply_view_camera(view, paintFar);
    for (int i = 0; i < params.brushCount; i++) {
        if (params.style == ribbon) {
            draw_shaded_quad(painting.ribbonCorners.positions[i], painting.ribbonCorners.normals[i],
                             painting.brushes[i].colour, params.opacity);
        } else {
            draw_paint_stroke(painting.brushes[i], paintFacets, cur, nx, painting.hidden[i],
                              params.opacity);
        }
    }
    glPopMatrix();
}

// Emits every run of finished chunks in order, waiting only for the first
// chunk of each run.
static void array_frame(Painting& painting, FrameState& frame, const ViewParams& view, int cur,
                        int nx)
{
    FrameWork work = plan_frame(painting, frame, cur, nx, true, true);
    start_frame(work);
    apply_view_camera(view, paintFar);
    begin_batch_emission(frame.batch);
    int chunk = 0;
    while (chunk < work.chunkCount) {
        int end = chunk + 1;
        if (work.pooled) {
            wait_chunk(chunk);
            while (end < work.chunkCount && chunk_finished(end)) {
                end++;
            }
        }
        const int first = chunk_first(work, chunk);
        const int last = chunk_first(work, end);
        print_stroke_notes(frame.batch, first, last);
        emit_batch_strokes(frame.batch, work.stroke.style, first, last);
        chunk = end;
    }
    end_batch_emission(frame.batch, work.stroke.style, work.brushCount);
    glPopMatrix();
    finish_frame(work);
}

void frame_step(Painting& painting, FrameState& frame, const ViewParams& view)
{
    const int cur = painting.currentSlot;
    const int nx = (cur + 1) % painting.params.ringLength;
    if (frame.emission == immediateEmission) {
        immediate_frame(painting, view, cur, nx);
    } else {
        array_frame(painting, frame, view, cur, nx);
    }
    painting.currentSlot = nx;
}

void set_frame_threads(int threads)
{
    set_worker_threads(threads);
}

int frame_threads()
{
    return worker_threads();
}

void run_update_stage(Painting& painting, FrameState& frame, int cur, int nx)
{
    run_stages(painting, frame, cur, nx, true, false);
}

void run_shade_stage(Painting& painting, FrameState& frame, int cur, int nx)
{
    run_stages(painting, frame, cur, nx, false, true);
}
