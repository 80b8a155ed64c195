/*
 * Evaluates cylinder, cone, tube, ellipsoid and ellipsoid-shell fields at fixed points. Small
 * adapters hold each shape's geometry behind one common signature, and a table pairs an adapter
 * with a point, an incoming colour and the expected value, gradient and colour, which one
 * parameterised test checks row by row. Expected values are negative inside a shape and positive
 * outside, and gradients are half the mathematical derivative of the squared terms. Two further
 * tests look at the axis arrays, which the ellipsoid functions overwrite.
 */
#include <gtest/gtest.h>

#include "painter/field/field.h"
#include "tests/field/primitive_case.h"

namespace {

const Vec3 origin = {0.0f, 0.0f, 0.0f};
const Rgba fill = {0.95f, 0.95f, 0.95f, 0.5f};
const Rgba tubeIn = {0.5f, 0.5f, 1.0f, 0.5f};
// tubeIn times 0.2 in all four components, alpha included: 1.0 becomes 0.2 and 0.5 becomes 0.1.
const Rgba tubeDark = {0.1f, 0.1f, 0.2f, 0.1f};
const Rgba shellIn = {0.9f, 0.45f, 0.18f, 0.9f};
// shellIn times 5/9, so 0.9 becomes 0.5 and 0.45 becomes 0.25.
const Rgba shellDark = {0.5f, 0.25f, 0.1f, 0.5f};

float upright_cylinder(const Vec3& p, Vec3& g, Rgba& c)
{
    // Half-length 1 about the midpoint (0, 1, 0): at y = 2.5 the cap term is 1.5 * 1.5 - 1 = 1.25,
    // the value CylinderCapAboveB expects.
    const Vec3 axis[2] = {origin, {0.0f, 2.0f, 0.0f}};
    return cylinder_field(p, g, c, axis, 0.5f);
}

// Axis of length 5 along (0, 0.6, 0.8) from (1, 1, 1).
float oblique_cylinder(const Vec3& p, Vec3& g, Rgba& c)
{
    const Vec3 axis[2] = {{1.0f, 1.0f, 1.0f}, {1.0f, 4.0f, 5.0f}};
    return cylinder_field(p, g, c, axis, 0.5f);
}

float cone_along_z(const Vec3& p, Vec3& g, Rgba& c)
{
    // The rows for this cone expect a side radius of z / 2 and a slab from z = 1 to z = 9, not
    // from the origin: at z = 0.5 the slab term is (0.5 - 5)^2 - 4^2 = 4.25.
    const Vec3 axis[2] = {origin, {0.0f, 0.0f, 9.0f}};
    return cone_field(p, g, c, axis, 0.5f);
}

float tube_along_z(const Vec3& p, Vec3& g, Rgba& c)
{
    const Vec3 axis[2] = {origin, {0.0f, 0.0f, 2.0f}};
    // Outer radius first, then the hole. At x = 0.25 the hole's term, negated, is 0.25 - 0.0625 =
    // 0.1875, which beats the outer wall and the caps because the largest term wins.
    const float radii[2] = {1.0f, 0.5f};
    return tube_field(p, g, c, axis, radii);
}

float flat_ellipsoid(const Vec3& p, Vec3& g, Rgba& c)
{
    // Not const, as ellipsoid_field writes the unit vectors back; building the array inside the
    // adapter gives each probe the original lengths.
    Vec3 axes[2] = {{2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
    const float radii[3] = {1.0f, 0.5f, 0.25f};
    return ellipsoid_field(p, g, c, origin, axes, radii);
}

// First axis along z, second along x: rows z / 1, x / 2, y / 4.
float turned_ellipsoid(const Vec3& p, Vec3& g, Rgba& c)
{
    // The lengths 2 and 7 drop out. The point (2, 3, 1.5) is offset from the centre by (1, 2,
    // 0.5), so every row gives 0.5 and the value is 3 * 0.25 - 1 = -0.25.
    Vec3 axes[2] = {{0.0f, 0.0f, 2.0f}, {7.0f, 0.0f, 0.0f}};
    const float radii[3] = {1.0f, 2.0f, 4.0f};
    return ellipsoid_field(p, g, c, Vec3{1.0f, 1.0f, 1.0f}, axes, radii);
}

// Axes 45 degrees apart: rows F1 and F2 keep the length sin 45.
float skewed_ellipsoid(const Vec3& p, Vec3& g, Rgba& c)
{
    // At (0, 1, 1) the two short rows each add 0.5, giving 0.5 + 0.5 - 1 = 0; rows stretched to
    // unit length would give 1.
    Vec3 axes[2] = {{1.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 0.0f}};
    const float radii[3] = {1.0f, 1.0f, 1.0f};
    return ellipsoid_field(p, g, c, origin, axes, radii);
}

// Parallel axes: only the first row remains, a slab across y.
float parallel_ellipsoid(const Vec3& p, Vec3& g, Rgba& c)
{
    Vec3 axes[2] = {{0.0f, 2.0f, 0.0f}, {0.0f, -5.0f, 0.0f}};
    const float radii[3] = {0.5f, 1.0f, 1.0f};
    return ellipsoid_field(p, g, c, origin, axes, radii);
}

// Outer sphere of radius 2 and inner sphere of radius 1 about the origin,
// each given through a different frame.
float sphere_like_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    const Vec3 centres[2] = {origin, origin};
    Vec3 axes[4] = {{0.0f, 0.0f, 5.0f}, {0.0f, 3.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -4.0f}};
    // At x = 0.5 the negated inner term, 1 - 0.25 = 0.75, exceeds the outer 0.25 / 4 - 1; at x =
    // 1.5 the outer -0.4375 exceeds the inner -1.25.
    const float radii[6] = {2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f};
    return ellipsoid_shell_field(p, g, c, centres, axes, radii);
}

const PrimitiveCase axisEllipsoidCases[] = {
    // name, probe, position, colour in, value, gradient, colour out
    {"CylinderSideActive", upright_cylinder, {0.25f, 1.0f, 0.0f}, fill,
     -0.1875f, {0.25f, 0.0f, 0.0f}, fill},
    {"CylinderCapAboveB", upright_cylinder, {0.0f, 2.5f, 0.0f}, fill,
     1.25f, {0.0f, 1.5f, 0.0f}, fill},
    {"CylinderCapBelowA", upright_cylinder, {0.25f, -0.5f, 0.0f}, fill,
     1.25f, {0.0f, -1.5f, 0.0f}, fill},
    {"CylinderRimTieKeepsSide", upright_cylinder, {0.5f, 0.0f, 0.0f}, fill,
     0.0f, {0.5f, 0.0f, 0.0f}, fill},
    {"ObliqueCylinderSide", oblique_cylinder, {1.25f, 2.5f, 3.0f}, fill,
     -0.1875f, {0.25f, 0.0f, 0.0f}, fill},
    {"ObliqueCylinderCapBeyondB", oblique_cylinder, {1.0f, 4.6f, 5.8f}, fill,
     6.0f, {0.0f, 2.1f, 2.8f}, fill},
    {"ConeSlabBeforeTheCut", cone_along_z, {0.0f, 0.0f, 0.5f}, fill,
     4.25f, {0.0f, 0.0f, -4.5f}, fill},
    {"ConeSide", cone_along_z, {1.0f, 0.0f, 4.0f}, fill,
     -3.0f, {1.0f, 0.0f, -1.0f}, fill},
    {"ConeSmallEndRadiusTieKeepsSide", cone_along_z, {0.5f, 0.0f, 1.0f}, fill,
     0.0f, {0.5f, 0.0f, -0.25f}, fill},
    {"ConeBaseRimTieKeepsSide", cone_along_z, {4.5f, 0.0f, 9.0f}, fill,
     0.0f, {4.5f, 0.0f, -2.25f}, fill},
    {"ConeSlabBeyondBase", cone_along_z, {0.0f, 0.0f, 10.0f}, fill,
     9.0f, {0.0f, 0.0f, 5.0f}, fill},
    {"TubeHoleDarkensAllFourComponents", tube_along_z, {0.25f, 0.0f, 1.0f}, tubeIn,
     0.1875f, {-0.25f, 0.0f, 0.0f}, tubeDark},
    {"TubeOuterWall", tube_along_z, {0.9f, 0.0f, 1.0f}, tubeIn,
     -0.19f, {0.9f, 0.0f, 0.0f}, tubeIn},
    {"TubeEndRing", tube_along_z, {0.75f, 0.0f, 2.25f}, tubeIn,
     0.5625f, {0.0f, 0.0f, 1.25f}, tubeIn},
    {"TubeCapOverTheHoleUndarkened", tube_along_z, {0.25f, 0.0f, 2.5f}, tubeIn,
     1.25f, {0.0f, 0.0f, 1.5f}, tubeIn},
    {"EllipsoidScaledRows", flat_ellipsoid, {0.5f, 0.5f, 0.0f}, fill,
     0.25f, {0.5f, 2.0f, 0.0f}, fill},
    {"EllipsoidTurnedFrame", turned_ellipsoid, {2.0f, 3.0f, 1.5f}, fill,
     -0.25f, {0.25f, 0.125f, 0.5f}, fill},
    {"EllipsoidSkewedAxesRowsNotRenormalised", skewed_ellipsoid, {0.0f, 1.0f, 1.0f}, fill,
     0.0f, {0.0f, 0.5f, 0.5f}, fill},
    {"EllipsoidParallelAxesFirstRowOnly", parallel_ellipsoid, {3.0f, 0.25f, 7.0f}, fill,
     -0.75f, {0.0f, 1.0f, 0.0f}, fill},
    {"EllipsoidShellInnerDarkensByFiveNinths", sphere_like_shell, {0.5f, 0.0f, 0.0f}, shellIn,
     0.75f, {-0.5f, 0.0f, 0.0f}, shellDark},
    {"EllipsoidShellOuterKeepsColour", sphere_like_shell, {1.5f, 0.0f, 0.0f}, shellIn,
     -0.4375f, {0.375f, 0.0f, 0.0f}, shellIn},
};

class AxisEllipsoidTest : public ::testing::TestWithParam<PrimitiveCase> {};

TEST_P(AxisEllipsoidTest, GivesValueGradientAndColour)
{
    check_primitive_case(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Cases, AxisEllipsoidTest, ::testing::ValuesIn(axisEllipsoidCases),
                         case_name<PrimitiveCase>);

TEST(EllipsoidAxes, AreReplacedByTheirUnitVectorsInTheCallersArray)
{
    Vec3 gradient;
    Rgba colour = fill;
    Vec3 axes[2] = {{2.0f, 0.0f, 0.0f}, {0.0f, 3.0f, 0.0f}};
    const float radii[3] = {1.0f, 0.5f, 0.25f};
    const float value = ellipsoid_field(Vec3{0.5f, 0.5f, 0.0f}, gradient, colour, origin, axes, radii);
    EXPECT_FIELD_NEAR(value, 0.25f);
    // The extra parentheses keep the commas inside the braces from splitting the macro's argument.
    EXPECT_TRUE(same_bits(axes[0], (Vec3{1.0f, 0.0f, 0.0f})));
    EXPECT_TRUE(same_bits(axes[1], (Vec3{0.0f, 1.0f, 0.0f})));

    Vec3 oblique[2] = {{3.0f, 0.0f, 4.0f}, {0.0f, -2.0f, 0.0f}};
    ellipsoid_field(Vec3{1.0f, 1.0f, 1.0f}, gradient, colour, origin, oblique, radii);
    EXPECT_VEC3_NEAR(oblique[0], (Vec3{0.6f, 0.0f, 0.8f}));
    EXPECT_VEC3_NEAR(oblique[1], (Vec3{0.0f, -1.0f, 0.0f}));
}

TEST(EllipsoidAxes, ShellNormalisesAllFourAxesAndLeavesColourOfOuterHit)
{
    Vec3 gradient;
    Rgba colour = shellIn;
    const Vec3 centres[2] = {origin, origin};
    Vec3 axes[4] = {{0.0f, 0.0f, 5.0f}, {0.0f, 3.0f, 0.0f}, {3.0f, 4.0f, 0.0f}, {0.0f, 0.0f, -4.0f}};
    const float radii[6] = {2.0f, 2.0f, 2.0f, 1.0f, 1.0f, 1.0f};
    ellipsoid_shell_field(Vec3{1.5f, 0.0f, 0.0f}, gradient, colour, centres, axes, radii);
    EXPECT_VEC3_NEAR(axes[0], (Vec3{0.0f, 0.0f, 1.0f}));
    EXPECT_VEC3_NEAR(axes[1], (Vec3{0.0f, 1.0f, 0.0f}));
    EXPECT_VEC3_NEAR(axes[2], (Vec3{0.6f, 0.8f, 0.0f}));
    EXPECT_VEC3_NEAR(axes[3], (Vec3{0.0f, 0.0f, -1.0f}));
    EXPECT_TRUE(same_bits(colour, shellIn));
}

}  // namespace
