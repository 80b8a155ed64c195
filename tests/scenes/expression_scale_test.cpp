// Expression rows through the real update stage (painter/brush/advance.h):
// brushes seeded anywhere in the cage settle on the zero surface of F and of
// k F alike, for k from 1e-300 to 1e300, because the row's sample is scale-free;
// where a formula is NaN or infinite the brushes stay put and the rest paint
// on, with every position finite.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "tests/support/case_name.h"

namespace {

const int brushCount = 400;
const int frames = 300;
const double settled = 0.01;  // |F| / |grad F| at the end, in scene units

// The painting the frames below advance.
std::unique_ptr<Painting> painting;

// A scene of one expression row.
void parse_expression(const std::string& formula, SceneDefinition& scene)
{
    const std::string text = "painter-scene 1\nexpression \"" + formula + "\"\n";
    char message[maxSceneMessage];
    ASSERT_TRUE(parse_scene_file(text.data(), text.size(), "k.scene", scene, message,
                                 sizeof message))
        << message;
}

// Brushes seeded as the painter seeds them in a new painting.
void seed_painting()
{
    painting = std::make_unique<Painting>();
    ASSERT_TRUE(size_painting(*painting, brushCount));
    seed_brushes(*painting, true);
}

// Frames of the update stage over the seeded painting.
void paint_frames(const SceneDefinition& scene, int count)
{
    const SceneSampler sampler = {nullptr, &scene, 0};
    static UpdateDraws draws[maxBrushes];
    const int ring = painting->params.ringLength;
    for (int f = 0; f < count; f++) {
        draw_update_numbers(painting->random, draws, brushCount);
        update_brush_range(*painting, 0, brushCount, f % ring, (f + 1) % ring, sampler, draws);
    }
}

Vec3 final_position(int brush)
{
    return painting->brushes[brush].position[frames % painting->params.ringLength];
}

// |F| / |grad F| of the unit sphere of radius 0.6 at p: the distance to it.
double sphere_distance(const Vec3& p)
{
    return std::fabs(std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z) - 0.6);
}

struct ScaleCase {
    const char* name;
    const char* factor;
};

const ScaleCase scaleCases[] = {
    {"Tiny", "1e-300"},
    {"Hundredth", "0.01"},
    {"One", "1"},
    {"Hundred", "100"},
    {"Huge", "1e300"},
};

class ExpressionScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(ExpressionScale, BrushesSettleOnTheSurfaceOfKF)
{
    static SceneDefinition scene;
    parse_expression(std::string(GetParam().factor) + "*(x^2+y^2+z^2-0.36)", scene);
    seed_painting();
    paint_frames(scene, frames);
    double worst = 0.0;
    for (int i = 0; i < brushCount; i++) {
        worst = std::fmax(worst, sphere_distance(final_position(i)));
    }
    EXPECT_LT(worst, settled);
}

INSTANTIATE_TEST_SUITE_P(Factors, ExpressionScale, ::testing::ValuesIn(scaleCases),
                         case_name<ScaleCase>);

// The gyroid, not a distance at all, and its hundredfold: the brushes end
// near its zero surface either way.
TEST(ExpressionScale, BrushesSettleOnAGyroid)
{
    static SceneDefinition scene;
    for (const char* factor : {"0.01", "100"}) {
        const std::string gyroid = "sin(5*x)*cos(5*y)+sin(5*y)*cos(5*z)+sin(5*z)*cos(5*x)";
        parse_expression(std::string(factor) + "*(" + gyroid + ")", scene);
        seed_painting();
        paint_frames(scene, frames);
        int settledCount = 0;
        for (int i = 0; i < brushCount; i++) {
            Vec3 g;
            Rgba c;
            const float distance = scene_definition_field(scene, 0, final_position(i), g, c);
            settledCount += std::fabs(distance) < settled ? 1 : 0;
        }
        EXPECT_GE(settledCount, brushCount * 95 / 100) << factor;
    }
}

// 0 * sqrt(x + 0.8) is NaN for x < -0.8, beside a sphere: brushes where the
// formula is not finite do not move, all the others settle on the sphere,
// and no position ever stops being finite.
TEST(ExpressionScale, NotFiniteFormulasPaintWhatTheyCan)
{
    static SceneDefinition scene;
    parse_expression("0*sqrt(x+0.8) + x^2+y^2+z^2-0.36", scene);
    seed_painting();
    static Vec3 start[brushCount];
    for (int i = 0; i < brushCount; i++) {
        start[i] = painting->brushes[i].position[0];
    }
    paint_frames(scene, frames);
    const float edge = -0.8f;
    const float margin = 0.001f;  // within a difference step of the edge either may happen
    int stayed = 0;
    for (int i = 0; i < brushCount; i++) {
        const Vec3 p = final_position(i);
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << i;
        if (start[i].x < edge - margin) {
            EXPECT_TRUE(p.x == start[i].x && p.y == start[i].y && p.z == start[i].z) << i;
            stayed++;
        } else if (start[i].x > edge + margin) {
            EXPECT_LT(sphere_distance(p), settled) << i;
        }
    }
    EXPECT_GT(stayed, 0);
}

struct FailingCase {
    const char* name;
    const char* formula;
    Vec3 position;
};

const FailingCase failingCases[] = {
    {"NaN", "sqrt(x)", {-1.0f, 0.0f, 0.0f}},
    {"Infinite", "1/x", {0.0f, 0.5f, 0.0f}},
    {"InfiniteNeighbour", "1/(x-1/131072)", {0.0f, 0.0f, 0.0f}},  // x + h hits the pole
    {"NoGradient", "0*x+1", {0.3f, 0.2f, 0.1f}},
    {"FlatAtTheCentre", "x^2+y^2+z^2-0.36", {0.0f, 0.0f, 0.0f}},
};

class ExpressionFailing : public ::testing::TestWithParam<FailingCase> {};

// Value and gradient zero where the formula or its gradient fails.
TEST_P(ExpressionFailing, SampleIsZero)
{
    static SceneDefinition scene;
    parse_expression(GetParam().formula, scene);
    Vec3 g = {1.0f, 1.0f, 1.0f};
    Rgba c;
    const float value = scene_definition_field(scene, 0, GetParam().position, g, c);
    EXPECT_EQ(value, 0.0f);
    EXPECT_TRUE(g.x == 0.0f && g.y == 0.0f && g.z == 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Formulas, ExpressionFailing, ::testing::ValuesIn(failingCases),
                         case_name<FailingCase>);

}  // namespace
