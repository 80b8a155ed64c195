// The blended models are symmetric under z -> -z: mirrored positions give the
// same value and colour and the mirrored gradient, up to rounding.
#include <cmath>

#include <gtest/gtest.h>

#include "painter/scenes/scenes.h"
#include "tests/support/near.h"
#include "tests/support/case_name.h"

namespace {

struct MirrorScene {
    const char* name;
    SceneFunction scene;
};

const MirrorScene mirrorScenes[] = {
    {"Chicken", chicken_scene},
    {"Head", head_scene},
    {"Face", face_scene},
};

// Points on the wings, eyes, ears, cheeks and body, and off the surface.
const Vec3 mirrorPoints[] = {
    {0.32f, 0.2f, 0.6f},   {0.3f, 0.25f, 0.55f},  {-0.32f, 0.2f, 0.25f}, {-0.3f, 0.18f, 0.22f},
    {-0.35f, 0.15f, 0.3f}, {0.12f, -0.15f, 0.63f}, {0.1f, -0.1f, 0.7f},  {-0.2f, -0.5f, 0.3f},
    {0.3f, -0.8f, 0.15f},  {0.5f, 0.5f, 0.4f},    {-0.6f, 0.0f, 0.8f},   {1.0f, 1.0f, 1.0f},
};

class MirrorTest : public testing::TestWithParam<MirrorScene> {};

TEST_P(MirrorTest, MirroredPointsGiveMirroredSamples)
{
    const SceneFunction scene = GetParam().scene;
    const float tolerance = 2e-5f;
    for (const Vec3& p : mirrorPoints) {
        const Vec3 mirrored = {p.x, p.y, -p.z};
        Vec3 gradient;
        Vec3 mirroredGradient;
        Rgba colour = {0.5f, 0.5f, 0.5f, 0.5f};
        Rgba mirroredColour = {0.5f, 0.5f, 0.5f, 0.5f};
        const float value = scene(p, gradient, colour);
        const float mirroredValue = scene(mirrored, mirroredGradient, mirroredColour);
        SCOPED_TRACE(testing::Message() << "at (" << p.x << ", " << p.y << ", " << p.z << ")");
        EXPECT_NEAR(value, mirroredValue, tolerance * (1.0f + std::fabs(value)));
        expect_vec3_near({gradient.x, gradient.y, -gradient.z}, mirroredGradient,
                         tolerance * (1.0f + std::fabs(gradient.z) + std::fabs(gradient.y)));
        expect_rgba_near(colour, mirroredColour, tolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(BlendedModels, MirrorTest, testing::ValuesIn(mirrorScenes),
                         case_name<MirrorScene>);

}  // namespace
