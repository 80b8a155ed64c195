// flowsketch's costs in a real GL context: one redraw of a full store (from
// vertex arrays) against bare emission of the same markers, polylines and
// colour calls, against the same redraw one vertex call at a time, and
// against bare line strips alone; and one trace per field. Needs a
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

// Baseline of the redraw: the same clear, and per trajectory the same two
// colour calls and the same two glDrawArrays of its marker and polyline, with
// the markers' vertices worked out once beforehand.
float bareMarkers[maxTrajectories][markerVertexCount][2];

void prepare_bare_markers()
{
    for (int t = 0; t < trajectoryCount; t++) {
        const FlowPoint& start = trajectoryStore[t].points[0];
        marker_vertices(start.x, start.y, markerRadius, bareMarkers[t]);
    }
}

void draw_bare_arrays()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (int t = 0; t < trajectoryCount; t++) {
        const Trajectory& trajectory = trajectoryStore[t];
        glColor3f(markerColour.r, markerColour.g, markerColour.b);
        glVertexPointer(2, GL_FLOAT, 0, bareMarkers[t]);
        glDrawArrays(GL_LINE_LOOP, 0, markerVertexCount);
        glColor3f(trajectoryColour.r, trajectoryColour.g, trajectoryColour.b);
        glVertexPointer(2, GL_FLOAT, sizeof(FlowPoint), &trajectory.points[0].x);
        glDrawArrays(GL_LINE_STRIP, 0, trajectory.pointCount);
    }
    glDisableClientState(GL_VERTEX_ARRAY);
}

// The redraw as today's program made it, one vertex call at a time.
void draw_sketch_immediate()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glPushMatrix();
    draw_trajectory_store_immediate();
    glPopMatrix();
}

// The redraw and a baseline in alternation, so that a changing load on the
// machine hits both alike. The reported time is the redraw's; ratio is the
// redraw's total time over the baseline's.
void time_against(benchmark::State& state, void (*baseline)())
{
    ensure_window();
    fill_store();
    prepare_bare_markers();
    double redrawMs = 0.0;
    double baselineMs = 0.0;
    bool redrawFirst = true;
    for (auto _ : state) {
        double redraw = 0.0;
        if (redrawFirst) {
            redraw = timed_ms(draw_sketch);
            baselineMs += timed_ms(baseline);
        } else {
            baselineMs += timed_ms(baseline);
            redraw = timed_ms(draw_sketch);
        }
        redrawMs += redraw;
        redrawFirst = !redrawFirst;
        state.SetIterationTime(redraw / 1000.0);
    }
    state.counters["baselineMs"] = baselineMs / static_cast<double>(state.iterations());
    state.counters["ratio"] = redrawMs / baselineMs;
}

// Against bare emission of what the program draws: markers and colours
// included, through the same kind of call.
void BM_RedrawOverBareArrays(benchmark::State& state)
{
    time_against(state, draw_bare_arrays);
}
BENCHMARK(BM_RedrawOverBareArrays)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// Against the same redraw one vertex call at a time.
void BM_RedrawOverImmediate(benchmark::State& state)
{
    time_against(state, draw_sketch_immediate);
}
BENCHMARK(BM_RedrawOverImmediate)->Unit(benchmark::kMillisecond)->UseManualTime()->MinTime(3.0);

// Against bare line strips with no markers and no colour calls, as before.
void BM_RedrawOverBareStrips(benchmark::State& state)
{
    time_against(state, draw_bare_strips);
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
