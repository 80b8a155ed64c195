// The frame step and its stages; see frame_step.h.
#include "painter/frame/frame_step.h"

#include <GL/gl.h>

#include <utility>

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
    RandomSource random;  // the painting's source before the frame's numbers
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
        // The chunk's numbers, from where brush first's are in the frame's
        // sequence: no chunk waits for another's draws.
        RandomSource random = skip_random(work.random, static_cast<uint64_t>(first) * drawsPerBrush);
        draw_update_numbers(random, work.frame->draws + first, last - first);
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
    work.random = painting.random;
    if (update && (!work.pooled || !scene_colour_from_position(painting_scene(painting, 0)))) {
        update_brushes(painting, cur, nx);
        work.update = false;
    } else if (update) {
        // The chunks draw the frame's numbers: the source stands after them.
        painting.random = skip_random(painting.random,
                                      static_cast<uint64_t>(work.brushCount) * drawsPerBrush);
    }
    return work;
}

// Starts the frame's chunks. Without the pool the one chunk runs here and
// now.
static void start_frame(FrameWork& work)
{
    if (!work.pooled) {
        if (work.chunkCount > 0) {
            frame_chunk(&work, 0, 0);
        }
        return;
    }
    start_chunks(frame_chunk, &work, work.chunkCount);
}

// Waits for every chunk and gives the pool back.
static void finish_frame(const FrameWork& work)
{
    if (work.pooled) {
        finish_chunks();
        give_back_workers();
    }
}

bool size_frame_state(FrameState& frame, int count)
{
    if (count < 0 || count > maxBrushes) {
        return false;
    }
    if (frame.draws.size() == static_cast<size_t>(count) && frame.batch.brushes == count) {
        return true;
    }
    ZeroedArray<UpdateDraws> draws;
    if (!draws.allocate(static_cast<size_t>(count)) || !size_stroke_batch(frame.batch, count)) {
        return false;
    }
    frame.draws = std::move(draws);
    return true;
}

// Whether the frame's arrays hold the painting's brushes, sized now if
// they are too small.
static bool frame_fits(const Painting& painting, FrameState& frame)
{
    const int count = painting.params.brushCount;
    return (frame.batch.brushes >= count && frame.draws.size() >= static_cast<size_t>(count)) ||
           size_frame_state(frame, count);
}

static void run_stages(Painting& painting, FrameState& frame, int cur, int nx, bool update,
                       bool shade)
{
    if (!frame_fits(painting, frame)) {
        // No room for the chunks' numbers and strokes: the sequential
        // update alone, which needs none.
        if (update) {
            update_brushes(painting, cur, nx);
        }
        return;
    }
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
    // The reference needs no arrays of the frame's: it also draws a frame
    // whose arrays cannot be had, the same pixels.
    if (frame.emission == immediateEmission || !frame_fits(painting, frame)) {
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
