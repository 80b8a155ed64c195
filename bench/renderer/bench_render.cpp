// painter-render's frames in its headless context (no display needed).
//
// RenderFrame/style/size: one painting frame of the session, face scene,
// 4000 brushes, drawn into the renderer's framebuffer of size x size, timed
// in the same iterations as two bare emissions of exactly the triangles that
// frame drew, from its own batch: one draw call of them, and the same
// triangles one vertex call at a time as GL_POLYGONs (the frame step's
// immediate-mode reference). Counters: frame_over_arrays,
// frame_over_immediate. Each timed piece starts from a cleared framebuffer
// (outside the timing): a bare emission drawn over the frame's own
// triangles would fail the depth test everywhere and blend nothing. Each
// ends with glFinish. Style 1 is ribbon, 0 paint.
//
// BrushScaling/style: the frame's cost against its brushes: one painting
// frame of a session of 64,000 brushes and one of 4000, face scene, 800 x
// 800, taken in turn in the same iterations, each from a cleared
// framebuffer and ended with glFinish. Counters: many_ms, few_ms,
// many_over_few (total over total; 16 for a cost linear in brushes) and its
// median within iterations, many_over_few_med.
//
// SceneFileFrame/style: one painting frame of two sessions of 4000 brushes
// at 800 x 800, taken in turn in the same iterations: the sphere of radius
// 0.6 from a scene file as the formula row "expression "x^2+y^2+z^2-0.36""
// and as the row "sphere centre 0 0 0 radius 0.6". Counters: formula_ms,
// row_ms and formula_over_row (total over total), with the median of the
// ratios within each iteration (formula_over_row_med).
#include <benchmark/benchmark.h>

#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "bench/bare_emission.h"
#include "bench/report_stream.h"
#include "egl/gl_context.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/shading/view.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scenes.h"
#include "painter/session/canvas.h"
#include "painter/session/session.h"
#include "tests/support/sessions.h"

