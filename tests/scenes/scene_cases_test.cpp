// Value, gradient and colour of every scene at the points that show its
// structure: which component is active, ties, subtractions acting on all
// earlier components, and which colour components the scene writes.
#include <gtest/gtest.h>

#include "painter/scenes/scenes.h"
#include "tests/support/near.h"
#include "tests/support/case_name.h"

namespace {

// Which components of the caller's colour a scene writes.
enum ColourRule {
    keepsColour,  // none: the incoming colour passes through bit for bit
    writesRgb,    // red, green and blue; the incoming alpha survives
    writesAll     // all four; the incoming colour never shows
};

// One row of the table below. The test calls scene at position twice, with two incoming colours,
// so a row holds a single expected value and gradient that must not depend on the incoming colour.
struct SceneCase {
    const char* name;
    SceneFunction scene;
    Vec3 position;
    float value;
    // The scene's own gradient, which is not always the full derivative. For SphereOnSurface the
    // value is x*x + y*y + z*z - 0.36, whose derivative at x = 0.6 is 1.2, but the expected entry
    // is 0.6, half of it.
    Vec3 gradient;
    Rgba colour;  // for writesRgb the alpha entry is not used
    ColourRule rule;
    // An absolute difference, so it does not grow with the value: the sky row's -43.75 is held to
    // the same 1e-5 as a value near zero.
    float tolerance;  // on the value, each gradient and each colour component
};

const float exact = 1e-5f;     // values known exactly up to float rounding
// Half a unit in the third decimal: an entry of 3.517 stands for anything from 3.5165 to 3.5175.
const float fourDigits = 5e-4f;  // values known to four significant digits

// Filler for keepsColour rows, whose colour entry is never compared: the test checks those scenes
// against the incoming colour instead.
const Rgba noColour = {0.0f, 0.0f, 0.0f, 0.0f};

// Tie rows fix which component wins when several give the same value. In
// FourSpheresFourWayTieKeepsFirst the point (0, 0, 0.2) is equally far from four balls, and the
// expected gradient x of -0.55 points away from the first one. A scene that let a later equal
// component win would give another gradient though its value still matched.
const SceneCase sceneCases[] = {
    {"SphereOnSurface", sphere_scene, {0.6f, 0.0f, 0.0f}, 0.0f, {0.6f, 0.0f, 0.0f},
     noColour, keepsColour, exact},
    {"SphereCentre", sphere_scene, {0.0f, 0.0f, 0.0f}, -0.36f, {0.0f, 0.0f, 0.0f},
     noColour, keepsColour, exact},
    {"TorusTubeCentreLine", torus_scene, {0.8f, 0.0f, 0.0f}, -0.040704f, {-0.0512f, 0.0f, 0.0f},
     noColour, keepsColour, exact},
    {"TorusOffAxis", torus_scene, {0.0f, 0.5f, 0.3f}, 0.289296f, {0.0f, -0.632f, 1.1568f},
     noColour, keepsColour, exact},
    {"TwoToroidsRingOneCentreLine", two_toroids_scene, {0.9f, 0.0f, 0.0f}, -0.008f,
     {0.0f, 0.0f, 0.0f}, noColour, keepsColour, exact},
    {"TwoToroidsTieKeepsRingOne", two_toroids_scene, {0.0f, 0.0f, 0.0f}, 0.0649f,
     {0.324f, 0.0f, 0.0f}, noColour, keepsColour, exact},
    {"TwoToroidsRingTwo", two_toroids_scene, {-0.9f, 0.0f, 0.1f}, -0.0079f,
     {-0.024f, 0.0f, 0.004f}, noColour, keepsColour, exact},
    {"FourSpheresFirstBall", four_spheres_scene, {0.1f, 0.05f, 0.0f}, 0.115f,
     {-0.45f, 0.05f, 0.0f}, noColour, keepsColour, exact},
    {"FourSpheresFourWayTieKeepsFirst", four_spheres_scene, {0.0f, 0.0f, 0.2f}, 0.2525f,
     {-0.55f, 0.0f, 0.2f}, noColour, keepsColour, exact},
    {"FourSpheresLastBall", four_spheres_scene, {0.1f, 0.6f, 0.0f}, -0.0775f,
     {0.1f, 0.05f, 0.0f}, noColour, keepsColour, exact},

    // The first brim hole's negated end cap beats the teeth deep inside the head.
    {"CowboyHeadCentreCutByBrimHole", cowboy_scene, {0.0f, -0.65f, 0.0f}, -0.3375f,
     {0.0f, 0.6f, 0.0f}, {0.3f, 0.3f, 0.1f, 0.5f}, writesAll, exact},
    {"CowboyAboveHatBall", cowboy_scene, {0.0f, 2.0f, 0.0f}, 0.9375f, {0.0f, 1.0f, 0.0f},
     {0.25f, 0.55f, 0.25f, 0.5f}, writesAll, exact},
    {"CowboyInsideBrim", cowboy_scene, {0.0f, -0.05f, 0.6f}, -0.0026f, {0.0f, 0.0f, 0.0f},
     {0.4f, 0.4f, 0.2f, 0.5f}, writesAll, 1e-4f},
    {"CowboyBrimHoleAxisZeroGradient", cowboy_scene, {-0.1f, -0.05f, 0.46f}, 0.0025f,
     {0.0f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.1f, 0.5f}, writesAll, exact},
    // The bite, subtracted after the hollow, also cuts inside the crown.
    {"CowboyBiteCutsCrownHollow", cowboy_scene, {0.0f, 0.5f, 0.0f}, 0.0525f,
     {-0.7f, 0.1f, 0.1f}, {0.25f, 0.55f, 0.25f, 0.5f}, writesAll, exact},
    {"CowboyCrownHollowDarkened", cowboy_scene, {0.1f, 0.5f, 0.0f}, 0.03f,
     {-0.1f, 0.0f, 0.0f}, {0.08f, 0.08f, 0.04f, 0.1f}, writesAll, exact},
    {"CowboyMouthFace", cowboy_scene, {-0.42f, -0.66f, 0.05f}, -0.0675f,
     {0.45f, -0.9f, 0.0f}, {0.75f, 0.25f, 0.15f, 0.5f}, writesAll, exact},
    {"CowboyTeethShowInMouth", cowboy_scene, {-0.35f, -0.75f, 0.0f}, -0.243056f,
     {-1.984127f, -0.625f, 0.0f}, {0.95f, 0.95f, 0.95f, 0.5f}, writesAll, exact},

    {"HouseOriginUpperWall", house_scene, {0.0f, 0.0f, 0.0f}, -0.555556f,
     {0.0f, 2.222222f, 0.0f}, {0.4f, 0.5f, 0.4f, 0.0f}, writesRgb, exact},
    {"HouseWallCentreTieKeepsPlusX", house_scene, {0.0f, -0.2f, 0.0f}, -1.0f,
     {2.857143f, 0.0f, 0.0f}, {0.4f, 0.5f, 0.4f, 0.0f}, writesRgb, exact},
    {"HouseRoofBasePlane", house_scene, {0.0f, 0.5f, 0.0f}, -0.444444f,
     {0.0f, -1.111111f, 0.0f}, {0.4f, 0.2f, 0.1f, 0.0f}, writesRgb, exact},
    {"HouseRoofSide", house_scene, {0.1f, 0.6f, 0.05f}, -0.244444f, {2.0f, 1.111111f, 0.0f},
     {0.4f, 0.2f, 0.1f, 0.0f}, writesRgb, exact},
    {"HouseOutsideSkyIsSolid", house_scene, {0.0f, 0.0f, -5.0f}, -43.75f, {0.0f, 0.0f, 8.0f},
     {0.05f, 0.25f, 0.45f, 0.0f}, writesRgb, exact},
    {"HouseBush", house_scene, {-0.9f, -0.1f, 0.1f}, -0.1025f, {0.0f, 0.3f, 0.1f},
     {0.25f, 0.55f, 0.25f, 0.0f}, writesRgb, exact},

    {"ChickenCombHole", chicken_scene, {-0.42f, 0.6f, 0.0f}, 3.517f, {-0.5381f, 0.3628f, 0.0f},
     {0.8453f, 0.3594f, 0.1547f, 0.4813f}, writesAll, fourDigits},
    {"ChickenWattleHole", chicken_scene, {-0.3f, -0.1f, 0.0f}, 3.084f,
     {-1.3851f, -0.6754f, 0.0f}, {0.75f, 0.4214f, 0.25f, 0.1f}, writesAll, fourDigits},
    {"ChickenOriginInBody", chicken_scene, {0.0f, 0.0f, 0.0f}, -1.067f,
     {-0.5449f, -1.3266f, 0.0f}, {0.75f, 0.5432f, 0.25f, 0.1f}, writesAll, fourDigits},
    {"ChickenBeakCentre", chicken_scene, {-0.75f, 0.2f, 0.0f}, -1.771f,
     {-0.2243f, -0.0228f, 0.0f}, {0.95f, 0.15f, 0.05f, 0.5f}, writesAll, fourDigits},

    {"HeadOrigin", head_scene, {0.0f, 0.0f, 0.0f}, -2.447f, {0.8252f, 2.5561f, 0.0f},
     {0.8279f, 0.3942f, 0.1721f, 0.4115f}, writesAll, fourDigits},
    {"HeadMouthSlitCarvesLips", head_scene, {-0.6f, -0.58f, 0.0f}, 4.410f,
     {-1.9166f, -7.5202f, 0.0f}, {0.85f, 0.35f, 0.15f, 0.5f}, writesAll, fourDigits},
    {"HeadInsideCranium", head_scene, {0.1f, 0.2f, 0.3f}, -0.6344f,
     {-0.7886f, 0.6312f, 2.5954f}, {0.75f, 0.55f, 0.25f, 0.1f}, writesAll, fourDigits},

    {"FaceTeethFront", face_scene, {-0.45f, -0.6f, 0.0f}, 0.0f, {-2.7027f, 0.0f, 0.0f},
     {0.95f, 0.95f, 0.95f, 0.55f}, writesAll, fourDigits},
    {"FaceInsideHair", face_scene, {0.5f, 0.5f, 0.0f}, -0.5315f, {0.9877f, 0.7131f, 0.0f},
     {0.05f, 0.05f, 0.05f, 0.55f}, writesAll, fourDigits},
    {"FaceOriginIsHead", face_scene, {0.0f, 0.0f, 0.0f}, -2.447f, {0.8252f, 2.5561f, 0.0f},
     {0.8279f, 0.3942f, 0.1721f, 0.4115f}, writesAll, fourDigits},

    {"CylindersRod", cylinders_scene, {0.05f, 0.0f, 0.5f}, -0.0075f, {0.05f, 0.0f, 0.0f},
     {0.7f, 0.7f, 0.3f, 0.0f}, writesRgb, exact},
    {"CylindersThick", cylinders_scene, {0.0f, 0.5f, 0.2f}, -0.05f, {0.0f, 0.0f, 0.2f},
     {0.0f, 0.9f, 0.5f, 0.0f}, writesRgb, exact},
    {"CylindersThickCap", cylinders_scene, {0.0f, 1.0f, 0.0f}, 0.0975f, {0.0f, 1.0f, 0.0f},
     {0.0f, 0.9f, 0.5f, 0.0f}, writesRgb, exact},

    {"BlinnNeck", blinn_scene, {0.0f, 0.0f, 0.0f}, -0.015671f, {0.0f, -0.096692f, 0.0f},
     {0.55f, 0.55f, 0.55f, 0.0f}, writesRgb, exact},
    {"BlinnLargeBallCentre", blinn_scene, {0.0f, 0.91f, 0.0f}, -0.321941f,
     {0.0f, 0.069006f, 0.0f}, {0.55f, 0.55f, 0.55f, 0.0f}, writesRgb, exact},
};

class SceneCaseTest : public testing::TestWithParam<SceneCase> {};

// Runs once for each table row. The expectations are the non-fatal EXPECT kind, so one failing run
// reports every wrong quantity for both incoming colours rather than stopping at the first.
TEST_P(SceneCaseTest, ValueGradientAndColour)
{
    const SceneCase& c = GetParam();
    // Two incoming colours, so that a scene reading or keeping the wrong
    // components shows.
    const Rgba incoming[2] = {{0.1f, 0.2f, 0.3f, 0.4f}, {0.9f, 0.7f, 0.6f, 0.35f}};
    // The two colours differ in every component, so a component that passes through gives two
    // different results and cannot match one table entry twice.
    for (const Rgba& in : incoming) {
        // Refilled on each pass with a number far from the expected gradients, so a component the
        // scene fails to write shows as about 99 instead of a leftover that happens to fit.
        Vec3 gradient = {99.0f, 99.0f, 99.0f};
        Rgba colour = in;
        const float value = c.scene(c.position, gradient, colour);
        EXPECT_NEAR(c.value, value, c.tolerance);
        expect_vec3_near(c.gradient, gradient, c.tolerance);
        switch (c.rule) {
        // Compared with in rather than the row's colour, and exactly, since a scene that leaves
        // the colour alone has no arithmetic to round.
        case keepsColour:
            expect_rgba_eq(in, colour);
            break;
        case writesRgb:
            expect_rgb_near(c.colour, colour, c.tolerance);
            // The incoming alphas are 0.4 and 0.35 while the writesRgb rows hold 0 there, so a
            // scene that also wrote a fixed alpha could match at most one of the two passes.
            EXPECT_EQ(in.a, colour.a);
            break;
        case writesAll:
            expect_rgba_near(c.colour, colour, c.tolerance);
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, SceneCaseTest, testing::ValuesIn(sceneCases),
                         case_name<SceneCase>);

// Far from the blended models every density vanishes: the value tends to 1,
// the gradient to zero, and the colour stays a finite colour.
TEST(BlobScenes, FarAwayValueApproachesOne)
{
    const SceneFunction blobScenes[] = {chicken_scene, head_scene};
    // Both points are about 40 from the origin: the second lies at the square root of 900 + 625,
    // about 39.05.
    const Vec3 farPoints[] = {{40.0f, 0.0f, 0.0f}, {0.0f, -30.0f, 25.0f}};
    for (SceneFunction scene : blobScenes) {
        for (const Vec3& p : farPoints) {
            Vec3 gradient;
            // Already inside 0 to 1, so a scene that leaves the colour as it came also passes the
            // range check.
            Rgba colour = {0.5f, 0.5f, 0.5f, 0.5f};
            // EXPECT_FLOAT_EQ allows 4 units in the last place, much tighter than the table's
            // tolerances. The same call fills gradient and colour for the checks that follow.
            EXPECT_FLOAT_EQ(1.0f, scene(p, gradient, colour));
            expect_vec3_near({0.0f, 0.0f, 0.0f}, gradient, 1e-6f);
            const float components[4] = {colour.r, colour.g, colour.b, colour.a};
            for (float k : components) {
                // A NaN fails here too, since every ordered comparison with NaN is false; that is
                // how these two checks also prove the colour finite.
                EXPECT_GE(k, 0.0f);
                EXPECT_LE(k, 1.0f);
            }
        }
    }
}

// The face keeps the head model's sample wherever the added parts are larger.
TEST(FaceScene, KeepsHeadWhereAddedPartsAreLarger)
{
    const Vec3 points[] = {{0.0f, 0.0f, 0.0f}, {-0.5f, -0.2f, 0.1f}, {-0.3f, 0.18f, 0.22f}};
    for (const Vec3& p : points) {
        Vec3 headGradient;
        Rgba headColour = {0.0f, 0.0f, 0.0f, 0.0f};
        const float head = head_scene(p, headGradient, headColour);
        Vec3 faceGradient;
        // The opposite of the colour given to head_scene. A component that both scenes let through
        // would come back as 0 from one and 1 from the other and fail the comparison.
        Rgba faceColour = {1.0f, 1.0f, 1.0f, 1.0f};
        const float face = face_scene(p, faceGradient, faceColour);
        // Exact equality: taking over the head's sample involves no arithmetic, so any difference
        // means that an added part won or changed it.
        EXPECT_EQ(head, face);
        expect_vec3_near(headGradient, faceGradient, 0.0f);
        expect_rgba_near(headColour, faceColour, 0.0f);
    }
}

}  // namespace
