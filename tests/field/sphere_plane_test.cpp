/*
 * Checks spheres, sphere shells, boxes, pyramids and the two-plane wedge against results worked
 * out by hand. Small wrappers bind each primitive to fixed parameters so that it can be called
 * like a scene, and each table row pairs a wrapper with a position, a starting colour and the
 * expected value, gradient and colour. A single parameterised test passes each row to
 * check_primitive_case, which does the evaluation and the comparisons. Many rows sit on ties
 * between terms, so they pin down the order in which a primitive tries its faces as well as its
 * arithmetic.
 */
#include <gtest/gtest.h>

#include "painter/field/field.h"
#include "tests/field/primitive_case.h"

namespace {

const Vec3 origin = {0.0f, 0.0f, 0.0f};
const Rgba fill = {0.95f, 0.95f, 0.95f, 0.5f};
const Rgba shellIn = {0.8f, 0.4f, 0.2f, 0.5f};
// One eighth of shellIn in all four components, alpha included: 0.8 / 8 = 0.1 and 0.5 / 8 =
// 0.0625.
const Rgba shellDark = {0.1f, 0.05f, 0.025f, 0.0625f};

float unit_sphere(const Vec3& p, Vec3& g, Rgba& c)
{
    return sphere_field(p, g, c, origin, 1.0f);
}

float offset_sphere(const Vec3& p, Vec3& g, Rgba& c)
{
    return sphere_field(p, g, c, Vec3{1.0f, -2.0f, 0.5f}, 2.0f);
}

// The value is the larger of the outer sphere's term and the negated inner one. At x = 0.75 these
// are 0.5625 - 1 = -0.4375 and 0.25 - 0.5625 = -0.3125, so the inner term wins and darkens the
// colour even inside the wall.
float half_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    const Vec3 centres[2] = {origin, origin};
    const float radii[2] = {1.0f, 0.5f};
    return sphere_shell_field(p, g, c, centres, radii);
}

// Inner sphere equal to the outer one: the two terms tie on its surface.
float degenerate_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    const Vec3 centres[2] = {origin, origin};
    const float radii[2] = {2.0f, 2.0f};
    return sphere_shell_field(p, g, c, centres, radii);
}

// The inner sphere pokes out of the outer one; it is still carved.
float offset_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    // At x = 0.75 the offset from the inner centre is -0.25, so the carved term is 0.25 - 0.0625 =
    // 0.1875 and its gradient is the negated offset, +0.25.
    const Vec3 centres[2] = {origin, Vec3{1.0f, 0.0f, 0.0f}};
    const float radii[2] = {1.0f, 0.5f};
    return sphere_shell_field(p, g, c, centres, radii);
}

float centred_box(const Vec3& p, Vec3& g, Rgba& c)
{
    // Unequal half sizes show the scaling: a face's value is distance / half size - 1 and its
    // gradient 1 / half size. At y = 1.5 that is 1.5 / 2 - 1 = -0.25 with slope 0.5.
    return box_field(p, g, c, origin, Vec3{1.0f, 2.0f, 4.0f});
}

float moved_box(const Vec3& p, Vec3& g, Rgba& c)
{
    return box_field(p, g, c, Vec3{1.0f, 2.0f, 3.0f}, Vec3{2.0f, 4.0f, 8.0f});
}

float unit_pyramid(const Vec3& p, Vec3& g, Rgba& c)
{
    return pyramid_field(p, g, c, origin, Vec3{1.0f, 1.0f, 1.0f});
}

float squat_pyramid(const Vec3& p, Vec3& g, Rgba& c)
{
    // The position given is the centre of the base, not of the solid. A side's value is |x| / 2 +
    // y / 4 - 1 with y measured from the base, and the base's is -y / 4; at (1, 2, 0) both give
    // -0.25.
    return pyramid_field(p, g, c, Vec3{0.0f, 1.0f, 0.0f}, Vec3{2.0f, 4.0f, 0.5f});
}

float wedge(const Vec3& p, Vec3& g, Rgba& c)
{
    // The smaller of two plane values wins, so inside is positive, unlike the other primitives
    // here. At (0, 1.1, 3) the planes give 0.26 and 0.36; z plays no part.
    return two_plane_field(p, g, c, Vec3{1.0f, 2.0f, 3.0f});
}

