// Prepared constants: working out a primitive's constants once leaves its
// parameters as they were, and the prepared primitive gives bit for bit what
// the plain one gives on a fresh copy of its parameters, at every point of a
// grid, for oblique axes of any length and unequal sizes.
#include <gtest/gtest.h>

#include <string>

#include "painter/field/field.h"
#include "tests/support/near.h"
#include "tests/support/case_name.h"

namespace {

// The direction is (0.6, 1.2, -0.6), neither of unit length nor parallel to a coordinate axis, so
// the preparation has a real length to work out.
const Vec3 axis[2] = {{0.1f, -0.3f, 0.2f}, {0.7f, 0.9f, -0.4f}};
const float radius = 0.3f;
const float slope = 0.45f;
const float tubeRadii[2] = {0.5f, 0.2f};
const Vec3 centres[2] = {{0.05f, 0.1f, -0.05f}, {0.0f, 0.12f, -0.1f}};
// Two pairs, one for each ellipsoid of the shell; the single ellipsoid uses the first. The vectors
// of that pair are not perpendicular: their dot product is 0.39.
const Vec3 axes[4] = {
    {0.3f, 1.0f, 0.3f}, {1.0f, 0.0f, 0.3f}, {0.6f, 0.7f, 0.1f}, {0.0f, 0.2f, 1.0f}};
const float radii[6] = {0.35f, 0.08f, 0.25f, 0.3f, 0.09f, 0.2f};
const Vec3 halfSize = {0.35f, 0.45f, 0.25f};
const Vec3 pyramidSize = {0.5f, 0.9f, 0.3f};

// A scene function takes no primitive parameters, so each is bound in a wrapper. Both wrappers of
// a row must bind the same constants, or the comparison says nothing about preparation.
struct PreparedCase {
    const char* name;
    SceneFunction plain;
    SceneFunction prepared;
};

float plain_cylinder(const Vec3& p, Vec3& g, Rgba& c)
{
    return cylinder_field(p, g, c, axis, radius);
}

float prepared_cylinder(const Vec3& p, Vec3& g, Rgba& c)
{
    // Built on the first call and reused for the rest of the grid. The line carries the start
    // point but not the radius, which is still passed at each evaluation.
    static const AxisLine line = axis_line(axis);
    return cylinder_line_field(p, g, c, line, radius);
}

float plain_cone(const Vec3& p, Vec3& g, Rgba& c)
{
    return cone_field(p, g, c, axis, slope);
}

float prepared_cone(const Vec3& p, Vec3& g, Rgba& c)
{
    static const AxisLine line = axis_line(axis);
    return cone_line_field(p, g, c, line, slope);
}

float plain_tube(const Vec3& p, Vec3& g, Rgba& c)
{
    return tube_field(p, g, c, axis, tubeRadii);
}

float prepared_tube(const Vec3& p, Vec3& g, Rgba& c)
{
    static const AxisLine line = axis_line(axis);
    return tube_line_field(p, g, c, line, tubeRadii);
}

float plain_ellipsoid(const Vec3& p, Vec3& g, Rgba& c)
{
    // A fresh copy at each call keeps the shared axes out of the plain primitive's reach, so each
    // grid point starts from the same parameters.
    Vec3 copy[2] = {axes[0], axes[1]};
    return ellipsoid_field(p, g, c, centres[0], copy, radii);
}

float prepared_ellipsoid(const Vec3& p, Vec3& g, Rgba& c)
{
    // The frame is made from axes and radii alone; the centre comes in with each evaluation.
    static const EllipsoidFrame frame = ellipsoid_frame(axes, radii);
    return ellipsoid_frame_field(p, g, c, centres[0], frame);
}

float plain_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    Vec3 copy[4] = {axes[0], axes[1], axes[2], axes[3]};
    return ellipsoid_shell_field(p, g, c, centres, copy, radii);
}

float prepared_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    // The second frame starts two axes and three radii further on, the same split the plain shell
    // makes of its whole arrays.
    static const EllipsoidFrame frames[2] = {ellipsoid_frame(axes, radii),
                                             ellipsoid_frame(axes + 2, radii + 3)};
    return ellipsoid_shell_frame_field(p, g, c, centres, frames);
}