namespace {

const int brushCount = 4000;
const int manyBrushes = 64000;  // BrushScaling's large painting
const int settleFrames = 40;  // brushes have reached the surface by then
const int maxSize = 3200;

typedef std::chrono::steady_clock Clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The run's session, as painter-render makes it.
SessionPtr session;

// A session as painter-render sets one up at size x size, on the face or,
// given its text, on a scene file, painted through the settling frames.
SessionPtr settled_session(int style, int size, const char* sceneText, int brushes = brushCount)
{
    SessionPtr made = new_session();
    Session& s = *made;
    s.view.canvasWidth = size;
    s.view.canvasHeight = size;
    s.canvas.rowOrder = topRowFirst;
    s.hooks.begin_canvas_pixels = set_lower_left_origin;
    s.hooks.end_canvas_pixels = set_upper_left_origin;
    if (!begin_session(s, RecipeHeader{size, size, brushes, 1})) {
        return nullptr;
    }
    if (sceneText != nullptr) {
        std::unique_ptr<SceneText> scene(new SceneText);
        snprintf(scene->name, sizeof scene->name, "bench.scene");
        scene->length = strlen(sceneText);
        memcpy(scene->text, sceneText, scene->length);
        char message[maxSceneMessage];
        if (!session_use_scene(s, *scene, message, sizeof message)) {
            fprintf(stderr, "%s\n", message);
            return nullptr;
        }
    }
    set_clip_origin(upperLeftOrigin);
    init_gl_state(s.view);
    set_canvas_viewport(s.view);
    session_menu(s, sceneText != nullptr ? sceneFileSceneId : faceSceneId);
    session_menu(s, style == ribbon ? ribbonCommand : paintCommand);
    session_resume(s);
    for (int f = 0; f < settleFrames; f++) {
        session_display(s);
    }
    glFinish();
    return made;
}

// The renderer's framebuffer at size x size and the run's session on it.
bool start_render(int style, int size)
{
    GlContextError error;
    if (!create_framebuffer(size, size, &error)) {
        fprintf(stderr, "%s\n", error.message);
        return false;
    }
    session = settled_session(style, size, nullptr);
    return session != nullptr;
}

void clear_framebuffer()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

double bare_arrays()
{
    clear_framebuffer();
    const Clock::time_point start = Clock::now();
    emit_bare_arrays(session->frame.batch, session->view, session->painting.params.style,
                     session->painting.params.brushCount);
    glFinish();
    return seconds_since(start);
}

double bare_immediate()
{
    clear_framebuffer();
    const Clock::time_point start = Clock::now();
    emit_bare_immediate(session->frame.batch, session->view, session->painting.params.style,
                        session->painting.params.brushCount);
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
        clear_framebuffer();
        const Clock::time_point start = Clock::now();
        session_display(*session);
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

double timed_frame(Session& s)
{
    const Clock::time_point start = Clock::now();
    session_display(s);
    glFinish();
    return seconds_since(start);
}

void BM_SceneFileFrame(benchmark::State& state)
{
    const int style = static_cast<int>(state.range(0));
    const int size = 800;
    GlContextError error;
    if (!create_framebuffer(size, size, &error)) {
        state.SkipWithError("no framebuffer");
        return;
    }
    SessionPtr formula =
        settled_session(style, size, "painter-scene 1\nexpression \"x^2+y^2+z^2-0.36\"\n");
    SessionPtr row =
        settled_session(style, size, "painter-scene 1\nsphere centre 0 0 0 radius 0.6\n");
    if (formula == nullptr || row == nullptr) {
        state.SkipWithError("no session");
        return;
    }
    double formulaTime = 0.0;
    double rowTime = 0.0;
    std::vector<double> ratios;
    for (auto _ : state) {
        const double f = timed_frame(*formula);
        const double r = timed_frame(*row);
        formulaTime += f;
        rowTime += r;
        ratios.push_back(f / r);
    }
    const double n = static_cast<double>(state.iterations());
    std::sort(ratios.begin(), ratios.end());
    state.counters["formula_ms"] = 1000.0 * formulaTime / n;
    state.counters["row_ms"] = 1000.0 * rowTime / n;
    state.counters["formula_over_row"] = formulaTime / rowTime;
    state.counters["formula_over_row_med"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

void BM_BrushScaling(benchmark::State& state)
{
    const int style = static_cast<int>(state.range(0));
    const int size = 800;
    GlContextError error;
    if (!create_framebuffer(size, size, &error)) {
        state.SkipWithError("no framebuffer");
        return;
    }
    SessionPtr many = settled_session(style, size, nullptr, manyBrushes);
    SessionPtr few = settled_session(style, size, nullptr, brushCount);
    if (many == nullptr || few == nullptr) {
        state.SkipWithError("no session");
        return;
    }
    double manyTime = 0.0;
    double fewTime = 0.0;
    std::vector<double> ratios;
    for (auto _ : state) {
        clear_framebuffer();
        const double m = timed_frame(*many);
        clear_framebuffer();
        const double f = timed_frame(*few);
        manyTime += m;
        fewTime += f;
        ratios.push_back(m / f);
    }
    const double n = static_cast<double>(state.iterations());
    std::sort(ratios.begin(), ratios.end());
    state.counters["many_ms"] = 1000.0 * manyTime / n;
    state.counters["few_ms"] = 1000.0 * fewTime / n;
    state.counters["many_over_few"] = manyTime / fewTime;
    state.counters["many_over_few_med"] = ratios.empty() ? 0.0 : ratios[ratios.size() / 2];
}

BENCHMARK(BM_BrushScaling)
    ->Arg(paint)
    ->Arg(ribbon)
    ->ArgNames({"style"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

BENCHMARK(BM_SceneFileFrame)
    ->Arg(paint)
    ->Arg(ribbon)
    ->ArgNames({"style"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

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
    const int reportFd = report_to_standard_output("bench_render");
    if (reportFd < 0) {
        return 1;
    }
    DescriptorBuffer reportBuffer(reportFd);
    std::ostream report(&reportBuffer);
    benchmark::Initialize(&argc, argv);
    benchmark::ConsoleReporter reporter(isatty(reportFd) == 1
                                            ? benchmark::ConsoleReporter::OO_ColorTabular
                                            : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    session.reset();
    close_gl_context();
    return 0;
}
