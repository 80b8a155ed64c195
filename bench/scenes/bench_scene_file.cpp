// Scene-file fields against the built-in scene they stand for.
//
// SphereFields/positions: the sphere of radius 0.6 three ways, each over the
// same positions (seeded, around the surface, where the brushes of a
// painting are) in the same iterations: the built-in sphere_scene, the row
// "sphere centre 0 0 0 radius 0.6" and the formula row
// "expression "x^2+y^2+z^2-0.36"" (seven muParser evaluations a sample: the
// value and six for the central differences). Counters: ns per sample of
// each, and formula_over_row, formula_over_builtin, row_over_builtin (total
// time over total time) with the medians of the ratios within each
// iteration (..._med), which shrug off other processes' bursts.
//
// GyroidField/positions: a six-term gyroid formula row, ns per sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scenes.h"

namespace {

typedef std::chrono::steady_clock Clock;

const Rgba fill = {0.95f, 0.95f, 0.95f, 0.5f};

double seconds_since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::vector<Vec3> surface_positions(int count)
{
    std::mt19937 rng(4000);
    std::normal_distribution<float> normal(0.0f, 1.0f);
    std::uniform_real_distribution<float> shell(0.55f, 0.65f);
    std::vector<Vec3> points;
    for (int i = 0; i < count; i++) {
        Vec3 d = {normal(rng), normal(rng), normal(rng)};
        const float r = shell(rng) / std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
        points.push_back(Vec3{d.x * r, d.y * r, d.z * r});
    }
    return points;
}

bool parse(const char* text, SceneDefinition& scene)
{
    char message[maxSceneMessage];
    if (!parse_scene_file(text, strlen(text), "bench.scene", scene, message, sizeof message)) {
        fprintf(stderr, "bench_scene_file: %s\n", message);
        return false;
    }
    return true;
}

// One pass over the positions; the sum keeps the work from being dropped.
double builtin_pass(const std::vector<Vec3>& points)
{
    double sum = 0.0;
    for (const Vec3& p : points) {
        Vec3 g;
        Rgba c = fill;
        sum += sphere_scene(p, g, c) + g.x;
    }
    return sum;
}

double definition_pass(const SceneDefinition& scene, const std::vector<Vec3>& points)
{
    double sum = 0.0;
    for (const Vec3& p : points) {
        Vec3 g;
        Rgba c;
        sum += scene_definition_field(scene, 0, p, g, c) + g.x;
    }
    return sum;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

void BM_SphereFields(benchmark::State& state)
{
    static SceneDefinition row;
    static SceneDefinition formula;
    if (!parse("painter-scene 1\nsphere centre 0 0 0 radius 0.6\n", row) ||
        !parse("painter-scene 1\nexpression \"x^2+y^2+z^2-0.36\"\n", formula)) {
        state.SkipWithError("scene files did not parse");
        return;
    }
    const std::vector<Vec3> points = surface_positions(static_cast<int>(state.range(0)));
    double builtin = 0.0;
    double rows = 0.0;
    double formulas = 0.0;
    std::vector<double> formulaOverRow;
    std::vector<double> formulaOverBuiltin;
    std::vector<double> rowOverBuiltin;
    for (auto _ : state) {
        Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(builtin_pass(points));
        const double b = seconds_since(t0);
        t0 = Clock::now();
        benchmark::DoNotOptimize(definition_pass(row, points));
        const double r = seconds_since(t0);
        t0 = Clock::now();
        benchmark::DoNotOptimize(definition_pass(formula, points));
        const double f = seconds_since(t0);
        state.SetIterationTime(b + r + f);
        builtin += b;
        rows += r;
        formulas += f;
        formulaOverRow.push_back(f / r);
        formulaOverBuiltin.push_back(f / b);
        rowOverBuiltin.push_back(r / b);
    }
    const double samples = static_cast<double>(state.iterations()) * points.size();
    state.counters["builtin_ns"] = 1e9 * builtin / samples;
    state.counters["row_ns"] = 1e9 * rows / samples;
    state.counters["formula_ns"] = 1e9 * formulas / samples;
    state.counters["formula_over_row"] = formulas / rows;
    state.counters["formula_over_builtin"] = formulas / builtin;
    state.counters["row_over_builtin"] = rows / builtin;
    state.counters["formula_over_row_med"] = median(formulaOverRow);
    state.counters["formula_over_builtin_med"] = median(formulaOverBuiltin);
    state.counters["row_over_builtin_med"] = median(rowOverBuiltin);
}

void BM_GyroidField(benchmark::State& state)
{
    static SceneDefinition gyroid;
    if (!parse("painter-scene 1\nexpression \"sin(5*x)*cos(5*y)+sin(5*y)*cos(5*z)+"
               "sin(5*z)*cos(5*x)\"\n",
               gyroid)) {
        state.SkipWithError("scene file did not parse");
        return;
    }
    const std::vector<Vec3> points = surface_positions(static_cast<int>(state.range(0)));
    double total = 0.0;
    for (auto _ : state) {
        const Clock::time_point t0 = Clock::now();
        benchmark::DoNotOptimize(definition_pass(gyroid, points));
        total += seconds_since(t0);
    }
    state.counters["ns_per_sample"] =
        1e9 * total / (static_cast<double>(state.iterations()) * points.size());
}

BENCHMARK(BM_SphereFields)->Arg(4000)->ArgName("positions")->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GyroidField)->Arg(4000)->ArgName("positions")->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
