// Painter benchmarks in a real GLUT window (run through tests/with_xvfb.sh).
//
// Frame/style/scene/brushes: one painting frame (the three stages, strokes
// drawn from vertex arrays) timed in the same iterations as two bare
// emissions of exactly the triangles that frame drew, from its own batch:
// one draw call of them, and the same triangles one vertex call at a time
// as GL_POLYGONs. Counters: frame_over_arrays, frame_over_immediate (total
// time over total time) and the same as the median of the ratios within each
// iteration (..._med), which shrugs off other processes' bursts.
//
// ImmediateFrame/style/scene/brushes: the reference frame (sequential update
// pass, immediate-mode strokes) against the same bare immediate-mode
// emission: immediate_over_bare, and its time over the staged frame.
//
// UpdateStage, ShadeStage /scene/brushes: each stage alone with one thread
// and with the default thread count, in the same iterations; counters:
// threads, seq_us, par_us, speedup. UpdatePass: today's sequential pass.
//
// Every timed frame and emission starts from a cleared window (outside the
// timing) and ends with glFinish. Style 1 is ribbon, 0 paint. The painter's
// diagnostic lines go to /dev/null, the results to standard output.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <iostream>
#include <vector>

#include "bench/bare_emission.h"
#include "bench/report_stream.h"
#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/shading/view.h"
#include "painter/scenes/scenes.h"
#include "painter/session/session.h"
#include "tests/support/glut_window.h"

namespace {

const int warmFrames = 40;  // brushes have reached the surface by then
const int fullBrushes = 4000;  // the brushes of the frames measured
const int width = 800;
const int height = 800;

typedef std::chrono::steady_clock Clock;

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The painting a benchmark measures, made afresh by start_painting.
struct BenchPainting {
    Painting painting;
    FrameState frame;
    ViewParams view = defaultViewParams;
};

BenchPainting* bench = nullptr;

void start_painting(int style, int scene, int count)
{
    delete bench;
    bench = new BenchPainting();
    PaintParams& params = bench->painting.params;
    params.style = style;
    params.sceneId = scene;
    if (!size_painting(bench->painting, count)) {
        fprintf(stderr, "bench_painter: not enough memory for %d brushes\n", count);
        exit(1);
    }
    seed_brushes(bench->painting, true);
}

int next_slot(int slot)
{
    return (slot + 1) % bench->painting.params.ringLength;
}

void warm_up_without_drawing()
{
    Painting& painting = bench->painting;
    for (int f = 0; f < warmFrames; f++) {
        update_brushes(painting, painting.currentSlot, next_slot(painting.currentSlot));
        painting.currentSlot = next_slot(painting.currentSlot);
    }
}

void clear_window()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
}

double timed_frame()
{
    clear_window();
    const Clock::time_point t0 = Clock::now();
    glPushMatrix();
    frame_step(bench->painting, bench->frame, bench->view);
    glPopMatrix();
    glFinish();
    return seconds_since(t0);
}

int frame_style()
{
    return bench->painting.params.style;
}

int frame_brushes()
{
    return bench->painting.params.brushCount;
}

int frame_triangles()
{
    return frame_brushes() * stroke_triangles(frame_style());
}

// The latest frame's triangles from frameBatch in one draw call, as the frame draws them.
double timed_bare_arrays()
{
    clear_window();
    const Clock::time_point t0 = Clock::now();
    glPushMatrix();
    emit_bare_arrays(bench->frame.batch, bench->view, frame_style(), frame_brushes());
    glPopMatrix();
    glFinish();
    return seconds_since(t0);
}

// The same triangles as GL_POLYGONs, one vertex call at a time.
double timed_bare_immediate()
{
    clear_window();
    const Clock::time_point t0 = Clock::now();
    glPushMatrix();
    emit_bare_immediate(bench->frame.batch, bench->view, frame_style(), frame_brushes());
    glPopMatrix();
    glFinish();
    return seconds_since(t0);
}

// Threads argument 0: the default count.
int defaultThreads = 1;

void start_frames(benchmark::State& state)
{
    start_painting(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   static_cast<int>(state.range(2)));
    set_frame_threads(state.range(3) > 0 ? static_cast<int>(state.range(3)) : defaultThreads);
    warm_up_without_drawing();
}

