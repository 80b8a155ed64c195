// Every scene's gradient against a central difference of its own value, at
// points away from the creases where the active component changes. The
// returned gradient is the true gradient times the active component's scale:
// 1 for planes and the quartic rings, 1/2 for quadratic primitives and for
// the blends built from them.
#include <cmath>

#include <gtest/gtest.h>

#include "painter/scenes/scenes.h"
#include "tests/support/near.h"
#include "tests/support/case_name.h"

namespace {

// Checks a scene's returned gradient without recorded numbers, by sampling its value a little to
// each side of a point along x, y and z. The slope found this way is multiplied by the row's scale
// and compared with what the scene wrote, within a tolerance that grows with the gradient's
// length. Only the value and gradient are tested; a colour is passed because the scene function
// needs one.
const double trueScale = 1.0;
const double halfScale = 0.5;

struct GradientCase {
    const char* name;
    SceneFunction scene;
    Vec3 position;
    // What the returned gradient is of the true one. The sphere at x = 0.3 has a true slope of 0.6
    // and returns 0.3, so its scale is 0.5.
    double scale;
};

// The scale belongs to the component active at the point, not to the scene: the cowboy's mouth
// planes use 1 and its hat ball 1/2. Moving a point may therefore need another scale.
const GradientCase gradientCases[] = {
    {"Sphere", sphere_scene, {0.3f, 0.2f, 0.1f}, halfScale},
    {"SphereOutside", sphere_scene, {0.5f, -0.4f, 0.3f}, halfScale},
    {"Torus", torus_scene, {0.7f, 0.1f, 0.05f}, trueScale},
    {"TorusOffAxis", torus_scene, {0.2f, -0.5f, 0.3f}, trueScale},
    {"TwoToroidsRingOne", two_toroids_scene, {0.85f, 0.1f, 0.05f}, trueScale},
    {"TwoToroidsRingTwo", two_toroids_scene, {-0.8f, 0.05f, 0.2f}, trueScale},
    {"FourSpheresFirst", four_spheres_scene, {0.5f, 0.1f, 0.1f}, halfScale},
    {"FourSpheresThird", four_spheres_scene, {0.1f, -0.6f, 0.05f}, halfScale},
    {"CowboyMouthPlane", cowboy_scene, {-0.42f, -0.66f, 0.05f}, trueScale},
    {"CowboyMouthOtherPlane", cowboy_scene, {-0.45f, -0.88f, 0.05f}, trueScale},
    {"CowboyHatBall", cowboy_scene, {0.05f, 1.9f, 0.05f}, halfScale},
    {"CowboyChin", cowboy_scene, {-0.45f, -0.8f, 0.0f}, halfScale},
    {"CowboyBite", cowboy_scene, {0.0f, 0.5f, 0.0f}, halfScale},
    {"CowboyBrim", cowboy_scene, {0.4f, -0.05f, 0.3f}, halfScale},
    {"HouseWall", house_scene, {0.0f, 0.0f, 0.0f}, trueScale},
    {"HouseWallSide", house_scene, {0.3f, -0.3f, 0.1f}, trueScale},
    {"HouseRoofSide", house_scene, {0.1f, 0.6f, 0.05f}, trueScale},
    {"HouseSky", house_scene, {0.0f, 0.0f, -5.0f}, halfScale},
    {"HouseBush", house_scene, {-0.9f, -0.1f, 0.1f}, halfScale},
    {"HouseTreeCrown", house_scene, {0.9f, 0.3f, 0.05f}, halfScale},
    {"CylindersRod", cylinders_scene, {0.02f, 0.03f, 0.85f}, halfScale},
    {"CylindersThick", cylinders_scene, {0.1f, 0.9f, 0.05f}, halfScale},
    {"BlinnNeck", blinn_scene, {0.0f, 0.0f, 0.0f}, halfScale},
    {"BlinnOffAxis", blinn_scene, {0.2f, 0.5f, 0.1f}, halfScale},
    {"ChickenBody", chicken_scene, {0.3f, 0.4f, 0.2f}, halfScale},
    {"ChickenFoot", chicken_scene, {0.3f, -0.7f, 0.05f}, halfScale},
    {"HeadCranium", head_scene, {0.1f, 0.2f, 0.3f}, halfScale},
    {"HeadNose", head_scene, {-0.5f, -0.2f, 0.1f}, halfScale},
    {"FaceHair", face_scene, {0.5f, 0.5f, 0.0f}, halfScale},
    {"FaceTeeth", face_scene, {-0.4f, -0.6f, 0.05f}, halfScale},
    {"FaceHead", face_scene, {0.0f, 0.0f, 0.0f}, halfScale},
};

// No crease may lie within this distance of a point along an axis, or the two samples would come
// from different components. A much smaller step would let float rounding in the values swamp
// their difference.
const float step = 1e-3f;  // central-difference half step

// Drops the gradient and colour and widens the value to double, so that the later subtraction adds
// no float rounding of its own.
double scene_value(SceneFunction scene, const Vec3& p)
{
    Vec3 gradient;
    Rgba colour = {0.95f, 0.95f, 0.95f, 0.5f};
    return scene(p, gradient, colour);
}

class SceneGradientTest : public testing::TestWithParam<GradientCase> {};

TEST_P(SceneGradientTest, MatchesScaledCentralDifference)
{
    const GradientCase& c = GetParam();
    Vec3 gradient;
    Rgba colour = {0.95f, 0.95f, 0.95f, 0.5f};
    c.scene(c.position, gradient, colour);
    const double returned[3] = {gradient.x, gradient.y, gradient.z};

    double expected[3];
    double length = 0.0;
    for (int k = 0; k < 3; ++k) {
        Vec3 ahead = c.position;
        Vec3 behind = c.position;
        float* aheadK = k == 0 ? &ahead.x : (k == 1 ? &ahead.y : &ahead.z);
        float* behindK = k == 0 ? &behind.x : (k == 1 ? &behind.y : &behind.z);
        *aheadK += step;
        *behindK -= step;
        // Adding the step to a float rounds, so the two positions are seldom exactly 0.002 apart.
        // Dividing by the distance really covered keeps that error out of the slope.
        const double width = static_cast<double>(*aheadK) - *behindK;
        // For the sphere at x = 0.3 this is 0.5 * (0.301^2 - 0.299^2) / 0.002 = 0.3; the y and z
        // terms cancel.
        expected[k] = c.scale * (scene_value(c.scene, ahead) - scene_value(c.scene, behind)) / width;
        length += expected[k] * expected[k];
    }
    length = std::sqrt(length);
    // The tolerance below is a fraction of this length, so a gradient near zero would leave almost
    // no room for rounding. Such a point, or a NaN, stops the test here.
    ASSERT_GT(length, 1e-3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(expected[k], returned[k], 5e-3 * length) << "component " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneGradientTest, testing::ValuesIn(gradientCases),
                         case_name<GradientCase>);

}  // namespace
