// The scenes give, bit for bit, what they gave when every primitive worked
// out its constants (normalised axes, axis lines, scaled planes) on every
// call: the exact samples at the points the other scene tests use, and a
// hash of the samples over a dense grid through every scene's box. The
// expected numbers were taken from the scenes before their constants were
// worked out once.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "painter/scenes/scenes.h"
#include "tests/support/case_name.h"

namespace {

// Runs the scene functions in two ways and compares every output bit with recorded numbers. The
// sample table calls a scene at one named point and checks the value, three gradient components
// and four colour channels one by one, so a failure names what moved. The grid table folds the
// same eight floats from many points into one hash per scene, which catches a change anywhere on
// the grid but does not say where. Both tables cover the same eleven scenes, and each call starts
// from a new copy of this colour, because a scene may leave it as it was.
const Rgba handed = {0.95f, 0.95f, 0.95f, 0.5f};  // the frame step's fill colour

// One point, its scene and the eight floats expected there. The rows fill it by position, so the
// order of the fields must match the order of the braces in the table.
struct GoldenSample {
    // Has to differ from row to row, since GoogleTest refuses two tests with the same name in a
    // suite; hence TorusOffAxis and TorusOffAxisAgain.
    const char* name;
    // Returns the value and writes the gradient and colour through its second and third arguments.
    SceneFunction scene;
    Vec3 position;
    // Negative inside and positive outside. For the sphere it is the squared distance from the
    // origin less 0.36: at (0.3, 0.2, 0.1) that is 0.14 - 0.36 = -0.22, and at (0.6, 0, 0) exactly
    // 0.
    float value;
    // Not always the true gradient. The sphere's is the position itself, half the derivative of
    // the squared distance, so (0.6, 0, 0) gives 0.6 and not 1.2. It can also be all zeros, as at
    // the sphere's centre.
    Vec3 gradient;
    Rgba colour;  // handed the fill colour
};

// Hexadecimal literals fix the bits with no decimal rounding: 0x1.e66666p-1f is 0.95f. The sign of
// a zero counts too, so -0x0p+0f and 0x0p+0f are different results. Tie rows fix which component
// wins when several give the same value. In FourSpheresFourWayTieKeepsFirst, at (0, 0, 0.2), the
// gradient (-0.55, 0, 0.2) is the offset from the ball centred at x = 0.55, and the value is
// 0.3025 + 0.04 - 0.09 = 0.2525. Reordering components or turning a strict comparison into a loose
// one can change such rows while the value stays the same.
const GoldenSample goldenSamples[] = {
    {"SphereOnSurface", sphere_scene, {0.6f, 0.0f, 0.0f},
     0x0p+0f, {0x1.333334p-1f, 0x0p+0f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"SphereCentre", sphere_scene, {0.0f, 0.0f, 0.0f},
     -0x1.70a3d8p-2f, {0x0p+0f, 0x0p+0f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TorusTubeCentreLine", torus_scene, {0.8f, 0.0f, 0.0f},
     -0x1.4d73p-5f, {-0x1.a36fp-5f, 0x0p+0f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TorusOffAxis", torus_scene, {0.0f, 0.5f, 0.3f},
     0x1.283d3cp-2f, {0x0p+0f, -0x1.43957cp-1f, 0x1.28240ep+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TwoToroidsRingOneCentreLine", two_toroids_scene, {0.9f, 0.0f, 0.0f},
     -0x1.0624dep-7f, {-0x1.333332p-23f, -0x0p+0f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TwoToroidsTieKeepsRingOne", two_toroids_scene, {0.0f, 0.0f, 0.0f},
     0x1.09d496p-4f, {0x1.4bc6aap-2f, -0x0p+0f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TwoToroidsRingTwo", two_toroids_scene, {-0.9f, 0.0f, 0.1f},
     -0x1.02de04p-7f, {-0x1.893698p-6f, 0x0p+0f, 0x1.062466p-8f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"FourSpheresFirstBall", four_spheres_scene, {0.1f, 0.05f, 0.0f},
     0x1.d70a4p-4f, {-0x1.cccccep-2f, 0x1.99999ap-5f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"FourSpheresFourWayTieKeepsFirst", four_spheres_scene, {0.0f, 0.0f, 0.2f},
     0x1.028f5cp-2f, {-0x1.19999ap-1f, 0x0p+0f, 0x1.99999ap-3f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"FourSpheresLastBall", four_spheres_scene, {0.1f, 0.6f, 0.0f},
     -0x1.3d70a4p-4f, {0x1.99999ap-4f, 0x1.9999ap-5f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"CowboyHeadCentreCutByBrimHole", cowboy_scene, {0.0f, -0.65f, 0.0f},
     -0x1.599998p-2f, {-0x0p+0f, 0x1.333334p-1f, -0x0p+0f},
     {0x1.333334p-2f, 0x1.333334p-2f, 0x1.99999ap-4f, 0x1p-1f}},
    {"CowboyAboveHatBall", cowboy_scene, {0.0f, 2.0f, 0.0f},
     0x1.ep-1f, {0x0p+0f, 0x1p+0f, 0x0p+0f},
     {0x1p-2f, 0x1.19999ap-1f, 0x1p-2f, 0x1p-1f}},
    {"CowboyInsideBrim", cowboy_scene, {0.0f, -0.05f, 0.6f},
     -0x1.54c986p-9f, {-0x0p+0f, -0x0p+0f, 0x0p+0f},
     {0x1.99999ap-2f, 0x1.99999ap-2f, 0x1.99999ap-3f, 0x1p-1f}},
    {"CowboyBrimHoleAxisZeroGradient", cowboy_scene, {-0.1f, -0.05f, 0.46f},
     0x1.47ae16p-9f, {-0x0p+0f, -0x0p+0f, -0x0p+0f},
     {0x1.333334p-2f, 0x1.333334p-2f, 0x1.99999ap-4f, 0x1p-1f}},
    {"CowboyBiteCutsCrownHollow", cowboy_scene, {0.0f, 0.5f, 0.0f},
     0x1.ae148p-5f, {-0x1.666666p-1f, 0x1.9999ap-4f, 0x1.99999ap-4f},
     {0x1p-2f, 0x1.19999ap-1f, 0x1p-2f, 0x1p-1f}},
    {"CowboyCrownHollowDarkened", cowboy_scene, {0.1f, 0.5f, 0.0f},
     0x1.eb852p-6f, {-0x1.99999ap-4f, -0x0p+0f, -0x0p+0f},
     {0x1.47ae16p-4f, 0x1.47ae16p-4f, 0x1.47ae16p-5f, 0x1.99999ap-4f}},
    {"CowboyMouthFace", cowboy_scene, {-0.42f, -0.66f, 0.05f},
     -0x1.147adcp-4f, {0x1.ccccccp-2f, -0x1.ccccccp-1f, 0x0p+0f},
     {0x1.8p-1f, 0x1p-2f, 0x1.333334p-3f, 0x1p-1f}},
    {"CowboyTeethShowInMouth", cowboy_scene, {-0.35f, -0.75f, 0.0f},
     -0x1.f1c72p-3f, {-0x1.fbefbep+0f, -0x1.400004p-1f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"HouseOriginUpperWall", house_scene, {0.0f, 0.0f, 0.0f},
     -0x1.1c71c6p-1f, {0x0p+0f, 0x1.1c71c8p+1f, 0x0p+0f},
     {0x1.99999ap-2f, 0x1p-1f, 0x1.99999ap-2f, 0x1p-1f}},
    {"HouseWallCentreTieKeepsPlusX", house_scene, {0.0f, -0.2f, 0.0f},
     -0x1p+0f, {0x1.6db6dcp+1f, 0x0p+0f, 0x0p+0f},
     {0x1.99999ap-2f, 0x1p-1f, 0x1.99999ap-2f, 0x1p-1f}},
    {"HouseRoofBasePlane", house_scene, {0.0f, 0.5f, 0.0f},
     -0x1.c71c74p-2f, {0x0p+0f, -0x1.1c71c8p+0f, 0x0p+0f},
     {0x1.99999ap-2f, 0x1.99999ap-3f, 0x1.99999ap-4f, 0x1p-1f}},
    {"HouseRoofSide", house_scene, {0.1f, 0.6f, 0.05f},
     -0x1.f49f48p-3f, {0x1p+1f, 0x1.1c71c8p+0f, 0x0p+0f},
     {0x1.99999ap-2f, 0x1.99999ap-3f, 0x1.99999ap-4f, 0x1p-1f}},
    {"HouseOutsideSkyIsSolid", house_scene, {0.0f, 0.0f, -5.0f},
     -0x1.5ep+5f, {-0x0p+0f, -0x0p+0f, 0x1p+3f},
     {0x1.99999ap-5f, 0x1p-2f, 0x1.ccccccp-2f, 0x1p-1f}},
    {"HouseBush", house_scene, {-0.9f, -0.1f, 0.1f},
     -0x1.a3d706p-4f, {0x0p+0f, 0x1.333334p-2f, 0x1.99999ap-4f},
     {0x1p-2f, 0x1.19999ap-1f, 0x1p-2f, 0x1p-1f}},
    {"ChickenCombHole", chicken_scene, {-0.42f, 0.6f, 0.0f},
     0x1.c23bb4p+1f, {-0x1.138626p-1f, 0x1.7388f8p-2f, -0x0p+0f},
     {0x1.b0ce24p-1f, 0x1.6ffaap-2f, 0x1.3cc76ep-3f, 0x1.ecd78cp-2f}},
    {"ChickenWattleHole", chicken_scene, {-0.3f, -0.1f, 0.0f},
     0x1.8ac70ep+1f, {-0x1.6293bep+0f, -0x1.59ce5ap-1f, -0x0p+0f},
     {0x1.7ffffep-1f, 0x1.af89f2p-2f, 0x1p-2f, 0x1.999996p-4f}},
    {"ChickenOriginInBody", chicken_scene, {0.0f, 0.0f, 0.0f},
     -0x1.1136f8p+0f, {-0x1.16fa72p-1f, -0x1.539c1cp+0f, -0x0p+0f},
     {0x1.7ffffep-1f, 0x1.161c64p-1f, 0x1p-2f, 0x1.999998p-4f}},
    {"ChickenBeakCentre", chicken_scene, {-0.75f, 0.2f, 0.0f},
     -0x1.c55694p+0f, {-0x1.cb642p-3f, -0x1.752804p-6f, -0x0p+0f},
     {0x1.e66244p-1f, 0x1.33545p-3f, 0x1.99dbd4p-5f, 0x1.ffef72p-2f}},
    {"HeadOrigin", head_scene, {0.0f, 0.0f, 0.0f},
     -0x1.39361p+1f, {0x1.a682bap-1f, 0x1.472f12p+1f, -0x0p+0f},
     {0x1.a7df7ap-1f, 0x1.93b55p-2f, 0x1.60822p-3f, 0x1.a56228p-2f}},
    {"HeadMouthSlitCarvesLips", head_scene, {-0.6f, -0.58f, 0.0f},
     0x1.1a3c2p+2f, {-0x1.eaa87p+0f, -0x1.e14aa8p+2f, -0x0p+0f},
     {0x1.b332dcp-1f, 0x1.66675cp-2f, 0x1.333522p-3f, 0x1p-1f}},
    {"HeadInsideCranium", head_scene, {0.1f, 0.2f, 0.3f},
     -0x1.44d39p-1f, {-0x1.93c8f2p-1f, 0x1.432c72p-1f, 0x1.4c358cp+1f},
     {0x1.800056p-1f, 0x1.1998eap-1f, 0x1.fffea4p-3f, 0x1.99a476p-4f}},
    {"FaceTeethFront", face_scene, {-0.45f, -0.6f, 0.0f},
     0x0p+0f, {-0x1.59f22ap+1f, 0x0p+0f, 0x0p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.19999ap-1f}},
    {"FaceInsideHair", face_scene, {0.5f, 0.5f, 0.0f},
     -0x1.1020a4p-1f, {0x1.f9add6p-1f, 0x1.6d18bcp-1f, 0x0p+0f},
     {0x1.99999ap-5f, 0x1.99999ap-5f, 0x1.99999ap-5f, 0x1.19999ap-1f}},
    {"FaceOriginIsHead", face_scene, {0.0f, 0.0f, 0.0f},
     -0x1.39361p+1f, {0x1.a682bap-1f, 0x1.472f12p+1f, -0x0p+0f},
     {0x1.a7df7ap-1f, 0x1.93b55p-2f, 0x1.60822p-3f, 0x1.a56228p-2f}},
    {"CylindersRod", cylinders_scene, {0.05f, 0.0f, 0.5f},
     -0x1.eb852p-8f, {0x1.99999ap-5f, 0x0p+0f, 0x0p+0f},
     {0x1.666666p-1f, 0x1.666666p-1f, 0x1.333334p-2f, 0x1p-1f}},
    {"CylindersThick", cylinders_scene, {0.0f, 0.5f, 0.2f},
     -0x1.99999ap-5f, {0x0p+0f, 0x0p+0f, 0x1.99999ap-3f},
     {0x0p+0f, 0x1.ccccccp-1f, 0x1p-1f, 0x1p-1f}},
    {"CylindersThickCap", cylinders_scene, {0.0f, 1.0f, 0.0f},
     0x1.8f5c3p-4f, {-0x0p+0f, 0x1p+0f, -0x0p+0f},
     {0x0p+0f, 0x1.ccccccp-1f, 0x1p-1f, 0x1p-1f}},
    {"BlinnNeck", blinn_scene, {0.0f, 0.0f, 0.0f},
     -0x1.00c1p-6f, {-0x0p+0f, -0x1.8c0d3p-4f, -0x0p+0f},
     {0x1.19999ap-1f, 0x1.19999ap-1f, 0x1.19999ap-1f, 0x1p-1f}},
    {"BlinnLargeBallCentre", blinn_scene, {0.0f, 0.91f, 0.0f},
     -0x1.49aad8p-2f, {-0x0p+0f, 0x1.1aa5e8p-4f, -0x0p+0f},
     {0x1.19999ap-1f, 0x1.19999ap-1f, 0x1.19999ap-1f, 0x1p-1f}},
    {"Sphere", sphere_scene, {0.3f, 0.2f, 0.1f},
     -0x1.c28f5cp-3f, {0x1.333334p-2f, 0x1.99999ap-3f, 0x1.99999ap-4f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"SphereOutside", sphere_scene, {0.5f, -0.4f, 0.3f},
     0x1.1eb85p-3f, {0x1p-1f, -0x1.99999ap-2f, 0x1.333334p-2f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"Torus", torus_scene, {0.7f, 0.1f, 0.05f},
     -0x1.6861p-7f, {-0x1.b81d9p-2f, -0x1.f6fd4p-5f, 0x1.cd6a14p-3f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TorusOffAxisAgain", torus_scene, {0.2f, -0.5f, 0.3f},
     0x1.0ffd9cp-2f, {-0x1.c432d8p-3f, 0x1.1a9fcp-1f, 0x1.346dc6p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TwoToroidsRingOne", two_toroids_scene, {0.85f, 0.1f, 0.05f},
     -0x1.a92a28p-9f, {-0x1.ac083ap-4f, -0x1.374bcep-6f, 0x1.99999ap-4f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"TwoToroidsRingTwoAgain", two_toroids_scene, {-0.8f, 0.05f, 0.2f},
     -0x1.3a924p-11f, {0x1.1eb858p-3f, 0x1.99999ap-4f, -0x1.cac08ep-5f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"FourSpheresFirst", four_spheres_scene, {0.5f, 0.1f, 0.1f},
     -0x1.147ae2p-4f, {-0x1.9999ap-5f, 0x1.99999ap-4f, 0x1.99999ap-4f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"FourSpheresThird", four_spheres_scene, {0.1f, -0.6f, 0.05f},
     -0x1.333334p-4f, {0x1.99999ap-4f, -0x1.9999ap-5f, 0x1.99999ap-5f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1p-1f}},
    {"CowboyMouthOtherPlane", cowboy_scene, {-0.45f, -0.88f, 0.05f},
     0x1.26e97cp-4f, {-0x1.99999ap-1f, 0x1.333334p-1f, 0x0p+0f},
     {0x1.8p-1f, 0x1p-2f, 0x1.333334p-3f, 0x1p-1f}},
    {"CowboyHatBall", cowboy_scene, {0.05f, 1.9f, 0.05f},
     0x1.8147acp-1f, {0x1.99999ap-5f, 0x1.ccccccp-1f, 0x1.99999ap-5f},
     {0x1p-2f, 0x1.19999ap-1f, 0x1p-2f, 0x1p-1f}},
    {"CowboyChin", cowboy_scene, {-0.45f, -0.8f, 0.0f},
     0x1.33532p-5f, {0x1.6d9c98p-4f, -0x1.da3dacp-3f, 0x0p+0f},
     {0x1.8p-1f, 0x1.19999ap-1f, 0x1p-2f, 0x1p-1f}},
    {"CowboyBrim", cowboy_scene, {0.4f, -0.05f, 0.3f},
     0x1.d1cf46p-9f, {0x1.f81f7cp-7f, 0x1.3b13aep-4f, -0x0p+0f},
     {0x1.99999ap-2f, 0x1.99999ap-2f, 0x1.99999ap-3f, 0x1p-1f}},
    {"HouseWallSide", house_scene, {0.3f, -0.3f, 0.1f},
     -0x1.24924p-3f, {0x1.6db6dcp+1f, 0x0p+0f, 0x0p+0f},
     {0x1.99999ap-2f, 0x1p-1f, 0x1.99999ap-2f, 0x1p-1f}},
    {"HouseTreeCrown", house_scene, {0.9f, 0.3f, 0.05f},
     -0x1.230554p-5f, {0x0p+0f, 0x1.df3b6p-5f, 0x1.99999ap-5f},
     {0x1p-2f, 0x1.19999ap-1f, 0x1p-2f, 0x1p-1f}},
    {"CylindersRodAgain", cylinders_scene, {0.02f, 0.03f, 0.85f},
     -0x1.1d14e6p-7f, {0x1.47ae14p-6f, 0x1.eb851ep-6f, 0x0p+0f},
     {0x1.666666p-1f, 0x1.666666p-1f, 0x1.333334p-2f, 0x1p-1f}},
    {"CylindersThickAgain", cylinders_scene, {0.1f, 0.9f, 0.05f},
     -0x1.3d70a4p-4f, {0x1.99999ap-4f, 0x0p+0f, 0x1.99999ap-5f},
     {0x0p+0f, 0x1.ccccccp-1f, 0x1p-1f, 0x1p-1f}},
    {"BlinnOffAxis", blinn_scene, {0.2f, 0.5f, 0.1f},
     -0x1.5813fp-3f, {0x1.de6a64p-3f, -0x1.db5976p-3f, 0x1.de6a64p-4f},
     {0x1.19999ap-1f, 0x1.19999ap-1f, 0x1.19999ap-1f, 0x1p-1f}},
    {"ChickenBody", chicken_scene, {0.3f, 0.4f, 0.2f},
     -0x1.70c48p-1f, {0x1.604eap-2f, 0x1.b8624p+0f, 0x1.b2f27p+0f},
     {0x1.7ffffep-1f, 0x1.19999ap-1f, 0x1p-2f, 0x1.999998p-4f}},
    {"ChickenFoot", chicken_scene, {0.3f, -0.7f, 0.05f},
     -0x1.88bb6p-3f, {0x1.e417cep-6f, 0x1.430a5ep+1f, 0x1.00594cp+4f},
     {0x1.ff20ep-1f, 0x1.8bd56ap-2f, 0x1.f6b75p-3f, 0x1.644ee4p-1f}},
    {"HeadNose", head_scene, {-0.5f, -0.2f, 0.1f},
     -0x1.af80e4p-1f, {-0x1.0ef35ep-1f, -0x1.2a9644p+2f, 0x1.15865ep+2f},
     {0x1.92a6cep-1f, 0x1.e897fcp-2f, 0x1.b564c6p-3f, 0x1.f739b8p-3f}},
    {"FaceTeeth", face_scene, {-0.4f, -0.6f, 0.05f},
     -0x1.841d28p-3f, {-0x1.2b324ep+1f, 0x0p+0f, 0x1.4p+0f},
     {0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.e66666p-1f, 0x1.19999ap-1f}},
};

// Compares representations and not numbers. With == the values 0.0f and -0.0f would pass as equal,
// though the tables tell them apart, and a NaN would differ even from itself.
bool same_bits(float a, float b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// Holds no state; each test gets one row of goldenSamples through GetParam().
class GoldenSampleTest : public ::testing::TestWithParam<GoldenSample> {};

// Exact bits also depend on how the build treats floating point. Fusing a multiply and an add, or
// regrouping a sum, can change the last bit without changing the formula, so a failure across many
// rows after a change of compiler flags need not come from the scene code.
TEST_P(GoldenSampleTest, SampleIsBitForBitTheSame)
{
    const GoldenSample& s = GetParam();
    // No row expects 99, so a gradient component the scene forgets to write fails its check
    // instead of passing by chance.
    Vec3 gradient = {99.0f, 99.0f, 99.0f};
    // The scene may overwrite this or leave it. The sphere, torus, two toroids and four spheres
    // rows expect the same 0.95, 0.95, 0.95, 0.5 back, while the cowboy and house rows expect
    // other colours.
    Rgba colour = handed;
    const float value = s.scene(s.position, gradient, colour);
    // These checks do not stop at the first failure, so one run shows which of the eight floats
    // moved. EXPECT_TRUE sees only true or false, which is why the actual number is streamed after
    // it.
    EXPECT_TRUE(same_bits(value, s.value)) << value;
    EXPECT_TRUE(same_bits(gradient.x, s.gradient.x)) << gradient.x;
    EXPECT_TRUE(same_bits(gradient.y, s.gradient.y)) << gradient.y;
    EXPECT_TRUE(same_bits(gradient.z, s.gradient.z)) << gradient.z;
    EXPECT_TRUE(same_bits(colour.r, s.colour.r)) << colour.r;
    EXPECT_TRUE(same_bits(colour.g, s.colour.g)) << colour.g;
    EXPECT_TRUE(same_bits(colour.b, s.colour.b)) << colour.b;
    EXPECT_TRUE(same_bits(colour.a, s.colour.a)) << colour.a;
}

// The last argument supplies the name of each test, which GoogleTest requires to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TestPoints, GoldenSampleTest, ::testing::ValuesIn(goldenSamples),
                         case_name<GoldenSample>);

// One scene and a single number standing for all its grid samples. Unlike a sample row, it cannot
// show how far a result moved, only that some bit did.
struct GoldenGrid {
    const char* name;
    SceneFunction scene;
    // Depends on the grid constants, the loop order and the order of the eight floats as well as
    // on the scene, so a change to any of these makes every hash here out of date.
    uint64_t hash;  // FNV-1a over the bytes of every sample, in grid order
};

// The sample table also reaches points this grid does not, such as y = 2 above the cowboy and z =
// -5 outside the house, so neither table replaces the other.
const GoldenGrid goldenGrids[] = {
    {"sphere_scene", sphere_scene, 0xf52516cde854734bull},
    {"cowboy_scene", cowboy_scene, 0x6e3d73d52f1f131aull},
    {"house_scene", house_scene, 0x9419dde15d468d94ull},
    {"torus_scene", torus_scene, 0x4efaf4ea8e935bb9ull},
    {"two_toroids_scene", two_toroids_scene, 0x8f19a5cc57be36d3ull},
    {"four_spheres_scene", four_spheres_scene, 0x999c6dc79d0ec6a2ull},
    {"cylinders_scene", cylinders_scene, 0x770126c83fa058c7ull},
    {"blinn_scene", blinn_scene, 0xaecdec9f4b973638ull},
    {"chicken_scene", chicken_scene, 0x3c4a3147f7db74f7ull},
    {"head_scene", head_scene, 0x0a178410300e1703ull},
    {"face_scene", face_scene, 0x6731efcdc8b1049cull},
};

// Gives 40 * 40 * 40 = 64000 points per scene. Positions divide by gridSteps - 1 so that both ends
// are included, which needs at least two steps. As the count is even, no point falls on zero:
// steps 19 and 20 land near -0.041 and +0.041.
const int gridSteps = 40;         // per axis
const float gridLow = -1.6f;      // the grid spans [-1.6, 1.6] on every axis
const float gridSpan = 3.2f;
const uint64_t fnvOffset = 1469598103934665603ull;
const uint64_t fnvPrime = 1099511628211ull;

// Mixes one float into the running hash and returns the new hash, so each call depends on all the
// calls before it.
uint64_t hash_float(uint64_t h, float v)
{
    uint32_t bits = 0;
    // Copies the bits instead of converting the number, which keeps the sign of zero and the last
    // bit of the fraction. It relies on a float being four bytes, like bits.
    memcpy(&bits, &v, sizeof bits);
    for (int i = 0; i < 4; i++) {
        // Shifting takes the lowest byte first whatever the machine's byte order. 1.0f is
        // 0x3f800000, so it goes in as 00, 00, 80, 3f.
        h ^= (bits >> (8 * i)) & 0xffu;
        // The exclusive or comes before the multiplication, and swapping them would give other
        // hashes. The product wraps modulo 2^64, which is well defined for an unsigned type.
        h *= fnvPrime;
    }
    return h;
}

class GoldenGridTest : public ::testing::TestWithParam<GoldenGrid> {};

// Walks the grid with z changing fastest and x slowest. The hash depends on order, so the loops
// cannot be swapped or split between threads that share h.
TEST_P(GoldenGridTest, GridHashIsTheSame)
{
    const GoldenGrid& g = GetParam();
    uint64_t h = fnvOffset;
    for (int i = 0; i < gridSteps; i++) {
        for (int j = 0; j < gridSteps; j++) {
            for (int k = 0; k < gridSteps; k++) {
                // The product is taken before the division, in float. Working out gridSpan /
                // (gridSteps - 1) once and multiplying by the step could round to slightly
                // different positions and so change the hash.
                const Vec3 p = {gridLow + gridSpan * i / (gridSteps - 1),
                                gridLow + gridSpan * j / (gridSteps - 1),
                                gridLow + gridSpan * k / (gridSteps - 1)};
                // Given no value in this loop, so the hash repeats from run to run only if the
                // scene writes all three components.
                Vec3 gradient;
                // Made anew for each point. Declared outside the loops, it would carry one point's
                // colour into the next wherever a scene leaves the colour alone.
                Rgba colour = handed;
                const float value = g.scene(p, gradient, colour);
                // Lists the floats one by one, so the hashed order stays fixed even if the fields
                // of Vec3 or Rgba are rearranged, and no padding bytes get in.
                const float sample[8] = {value,    gradient.x, gradient.y, gradient.z,
                                         colour.r, colour.g,   colour.b,   colour.a};
                for (float f : sample) {
                    h = hash_float(h, f);
                }
            }
        }
    }
    // One comparison per scene, after all 512000 floats have gone in.
    EXPECT_EQ(h, g.hash);
}

INSTANTIATE_TEST_SUITE_P(Scenes, GoldenGridTest, ::testing::ValuesIn(goldenGrids),
                         case_name<GoldenGrid>);

}  // namespace
