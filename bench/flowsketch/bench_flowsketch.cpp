// flowsketch's costs in a real GL context: one redraw of a full store (from
// vertex arrays) against bare emission of the same markers, polylines and
// colour calls, against the same redraw one vertex call at a time, and
// against bare line strips alone; and one trace per field, and of the
// Circle's curve as a --curve formula (five formula evaluations a step,
// against BM_TraceTrajectory/0's arithmetic). Needs a
// display: run through tests/with_xvfb.sh. glFinish ends every timed redraw,
// so the time includes the rasterising.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"

namespace {

// The sketch every redraw draws, and the program's window showing it.
Sketch* sketch = nullptr;
SketchWindow window;

// Opens the program's window once, with its GL state and view.
void ensure_window()
{
    if (sketch != nullptr) {
        return;
    }
    sketch = new_sketch();
    if (sketch == nullptr) {
        abort();
    }
    window.sketch = sketch;
    int argc = 1;
    char name[] = "bench_flowsketch";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    open_window(window);
    init_gl_state();
    for (int i = 0; i < 20; i++) {
        glutMainLoopEvent();  // maps the window and runs the reshape callback
    }
}

// 500 trajectories of Four Circles, whose trajectories all run to 2000 points.
long fill_store()
{
    reset_sketch(*sketch, startRandom);
    select_flow_field(*sketch, fourCirclesField);
    while (sketch->trajectoryCount < maxTrajectories) {
        trace_trajectory(*sketch);
    }
    long points = 0;
    for (int t = 0; t < sketch->trajectoryCount; t++) {
        points += sketch->trajectories[t].pointCount;
    }
    return points;
}

void BM_RedrawFullStore(benchmark::State& state)
{
    ensure_window();
    long points = fill_store();
    for (auto _ : state) {
        draw_sketch(*sketch);
        glFinish();
    }
    state.counters["points"] = static_cast<double>(points);
    state.counters["trajectories"] = sketch->trajectoryCount;
}
BENCHMARK(BM_RedrawFullStore)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baseline: the same clear and the same points as one bare strip each, no
// markers and no colour changes.
void draw_bare_strips()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    for (int t = 0; t < sketch->trajectoryCount; t++) {
        const Trajectory& trajectory = sketch->trajectories[t];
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
    for (int t = 0; t < sketch->trajectoryCount; t++) {
        const FlowPoint& start = sketch->trajectories[t].points[0];
        marker_vertices(start.x, start.y, markerRadius, bareMarkers[t]);
    }
}

void draw_bare_arrays()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    for (int t = 0; t < sketch->trajectoryCount; t++) {
        const Trajectory& trajectory = sketch->trajectories[t];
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
    draw_trajectory_store_immediate(*sketch);
    glPopMatrix();
}

// The program's redraw of the bench's sketch.
void draw_program_redraw()
{
    draw_sketch(*sketch);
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
            redraw = timed_ms(draw_program_redraw);
            baselineMs += timed_ms(baseline);
        } else {
            baselineMs += timed_ms(baseline);
            redraw = timed_ms(draw_program_redraw);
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

// One trace_trajectory of the sketch's field an iteration, into a store
// that never fills, with the points a trace draws as a counter; frees the
// sketch.
void trace_iterations(benchmark::State& state, Sketch* traced)
{
    long points = 0;
    for (auto _ : state) {
        if (traced->trajectoryCount == maxTrajectories) {
            traced->trajectoryCount = 0;
        }
        trace_trajectory(*traced);
        points += traced->trajectories[traced->trajectoryCount - 1].pointCount;
    }
    free_sketch(traced);
    state.counters["pointsPerTrace"] =
        benchmark::Counter(static_cast<double>(points) / static_cast<double>(state.iterations()));
}

// One trace_trajectory of the field numbered by the argument, into a store
// that never fills.
void BM_TraceTrajectory(benchmark::State& state)
{
    Sketch* traced = new_sketch();
    if (traced == nullptr) {
        state.SkipWithError("no memory for a sketch");
        return;
    }
    select_flow_field(*traced, static_cast<FlowFieldId>(state.range(0)));
    trace_iterations(state, traced);
    state.SetLabel(flowFieldLabels[state.range(0)]);
}
BENCHMARK(BM_TraceTrajectory)->DenseRange(0, flowFieldCount - 1)->Unit(benchmark::kMicrosecond);

// One trace_trajectory of the Curve field of the Circle's own curve, radius
// 0.21, into a store that never fills.
void BM_TraceCurveTrajectory(benchmark::State& state)
{
    Sketch* traced = new_sketch();
    if (traced == nullptr) {
        state.SkipWithError("no memory for a sketch");
        return;
    }
    const char* circle = "x^2+y^2-0.0441";
    char message[maxCurveMessage];
    if (!compile_curve(circle, strlen(circle), traced->curve, message, sizeof message)) {
        state.SkipWithError(message);
        free_sketch(traced);
        return;
    }
    select_flow_field(*traced, curveField);
    trace_iterations(state, traced);
    state.SetLabel(circle);
}
BENCHMARK(BM_TraceCurveTrajectory)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