double median(std::vector<double>& values)
{
    if (values.empty()) {
        return 0.0;
    }
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

void BM_Frame(benchmark::State& state)
{
    start_frames(state);
    double frame = 0.0;
    double arrays = 0.0;
    double immediate = 0.0;
    std::vector<double> overArrays;
    std::vector<double> overImmediate;
    for (auto _ : state) {
        const double t = timed_frame();
        state.SetIterationTime(t);
        const double a = timed_bare_arrays();
        const double i = timed_bare_immediate();
        frame += t;
        arrays += a;
        immediate += i;
        overArrays.push_back(t / a);
        overImmediate.push_back(t / i);
    }
    state.counters["threads"] = frame_threads();
    state.counters["triangles"] = frame_triangles();
    state.counters["frame_over_arrays"] = frame / arrays;
    state.counters["frame_over_immediate"] = frame / immediate;
    state.counters["frame_over_arrays_med"] = median(overArrays);
    state.counters["bare_arrays_ms"] = 1e3 * arrays / static_cast<double>(state.iterations());
    state.counters["frame_over_immediate_med"] = median(overImmediate);
}

void BM_ImmediateFrame(benchmark::State& state)
{
    start_frames(state);
    double reference = 0.0;
    double staged = 0.0;
    double immediate = 0.0;
    std::vector<double> overBare;
    std::vector<double> overStaged;
    Painting& painting = bench->painting;
    const int ringLength = painting.params.ringLength;
    for (auto _ : state) {
        bench->frame.emission = immediateEmission;
        const double t = timed_frame();
        state.SetIterationTime(t);
        // The batch of the reference frame's triangles for the bare run.
        run_shade_stage(painting, bench->frame, (painting.currentSlot + ringLength - 1) % ringLength,
                        painting.currentSlot);
        const double i = timed_bare_immediate();
        bench->frame.emission = arrayEmission;
        const double f = timed_frame();
        reference += t;
        immediate += i;
        staged += f;
        overBare.push_back(t / i);
        overStaged.push_back(t / f);
    }
    state.counters["triangles"] = frame_triangles();
    state.counters["immediate_over_bare"] = reference / immediate;
    state.counters["immediate_over_staged"] = reference / staged;
    state.counters["immediate_over_bare_med"] = median(overBare);
    state.counters["immediate_over_staged_med"] = median(overStaged);
}

// One stage with one thread and with the default count in turn, each run
// from slot cur to nx; advance moves the slots on after each iteration.
void time_stage(benchmark::State& state, void (*stage)(Painting&, FrameState&, int, int),
                bool advance)
{
    start_painting(ribbon, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Painting& painting = bench->painting;
    int& currentSlot = painting.currentSlot;
    painting.params.style = static_cast<int>(state.range(2));
    warm_up_without_drawing();
    if (!advance) {
        currentSlot = (currentSlot + painting.params.ringLength - 1) % painting.params.ringLength;
    }
    const int threads = state.range(3) > 0 ? static_cast<int>(state.range(3)) : defaultThreads;
    double sequential = 0.0;
    double parallel = 0.0;
    for (auto _ : state) {
        const int nx = next_slot(currentSlot);
        set_frame_threads(1);
        Clock::time_point t0 = Clock::now();
        stage(painting, bench->frame, currentSlot, nx);
        const double s = seconds_since(t0);
        set_frame_threads(threads);
        t0 = Clock::now();
        stage(painting, bench->frame, currentSlot, nx);
        const double p = seconds_since(t0);
        state.SetIterationTime(p);
        sequential += s;
        parallel += p;
        if (advance) {
            currentSlot = nx;
        }
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["threads"] = threads;
    state.counters["seq_us"] = 1e6 * sequential / n;
    state.counters["par_us"] = 1e6 * parallel / n;
    state.counters["speedup"] = sequential / parallel;
}

// The update stage runs twice per iteration from the same slot: the second
// run overwrites the first one's new slot, with the same work.
void BM_UpdateStage(benchmark::State& state)
{
    time_stage(state, run_update_stage, true);
}

// The shading stage shades the latest step again and again.
void BM_ShadeStage(benchmark::State& state)
{
    time_stage(state, run_shade_stage, false);
}

void BM_UpdatePass(benchmark::State& state)
{
    start_painting(ribbon, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    warm_up_without_drawing();
    Painting& painting = bench->painting;
    for (auto _ : state) {
        update_brushes(painting, painting.currentSlot, next_slot(painting.currentSlot));
        painting.currentSlot = next_slot(painting.currentSlot);
        benchmark::ClobberMemory();
    }
    state.counters["brushes"] = static_cast<double>(painting.params.brushCount);
}

// the face scene at 4000 brushes with the default threads, with one and
// with other counts; the sphere with the default.
void frame_arguments(benchmark::internal::Benchmark* b)
{
    for (int threads : {0, 1}) {
        for (int style : {paint, ribbon}) {
            b->Args({style, faceSceneId, fullBrushes, threads});
        }
    }
    for (int style : {paint, ribbon}) {
        b->Args({style, sphereSceneId, fullBrushes, 0});
    }
    for (int threads : {2, 4, 6}) {
        for (int style : {paint, ribbon}) {
            b->Args({style, faceSceneId, fullBrushes, threads});
        }
    }
}

// The reference frame, face and sphere.
void immediate_arguments(benchmark::internal::Benchmark* b)
{
    for (int scene : {faceSceneId, sphereSceneId}) {
        for (int style : {paint, ribbon}) {
            b->Args({style, scene, fullBrushes, 0});
        }
    }
}

void stage_arguments(benchmark::internal::Benchmark* b)
{
    for (int style : {paint, ribbon}) {
        for (int count : {100, 1000, 4000}) {
            b->Args({faceSceneId, count, style, 0});
        }
    }
}

BENCHMARK(BM_Frame)->Apply(frame_arguments)->ArgNames({"style", "scene", "brushes", "threads"})
    ->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImmediateFrame)->Apply(immediate_arguments)
    ->ArgNames({"style", "scene", "brushes", "threads"})->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateStage)->Apply(stage_arguments)
    ->ArgNames({"scene", "brushes", "style", "threads"})->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShadeStage)->Apply(stage_arguments)
    ->ArgNames({"scene", "brushes", "style", "threads"})->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UpdatePass)->Args({1, 4000})->Args({12, 4000})->ArgNames({"scene", "brushes"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    glutInit(&argc, argv);
    create_plain_window("bench_painter", width, height);
    init_gl_state(defaultViewParams);
    glViewport(0, 0, width, height);
    defaultThreads = frame_threads();
    const int reportFd = report_to_standard_output("bench_painter");
    if (reportFd < 0) {
        return 1;
    }
    DescriptorBuffer reportBuffer(reportFd);
    std::ostream report(&reportBuffer);
    benchmark::ConsoleReporter reporter(isatty(reportFd) == 1
                                            ? benchmark::ConsoleReporter::OO_ColorTabular
                                            : benchmark::ConsoleReporter::OO_Tabular);
    reporter.SetOutputStream(&report);
    reporter.SetErrorStream(&std::cerr);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
