// Painter benchmarks: the update pass alone, and whole frames with drawing in
// a real GLUT window next to a bare immediate-mode emission of the same
// triangles with precomputed vertices and colours. Run through
// tests/with_xvfb.sh.
//
// Arguments: UpdatePass/scene/brushes, FrameStep and BareEmission
// /style/scene/brushes/culled (style 1 ribbon, 0 paint; culled 1 fills no
// pixel). Each frame starts from a cleared window, outside the timing, and
// ends with glFinish.
#include <benchmark/benchmark.h>

#include <GL/freeglut.h>

#include <cmath>
#include <cstring>

#include "common/random.h"
#include "painter/app/shell.h"
#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/render/stroke.h"
#include "painter/render/view.h"

namespace {

const int warmFrames = 40;  // brushes have reached the surface by then
const int trianglesPerTube = 2 * paintFacets;
const int maxTriangles = maxBrushes * trianglesPerTube;

struct BareVertex {
    Rgba colour;
    Vec3 position;
};

BareVertex bareVertices[maxTriangles][3];
int bareTriangleCount = 0;

void start_painting(int style, int scene, int count)
{
    reset_random();
    memset(brushes, 0, sizeof brushes);
    paintParams = defaultPaintParams;
    paintParams.style = style;
    paintParams.sceneId = scene;
    paintParams.brushCount = count;
    viewParams = defaultViewParams;
    seed_brushes(true);
}

void next_slot()
{
    currentSlot = (currentSlot + 1) % paintParams.ringLength;
}

void warm_up_without_drawing()
{
    for (int f = 0; f < warmFrames; f++) {
        update_brushes(currentSlot, (currentSlot + 1) % paintParams.ringLength);
        next_slot();
    }
}

void clear_untimed(benchmark::State& state)
{
    state.PauseTiming();
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glFinish();
    state.ResumeTiming();
}

// With every face culled OpenGL still takes each vertex but fills no pixel:
// the time left is the program's own work plus the immediate-mode calls.
void set_culling(bool cullAll)
{
    if (cullAll) {
        glCullFace(GL_FRONT_AND_BACK);
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
}

void add_triangle(const Vec3 p[3], const Rgba c[3])
{
    for (int k = 0; k < 3; k++) {
        bareVertices[bareTriangleCount][k] = BareVertex{c[k], p[k]};
    }
    bareTriangleCount++;
}

// The triangles the next frame would draw, shaded, in drawing order.
void precompute_frame_triangles()
{
    const int nx = (currentSlot + 1) % paintParams.ringLength;
    update_brushes(currentSlot, nx);
    bareTriangleCount = 0;
    const int corners[2][3] = {{0, 2, 3}, {0, 3, 1}};
    for (int b = 0; b < paintParams.brushCount; b++) {
        const Brush& br = brushes[b];
        Vec3 p[4];
        Vec3 n[4];
        if (paintParams.style == ribbon) {
            for (int k = 0; k < 4; k++) {
                p[k] = ribbonCorners.positions[b][k];
                n[k] = ribbonCorners.normals[b][k];
            }
        }
        Vec3 d[maxFacets][2];
        Vec3 r[maxFacets][2];
        const int facets = paintParams.style == ribbon ? 1 : paint_stroke_rings(br, paintFacets, currentSlot, nx, d, r);
        for (int i = 0; i < facets; i++) {
            if (paintParams.style != ribbon) {
                const int j = (i + 1) % facets;
                const Vec3 rp[4] = {r[i][0], r[j][0], r[i][1], r[j][1]};
                const Vec3 rn[4] = {d[i][0], d[j][0], d[i][1], d[j][1]};
                for (int k = 0; k < 4; k++) {
                    p[k] = rp[k];
                    n[k] = rn[k];
                    normalize3(n[k]);
                }
            }
            for (int t = 0; t < 2; t++) {
                Vec3 tp[3];
                Rgba tc[3];
                for (int v = 0; v < 3; v++) {
                    tp[v] = p[corners[t][v]];
                    tc[v] = shade_corner(n[corners[t][v]], br.colour, paintParams.opacity);
                }
                add_triangle(tp, tc);
            }
        }
    }
    next_slot();
}

void emit_bare_triangles()
{
    for (int t = 0; t < bareTriangleCount; t++) {
        glBegin(GL_POLYGON);
        for (int v = 0; v < 3; v++) {
            glColor4fv(&bareVertices[t][v].colour.r);
            glVertex3fv(&bareVertices[t][v].position.x);
        }
        glEnd();
    }
}

void BM_UpdatePass(benchmark::State& state)
{
    start_painting(ribbon, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    warm_up_without_drawing();
    for (auto _ : state) {
        update_brushes(currentSlot, (currentSlot + 1) % paintParams.ringLength);
        next_slot();
        benchmark::ClobberMemory();
    }
    state.counters["brushes"] = static_cast<double>(paintParams.brushCount);
}

void BM_FrameStep(benchmark::State& state)
{
    start_painting(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   static_cast<int>(state.range(2)));
    set_culling(state.range(3) != 0);
    warm_up_without_drawing();
    for (auto _ : state) {
        clear_untimed(state);
        glPushMatrix();
        frame_step();
        glPopMatrix();
        glFinish();
    }
    set_culling(false);
    const int perBrush = paintParams.style == ribbon ? 2 : trianglesPerTube;
    state.counters["triangles"] = static_cast<double>(perBrush * paintParams.brushCount);
}

void BM_BareEmission(benchmark::State& state)
{
    start_painting(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)),
                   static_cast<int>(state.range(2)));
    set_culling(state.range(3) != 0);
    warm_up_without_drawing();
    precompute_frame_triangles();
    for (auto _ : state) {
        clear_untimed(state);
        glPushMatrix();
        apply_view_camera(paintFar);
        emit_bare_triangles();
        glPopMatrix();
        glPopMatrix();
        glFinish();
    }
    set_culling(false);
    state.counters["triangles"] = static_cast<double>(bareTriangleCount);
}

void update_arguments(benchmark::internal::Benchmark* b)
{
    for (int scene : {1, 12}) {
        for (int count : {100, 4000}) {
            b->Args({scene, count});
        }
    }
}

// The culled runs only at full capacity in paint style.
void frame_arguments(benchmark::internal::Benchmark* b)
{
    for (int style : {ribbon, paint}) {
        for (int scene : {1, 12}) {
            for (int count : {100, 4000}) {
                b->Args({style, scene, count, 0});
            }
        }
    }
    for (int scene : {1, 12}) {
        b->Args({paint, scene, maxBrushes, 1});
    }
}

BENCHMARK(BM_UpdatePass)->Apply(update_arguments)->ArgNames({"scene", "brushes"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FrameStep)->Apply(frame_arguments)->ArgNames({"style", "scene", "brushes", "culled"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEmission)->Apply(frame_arguments)->ArgNames({"style", "scene", "brushes", "culled"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    glutInit(&argc, argv);
    open_window();
    init_gl_state();
    for (int i = 0; i < 5; i++) {
        glutMainLoopEvent();
    }
    glViewport(0, 0, viewParams.canvasWidth, viewParams.canvasHeight);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
