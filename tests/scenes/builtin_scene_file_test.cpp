// Every built-in scene written as a scene file and read back gives, bit for
// bit, the built-in scene's value, gradient and colour (handed the fill
// colour) at every point tried: a seeded random cloud in and around the
// cage, a grid through it, the points where the scenes' rows tie, and points
// on each scene's surface. The printed text reads back to a definition
// that prints the same text.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "painter/brush/advance.h"
#include "painter/scenes/builtin_scene_file.h"
#include "painter/scenes/scene_field.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scenes.h"
#include "tests/support/case_name.h"

namespace {

const float cageHalf = 1.5f;   // points are drawn in [-1.5, 1.5]^3 ...
const float aroundHalf = 3.0f; // ... and some in [-3, 3]^3
const int randomPoints = 60000;
const int gridSteps = 41;
const int surfaceRays = 4000;

struct BuiltinCase {
    const char* name;
    int sceneId;
};

const BuiltinCase builtinCases[] = {
    {"Sphere", sphereSceneId},       {"Cowboy", cowboySceneId},
    {"House", houseSceneId},         {"Torus", torusSceneId},
    {"TwoToroids", twoToroidsSceneId}, {"FourSpheres", fourSpheresSceneId},
    {"Cylinders", cylindersSceneId}, {"Blinn", blinnSceneId},
    {"Chicken", chickenSceneId},     {"Face", faceSceneId},
};

// Points where rows of the built-in scenes tie or meet: centres, the origin,
// the planes of symmetry.
const Vec3 tiePoints[] = {
    {0.0f, 0.0f, 0.0f},    {0.0f, 0.0f, 0.2f},    {0.3f, 0.0f, 0.0f},  {-0.3f, 0.0f, 0.0f},
    {0.0f, 0.0f, 0.6f},    {0.9f, 0.0f, 0.0f},    {-0.9f, 0.0f, 0.1f}, {0.0f, -0.65f, 0.0f},
    {0.0f, 0.91f, 0.0f},   {0.0f, -0.91f, 0.0f},  {0.0f, 1.0f, 0.0f},  {-0.3f, 0.18f, 0.0f},
    {0.55f, 0.55f, 0.0f},  {-0.45f, -0.59f, 0.0f}, {0.0f, 0.1f, 0.0f},  {0.35f, -0.2f, 0.35f},
};

std::vector<Vec3> sample_points(SceneFunction scene)
{
    std::vector<Vec3> points(std::begin(tiePoints), std::end(tiePoints));
    std::mt19937 rng(17);
    std::uniform_real_distribution<float> cage(-cageHalf, cageHalf);
    std::uniform_real_distribution<float> around(-aroundHalf, aroundHalf);
    for (int i = 0; i < randomPoints; i++) {
        if (i % 4 == 0) {
            points.push_back(Vec3{around(rng), around(rng), around(rng)});
        } else {
            points.push_back(Vec3{cage(rng), cage(rng), cage(rng)});
        }
    }
    for (int i = 0; i < gridSteps; i++) {
        for (int j = 0; j < gridSteps; j++) {
            for (int k = 0; k < gridSteps; k++) {
                const float step = 2.0f * cageHalf / (gridSteps - 1);
                points.push_back(Vec3{-cageHalf + step * i, -cageHalf + step * j,
                                      -cageHalf + step * k});
            }
        }
    }
    // Points on the surface: along random rays from the origin, where the
    // value changes sign, bisected down to neighbouring floats.
    for (int r = 0; r < surfaceRays; r++) {
        const Vec3 a = {cage(rng), cage(rng), cage(rng)};
        const Vec3 b = {cage(rng), cage(rng), cage(rng)};
        Vec3 g;
        Rgba c = fillColour;
        float lo = 0.0f;
        float hi = 1.0f;
        const auto at = [&](float t) {
            return Vec3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
        };
        const bool insideLo = scene(at(lo), g, c) < 0.0f;
        if (insideLo == (scene(at(hi), g, c) < 0.0f)) {
            continue;
        }
        for (int s = 0; s < 40; s++) {
            const float mid = 0.5f * (lo + hi);
            if ((scene(at(mid), g, c) < 0.0f) == insideLo) {
                lo = mid;
            } else {
                hi = mid;
            }
        }
        points.push_back(at(lo));
        points.push_back(at(hi));
    }
    return points;
}

class BuiltinSceneFile : public ::testing::TestWithParam<BuiltinCase> {};

TEST_P(BuiltinSceneFile, ReadsBackToTheSceneBitForBit)
{
    static char text[maxSceneFileBytes];
    static char again[maxSceneFileBytes];
    static SceneDefinition scene;
    static SceneDefinition reread;
    const BuiltinCase& c = GetParam();
    const long length = builtin_scene_text(c.sceneId, text, sizeof text);
    ASSERT_GT(length, 0);
    char message[maxSceneMessage];
    ASSERT_TRUE(parse_scene_file(text, static_cast<size_t>(length), "builtin.scene", scene,
                                 message, sizeof message))
        << message << "\n" << text;
    const SceneFunction builtin = scene_function(c.sceneId);
    int mismatches = 0;
    const std::vector<Vec3> points = sample_points(builtin);
    for (const Vec3& p : points) {
        Vec3 expectedGradient;
        Rgba expectedColour = fillColour;
        const float expected = builtin(p, expectedGradient, expectedColour);
        Vec3 gradient;
        Rgba colour = {0.1f, 0.2f, 0.3f, 0.4f};  // not read: every component is written
        const float value = scene_definition_field(scene, 3, p, gradient, colour);
        if (memcmp(&value, &expected, sizeof value) != 0 ||
            memcmp(&gradient, &expectedGradient, sizeof gradient) != 0 ||
            memcmp(&colour, &expectedColour, sizeof colour) != 0) {
            if (++mismatches <= 5) {
                ADD_FAILURE() << "at (" << p.x << ", " << p.y << ", " << p.z << "): value "
                              << value << " for " << expected << ", gradient (" << gradient.x
                              << ", " << gradient.y << ", " << gradient.z << ") for ("
                              << expectedGradient.x << ", " << expectedGradient.y << ", "
                              << expectedGradient.z << "), colour (" << colour.r << ", "
                              << colour.g << ", " << colour.b << ", " << colour.a << ") for ("
                              << expectedColour.r << ", " << expectedColour.g << ", "
                              << expectedColour.b << ", " << expectedColour.a << ")";
            }
        }
    }
    EXPECT_EQ(mismatches, 0) << "of " << points.size() << " points";

    // The definition made in code gives the same text as the one read back.
    const long printed = format_scene_definition(scene, again, sizeof again);
    ASSERT_GT(printed, 0);
    const char* rows = strchr(strchr(text, '\n') + 1, '\n') + 1;  // past header and comment
    EXPECT_STREQ(strchr(again, '\n') + 1, rows);
    ASSERT_TRUE(parse_scene_file(again, static_cast<size_t>(printed), "again.scene", reread,
                                 message, sizeof message))
        << message;
    EXPECT_EQ(reread.rowCount, scene.rowCount);
}

INSTANTIATE_TEST_SUITE_P(EveryScene, BuiltinSceneFile, ::testing::ValuesIn(builtinCases),
                         case_name<BuiltinCase>);

TEST(BuiltinSceneFile, FillColourIsTheDefaultRowColour)
{
    EXPECT_EQ(memcmp(&fillColour, &defaultRowColour, sizeof fillColour), 0);
}

TEST(BuiltinSceneFile, NumbersOutsideTheCatalogueHaveNoText)
{
    char text[256];
    static SceneDefinition scene;
    for (int id : {0, 9, 11, 13, -1}) {
        EXPECT_EQ(builtin_scene_text(id, text, sizeof text), -1) << id;
        EXPECT_FALSE(builtin_scene_definition(id, scene)) << id;
    }
    EXPECT_EQ(builtin_scene_text(faceSceneId, text, 64), -1);  // too small a buffer
}

TEST(BuiltinSceneFile, TextsNameTheirScene)
{
    char text[maxSceneFileBytes];
    ASSERT_GT(builtin_scene_text(twoToroidsSceneId, text, sizeof text), 0);
    EXPECT_EQ(std::string(text),
              "painter-scene 1\n"
              "# The built-in scene 5, \"Two Toroids\"\n"
              "group offset 0.008\n"
              "  ring centre 0.3 0 0 axis z radius-squared 0.36\n"
              "  union ring centre -0.3 0 0 axis y radius-squared 0.36\n"
              "end\n");
}

}  // namespace