float plain_box(const Vec3& p, Vec3& g, Rgba& c)
{
    return box_field(p, g, c, centres[0], halfSize);
}

float prepared_box(const Vec3& p, Vec3& g, Rgba& c)
{
    // Only the half size goes into the planes, so the same planes would serve a box at another
    // centre.
    static const ScaledPlanes planes = box_planes(halfSize);
    return box_planes_field(p, g, c, centres[0], planes);
}

float plain_pyramid(const Vec3& p, Vec3& g, Rgba& c)
{
    return pyramid_field(p, g, c, centres[1], pyramidSize);
}

float prepared_pyramid(const Vec3& p, Vec3& g, Rgba& c)
{
    static const ScaledPlanes planes = pyramid_planes(pyramidSize);
    return pyramid_planes_field(p, g, c, centres[1], planes);
}

const PreparedCase preparedCases[] = {
    {"Cylinder", plain_cylinder, prepared_cylinder},
    {"Cone", plain_cone, prepared_cone},
    {"Tube", plain_tube, prepared_tube},
    {"Ellipsoid", plain_ellipsoid, prepared_ellipsoid},
    {"EllipsoidShell", plain_shell, prepared_shell},
    {"Box", plain_box, prepared_box},
    {"Pyramid", plain_pyramid, prepared_pyramid},
};

class PreparedTest : public ::testing::TestWithParam<PreparedCase> {};

TEST_P(PreparedTest, RepeatsThePlainPrimitiveBitForBit)
{
    const PreparedCase& c = GetParam();
    const int steps = 21;
    // Counting gives one failure with a total, rather than up to 9261 separate ones.
    int differing = 0;
    for (int i = 0; i < steps; i++) {
        for (int j = 0; j < steps; j++) {
            for (int k = 0; k < steps; k++) {
                // Multiplying by 2.0f first keeps the division in floating point; i / (steps - 1)
                // alone would be 0 for all but the last index. Index 0 gives -1, 10 gives 0 and 20
                // gives 1, a spacing of 0.1.
                const Vec3 p = {-1.0f + 2.0f * i / (steps - 1), -1.0f + 2.0f * j / (steps - 1),
                                -1.0f + 2.0f * k / (steps - 1)};
                Vec3 g[2];
                // Fields change the colour in place, so each function needs its own copy with the
                // same starting value.
                Rgba colours[2] = {{0.9f, 0.45f, 0.18f, 0.9f}, {0.9f, 0.45f, 0.18f, 0.9f}};
                const float v0 = c.plain(p, g[0], colours[0]);
                const float v1 = c.prepared(p, g[1], colours[1]);
                // No tolerance: value, gradient and colour must all agree exactly, and a point
                // that differs in several of them counts once.
                const bool same = same_bits(v0, v1) && same_bits(g[0], g[1]) &&
                                  same_bits(colours[0], colours[1]);
                differing += same ? 0 : 1;
            }
        }
    }
    EXPECT_EQ(differing, 0);
}

INSTANTIATE_TEST_SUITE_P(Primitives, PreparedTest, ::testing::ValuesIn(preparedCases),
                         case_name<PreparedCase>);

TEST(PreparedConstants, PreparingLeavesTheParametersAlone)
{
    // A writable copy, so that any change made while preparing would show against the constant
    // axes below.
    Vec3 a[4] = {axes[0], axes[1], axes[2], axes[3]};
    ellipsoid_frame(a, radii);
    ellipsoid_frame(a + 2, radii + 3);
    for (int i = 0; i < 4; i++) {
        EXPECT_TRUE(same_bits(a[i], axes[i])) << "axis " << i;
    }
    const AxisLine line = axis_line(axis);
    EXPECT_TRUE(same_bits(line.start, axis[0]));
    // The square root of 0.36 + 1.44 + 0.36 = 2.16. The length is computed with rounding, hence a
    // comparison within a few units in the last place, while the start must be an exact copy.
    EXPECT_FLOAT_EQ(line.length, 1.4696938f);  // |(0.6, 1.2, -0.6)|
}

}  // namespace
