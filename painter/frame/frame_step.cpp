// The frame step and its stages; see frame_step.h.
#include "painter/frame/frame_step.h"

#include <GL/gl.h>

#include <atomic>

#include "painter/brush/advance.h"
#include "painter/frame/workers.h"
#include "painter/render/stroke.h"
#include "painter/render/stroke_arrays.h"
#include "painter/render/view.h"
#include "painter/scenes/scenes.h"

// Brushes per chunk: small, so that the first run of strokes is ready to be
// drawn soon after the frame starts.
static const int chunkBrushes = 32;

StrokeBatch frameBatch;
static UpdateDraws frameDraws[maxBrushes];
// The frame's numbers are drawn for brushes below this; a chunk waits for
// its own before it advances its brushes.
static std::atomic<int> drawnBrushes(0);
static int emission = arrayEmission;

// One frame's work for the chunks.
struct FrameWork {
    int cur;
    int nx;
    SceneFunction scene;
    bool update;   // chunks advance their brushes
    bool shade;    // chunks shade their strokes
    StrokeFrame stroke;
    int brushCount;
    int chunkSize;
    int chunkCount;
};

static void frame_chunk(void* context, int chunk)
{
    const FrameWork& work = *static_cast<const FrameWork*>(context);
    const int first = chunk * work.chunkSize;
    int last = first + work.chunkSize;
    if (last > work.brushCount) {
        last = work.brushCount;
    }
    if (work.update) {
        // The frame thread draws a chunk's numbers in well under a
        // microsecond: spin rather than give the processor away.
        while (drawnBrushes.load(std::memory_order_acquire) < last) {
            spin_pause();
        }
        update_brush_range(first, last, work.cur, work.nx, work.scene, frameDraws);
    }
    if (work.shade) {
        shade_stroke_range(brushes, ribbonCorners, first, last, work.stroke, frameBatch);
    }
}

// Plans the frame's chunks. A scene whose colour hand-on is not known to be
// positional is advanced here, in one sequential range from numbers drawn
// first; the chunks then only shade.
static FrameWork plan_frame(int cur, int nx, bool update, bool shade)
{
    FrameWork work;
    work.cur = cur;
    work.nx = nx;
    work.scene = scene_function(paintParams.sceneId);
    work.update = update;
    work.shade = shade;
    work.stroke = StrokeFrame{paintParams.style, cur, nx, paintParams.opacity};
    work.brushCount = paintParams.brushCount;
    if (frame_threads() == 1) {
        work.chunkSize = work.brushCount > 0 ? work.brushCount : 1;
    } else {
        work.chunkSize = chunkBrushes;
        while ((work.brushCount + work.chunkSize - 1) / work.chunkSize > maxChunks) {
            work.chunkSize *= 2;
        }
    }
    work.chunkCount = (work.brushCount + work.chunkSize - 1) / work.chunkSize;
    drawnBrushes.store(0);
    if (update && !scene_colour_from_position(work.scene)) {
        draw_update_numbers(frameDraws, work.brushCount);
        drawnBrushes.store(work.brushCount);
        update_brush_range(0, work.brushCount, cur, nx, work.scene, frameDraws);
        work.update = false;
    }
    return work;
}

// Starts the frame's chunks, then draws the update numbers chunk by chunk
// in brush order while the workers take the chunks up.
static void start_frame(FrameWork& work)
{
    start_chunks(frame_chunk, &work, work.chunkCount);
    if (!work.update) {
        return;
    }
    for (int first = 0; first < work.brushCount; first += work.chunkSize) {
        int last = first + work.chunkSize;
        if (last > work.brushCount) {
            last = work.brushCount;
        }
        draw_update_numbers(frameDraws + first, last - first);
        drawnBrushes.store(last, std::memory_order_release);
    }
}

static void run_stages(int cur, int nx, bool update, bool shade)
{
    FrameWork work = plan_frame(cur, nx, update, shade);
    start_frame(work);
    finish_chunks();
}

static void immediate_frame(int cur, int nx)
{
    update_brushes(cur, nx);
    apply_view_camera(paintFar);
    for (int i = 0; i < paintParams.brushCount; i++) {
        if (paintParams.style == ribbon) {
            draw_shaded_quad(ribbonCorners.positions[i], ribbonCorners.normals[i],
                             brushes[i].colour);
        } else {
            draw_paint_stroke(brushes[i], paintFacets, cur, nx);
        }
    }
    glPopMatrix();
}

// Emits every run of finished chunks in order, waiting only for the first
// chunk of each run.
static void array_frame(int cur, int nx)
{
    FrameWork work = plan_frame(cur, nx, true, true);
    start_frame(work);
    apply_view_camera(paintFar);
    begin_batch_emission(frameBatch);
    const int perBrush = stroke_vertices(work.stroke.style);
    int chunk = 0;
    while (chunk < work.chunkCount) {
        wait_chunk(chunk);
        int end = chunk + 1;
        while (end < work.chunkCount && chunk_finished(end)) {
            end++;
        }
        const int first = chunk * work.chunkSize;
        int last = end * work.chunkSize;
        if (last > work.brushCount) {
            last = work.brushCount;
        }
        print_stroke_notes(frameBatch, first, last);
        emit_batch_vertices(first * perBrush, (last - first) * perBrush);
        chunk = end;
    }
    end_batch_emission(frameBatch, work.brushCount * perBrush);
    glPopMatrix();
}

void frame_step()
{
    const int cur = currentSlot;
    const int nx = (cur + 1) % paintParams.ringLength;
    if (emission == immediateEmission) {
        immediate_frame(cur, nx);
    } else {
        array_frame(cur, nx);
    }
    currentSlot = nx;
}

void set_frame_emission(int mode)
{
    emission = mode == immediateEmission ? immediateEmission : arrayEmission;
}

int frame_emission()
{
    return emission;
}

void set_frame_threads(int threads)
{
    set_worker_threads(threads);
}

int frame_threads()
{
    return worker_threads();
}

void run_update_stage(int cur, int nx)
{
    run_stages(cur, nx, true, false);
}

void run_shade_stage(int cur, int nx)
{
    run_stages(cur, nx, false, true);
}
