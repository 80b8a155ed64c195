// painter-render's frames in its headless context (no display needed).
//
// RenderFrame/style/size: one painting frame of the session, face scene,
// 4000 brushes, drawn into the renderer's framebuffer of size x size, timed
// in the same iterations as two bare emissions of exactly the triangles that
// frame drew, from its own batch: one glDrawArrays of them, and the same
// triangles one vertex call at a time as GL_POLYGONs (the frame step's
// immediate-mode reference). Counters: frame_over_arrays,
// frame_over_immediate. Each timed piece ends with glFinish. Style 1 is
// ribbon, 0 paint.
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "bench/bare_emission.h"
#include "headless/gl_context.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/render/view.h"
#include "painter/session/canvas.h"
#include "painter/session/session.h"
#include "tests/support/painter_state.h"

namespace {

const int brushCount = 4000;
const int settleFrames = 40;  // brushes have reached the surface by then
const int maxSize = 3200;

typedef std::chrono::steady_clock Clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

void lower_left()
{
    set_clip_origin(lowerLeftOrigin);
}

void upper_left()
{
    set_clip_origin(upperLeftOrigin);
}

// The renderer's set-up at size x size, then the settling frames.
bool start_render(int style, int size)
{
    GlContextError error;
    if (!create_framebuffer(size, size, &error)) {
        fprintf(stderr, "%s\n", error.message);
        return false;
    }
    reset_session_state();
    memset(brushes, 0, sizeof brushes);
    viewParams.canvasWidth = size;
    viewParams.canvasHeight = size;
    canvasRowOrder = topRowFirst;
    sessionHooks.begin_canvas_pixels = lower_left;
    sessionHooks.end_canvas_pixels = upper_left;
    if (!begin_session(RecipeHeader{size, size, brushCount, 1})) {
        return false;
    }
    set_clip_origin(upperLeftOrigin);
    init_gl_state();
    set_canvas_viewport();
    session_menu(12);  // Face
    session_menu(style == ribbon ? ribbonCommand : paintCommand);
    session_resume();
    for (int f = 0; f < settleFrames; f++) {
        session_display();
    }
    glFinish();
    return true;
}

int batch_vertices()
{
    return paintParams.brushCount * stroke_vertices(paintParams.style);
}

double bare_arrays()
{
    const Clock::time_point start = Clock::now();
    emit_bare_arrays(batch_vertices());
    glFinish();
    return seconds_since(start);
}

double bare_immediate()
{
    const Clock::time_point start = Clock::now();
    emit_bare_immediate(batch_vertices());
    glFinish();
    return seconds_since(start);
}

void BM_RenderFrame(benchmark::State& state)
{
    const int style = static_cast<int>(state.range(0));
    const int size = static_cast<int>(state.range(1));
    if (!start_render(style, size)) {
        state.SkipWithError("no framebuffer");
        return;
    }
    double frameTime = 0.0;
    double arraysTime = 0.0;
    double immediateTime = 0.0;
    for (auto _ : state) {
        const Clock::time_point start = Clock::now();
        session_display();
        glFinish();
        frameTime += seconds_since(start);
        arraysTime += bare_arrays();
        immediateTime += bare_immediate();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["frame_ms"] = 1000.0 * frameTime / n;
    state.counters["arrays_ms"] = 1000.0 * arraysTime / n;
    state.counters["immediate_ms"] = 1000.0 * immediateTime / n;
    state.counters["frame_over_arrays"] = frameTime / arraysTime;
    state.counters["frame_over_immediate"] = frameTime / immediateTime;
}

BENCHMARK(BM_RenderFrame)
    ->Args({paint, 800})
    ->Args({ribbon, 800})
    ->Args({paint, maxSize})
    ->Args({ribbon, maxSize})
    ->ArgNames({"style", "size"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    GlContextError error;
    if (!open_gl_context(anyEglPlatform, &error)) {
        fprintf(stderr, "bench_render: %s\n", error.message);
        return 1;
    }
    // The frames print the painter's diagnostic lines on standard output:
    // they go to /dev/null, the report to the standard output of before.
    fflush(stdout);
    const int reportFd = dup(STDOUT_FILENO);
    const int devNull = open("/dev/null", O_WRONLY);
    if (reportFd < 0 || devNull < 0 || dup2(devNull, STDOUT_FILENO) < 0) {
        return 1;
    }
    std::ofstream report("/proc/self/fd/" + std::to_string(reportFd));
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(isatty(reportFd) == 1
                                            ? benchmark::ConsoleReporter::OO_ColorTabular
                                            : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    close_gl_context();
    return 0;
}
