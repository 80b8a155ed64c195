// flowsketch's costs in a real GL context: one redraw of a full store against
// the same points sent as bare line strips, and one trace per field. Needs a
// display: run through tests/with_xvfb.sh. glFinish ends every timed redraw,
// so the time includes the rasterising.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>

#include <chrono>

#include "common/random.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"

namespace {

// Opens the program's window once, with its GL state and view.
void ensure_window()
{
    static bool open = false;
    if (open) {
        return;
    }
    int argc = 1;
    char name[] = "bench_flowsketch";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    open_window();
    init_gl_state();
    set_field_parameters();
    for (int i = 0; i < 20; i++) {
        glutMainLoopEvent();  // maps the window and runs the reshape callback
    }
    open = true;
}

// 500 trajectories of Four Circles, whose trajectories all run to 2000 points.
long fill_store()
{
    reset_random();
    select_flow_field(fourCirclesField);
    while (trajectoryCount < maxTrajectories) {
        trace_trajectory();
    }
    long points = 0;
    for (int t = 0; t < trajectoryCount; t++) {
        points += trajectoryStore[t].pointCount;
    }
    return points;
}

void BM_RedrawFullStore(benchmark::State& state)
{
    ensure_window();
    long points = fill_store();
    for (auto _ : state) {
        draw_sketch();
        glFinish();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["trajectories"] = trajectoryCount;
}
BENCHMARK(BM_RedrawFullStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same clear and the same points as one bare strip each, no
// markers and no colour changes.
void draw_bare_strips()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (int t = 0; t < trajectoryCount; t++) {
        const Trajectory& trajectory = trajectoryStore[t];
        glBegin(GL_LINE_STRIP);
        for (int n = 0; n < trajectory.pointCount; n++) {
            glVertex2f(trajectory.points[n].x, trajectory.points[n].y);
        }
        glEnd();
    }
}

void BM_BareLineStrips(benchmark::State& state)
{
    ensure_window();
    long points = fill_store();
    for (auto _ : state) {
        draw_bare_strips();
        glFinish();
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_BareLineStrips)->Unit(benchmark::kMillisecond)->UseRealTime();

double timed_ms(void (*draw)())
{
    auto start = std::chrono::steady_clock::now();
    draw();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The redraw and the baseline in alternation, so that a changing load on the
// machine hits both alike. The reported time is the redraw's; ratio is the
// redraw's total time over the baseline's.
void BM_RedrawOverBareStrips(benchmark::State& state)
{
    ensure_window();
    fill_store();
    double redrawMs = 0.0;
    double bareMs = 0.0;
    bool redrawFirst = true;
    for (auto _ : state) {
        double redraw = 0.0;
        if (redrawFirst) {
            redraw = timed_ms(draw_sketch);
            bareMs += timed_ms(draw_bare_strips);
        } else {
            bareMs += timed_ms(draw_bare_strips);
            redraw = timed_ms(draw_sketch);
        }
        redrawMs += redraw;
        redrawFirst = !redrawFirst;
        state.SetIterationTime(redraw / 1000.0);
    }
    state.counters["bareMs"] = bareMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = redrawMs / bareMs;
}
BENCHMARK(BM_RedrawOverBareStrips)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// One trace_trajectory of the field numbered by the argument, into a store
// that never fills.
void BM_TraceTrajectory(benchmark::State& state)
{
    set_field_parameters();
    reset_random();
    select_flow_field(static_cast<FlowFieldId>(state.range(0)));
    long points = 0;
    for (auto _ : state) {
        if (trajectoryCount == maxTrajectories) {
            trajectoryCount = 0;
        }
        trace_trajectory();
        points += trajectoryStore[trajectoryCount - 1].pointCount;
    }
    state.counters["pointsPerTrace"] =
        benchmark::Counter(static_cast<double>(points) / static_cast<double>(state.iterations()));
    state.SetLabel(flowFieldLabels[state.range(0)]);
}
BENCHMARK(BM_TraceTrajectory)->DenseRange(0, flowFieldCount - 1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