// Expected gradients are the ones the primitives return, so the sphere rows hold half the true
// gradient. In tie rows the gradient shows which term won, since the value is the same for each.
const PrimitiveCase spherePlaneCases[] = {
    // name, probe, position, colour in, value, gradient, colour out
    {"SphereGradientIsHalfTheTrueOne", unit_sphere, {2.0f, 0.0f, 0.0f}, fill,
     3.0f, {2.0f, 0.0f, 0.0f}, fill},
    {"SphereOffCentre", offset_sphere, {2.0f, 0.0f, 0.0f}, fill,
     1.25f, {1.0f, 2.0f, -0.5f}, fill},
    {"ShellInnerSurfaceDarkensAllFourComponents", half_shell, {0.25f, 0.0f, 0.0f}, shellIn,
     0.1875f, {-0.25f, 0.0f, 0.0f}, shellDark},
    {"ShellInsideTheWallInnerTermStillWins", half_shell, {0.75f, 0.0f, 0.0f}, shellIn,
     -0.3125f, {-0.75f, 0.0f, 0.0f}, shellDark},
    {"ShellOutsideKeepsColour", half_shell, {1.5f, 0.0f, 0.0f}, shellIn,
     1.25f, {1.5f, 0.0f, 0.0f}, shellIn},
    {"ShellTieKeepsOuterSphere", degenerate_shell, {2.0f, 0.0f, 0.0f}, shellIn,
     0.0f, {2.0f, 0.0f, 0.0f}, shellIn},
    {"ShellInnerSphereNeedNotBeInside", offset_shell, {0.75f, 0.0f, 0.0f}, shellIn,
     0.1875f, {0.25f, 0.0f, 0.0f}, shellDark},
    {"BoxCentreSixWayTiePlusXFaceWins", moved_box, {1.0f, 2.0f, 3.0f}, fill,
     -1.0f, {0.5f, 0.0f, 0.0f}, fill},
    {"BoxPlusYFace", centred_box, {0.5f, 1.5f, 1.0f}, fill,
     -0.25f, {0.0f, 0.5f, 0.0f}, fill},
    {"BoxMinusYBeatsPlusZOnTie", centred_box, {0.0f, -1.0f, 2.0f}, fill,
     -0.5f, {0.0f, -0.5f, 0.0f}, fill},
    {"BoxMinusXFaceOutside", centred_box, {-3.0f, 0.0f, 0.0f}, fill,
     2.0f, {-1.0f, 0.0f, 0.0f}, fill},
    {"BoxMinusZFace", centred_box, {0.0f, 0.0f, -6.0f}, fill,
     0.5f, {0.0f, 0.0f, -0.25f}, fill},
    {"PyramidBaseCentreOnSurface", squat_pyramid, {0.0f, 1.0f, 0.0f}, fill,
     0.0f, {0.0f, -0.25f, 0.0f}, fill},
    {"PyramidApexFirstSideWins", unit_pyramid, {0.0f, 1.0f, 0.0f}, fill,
     0.0f, {1.0f, 1.0f, 0.0f}, fill},
    {"PyramidBaseBeatsPlusXSideOnTie", squat_pyramid, {1.0f, 2.0f, 0.0f}, fill,
     -0.25f, {0.0f, -0.25f, 0.0f}, fill},
    {"PyramidMinusZSide", unit_pyramid, {0.0f, 0.5f, -0.75f}, fill,
     0.25f, {0.0f, 1.0f, -1.0f}, fill},
    {"PyramidMinusXSideScaled", squat_pyramid, {-3.0f, 1.0f, 0.0f}, fill,
     0.5f, {-0.5f, 0.25f, 0.0f}, fill},
    {"WedgeAtPointPlaneOneStays", wedge, {1.0f, 2.0f, 3.0f}, fill,
     0.0f, {-0.8f, 0.6f, 0.0f}, fill},
    {"WedgeInsideIsPositive", wedge, {0.0f, 1.1f, 3.0f}, fill,
     0.26f, {-0.8f, 0.6f, 0.0f}, fill},
    {"WedgePlaneTwoWinsUnnormalised", wedge, {1.0f, 3.0f, -5.0f}, fill,
     -0.9f, {0.45f, -0.9f, 0.0f}, fill},
};

class SpherePlaneTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(SpherePlaneTest, GivesValueGradientAndColour)
{
    check_primitive_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, SpherePlaneTest, ::testing::ValuesIn(spherePlaneCases),
                         case_name<PrimitiveCase>);

}  // namespace
