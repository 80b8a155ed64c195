// Every field returns a fixed multiple of its true gradient: one half for the
// quadratic primitives (and the blends built on them), one for the
// plane-bounded ones. Checked against central differences of the value at
// points away from creases.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "painter/field/field.h"
#include "tests/support/case_name.h"

namespace {

const Vec3 origin = {0.0f, 0.0f, 0.0f};
// A sphere's value is |d|^2 - r^2, with d the offset from its centre. Its true gradient is 2d, and
// the primitive hands back d.
const float halfGradient = 0.5f;
const float trueGradient = 1.0f;
// Float rounding sets the lower limit: a value near 8 is rounded by up to about 5e-7, which
// dividing by twice the step turns into 2.4e-5, still far below the tolerance of 2e-3.
const float step = 0.01f;  // central differences are exact for quadratics and linear fields

float offset_sphere(const Vec3& p, Vec3& g, Rgba& c)
{
    return sphere_field(p, g, c, Vec3{1.0f, -2.0f, 0.5f}, 2.0f);
}

float half_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    // The inner centre sits 0.1 off the outer one, so the two terms differ in more than sign. At
    // (0.2, 0.1, -0.1) the inner term wins with gradient (-0.1, -0.1, 0.1); measured from the
    // outer centre it would be (-0.2, -0.1, 0.1).
    const Vec3 centres[2] = {origin, {0.1f, 0.0f, 0.0f}};
    const float radii[2] = {1.0f, 0.5f};
    return sphere_shell_field(p, g, c, centres, radii);
}

float centred_box(const Vec3& p, Vec3& g, Rgba& c)
{
    return box_field(p, g, c, origin, Vec3{1.0f, 2.0f, 4.0f});
}

float unit_pyramid(const Vec3& p, Vec3& g, Rgba& c)
{
    return pyramid_field(p, g, c, origin, Vec3{1.0f, 1.0f, 1.0f});
}

float wedge(const Vec3& p, Vec3& g, Rgba& c)
{
    return two_plane_field(p, g, c, Vec3{1.0f, 2.0f, 3.0f});
}

float oblique_cylinder(const Vec3& p, Vec3& g, Rgba& c)
{
    // The axis runs along (0, 3, 4) with length 5. This case's points lie 2.5, 6 and -1.2 along
    // it: beside the middle, past the far end and before the start.
    const Vec3 axis[2] = {{1.0f, 1.0f, 1.0f}, {1.0f, 4.0f, 5.0f}};
    return cylinder_field(p, g, c, axis, 0.5f);
}

float tilted_cone(const Vec3& p, Vec3& g, Rgba& c)
{
    // Length 9 in the direction (0, 0.6, 0.8). This case's points lie 4, 0.5 and 10 along it, so
    // the last is beyond the end.
    const Vec3 axis[2] = {origin, {0.0f, 5.4f, 7.2f}};
    return cone_field(p, g, c, axis, 0.5f);
}

float tube_along_z(const Vec3& p, Vec3& g, Rgba& c)
{
    const Vec3 axis[2] = {origin, {0.0f, 0.0f, 2.0f}};
    const float radii[2] = {1.0f, 0.5f};
    return tube_field(p, g, c, axis, radii);
}

float skewed_ellipsoid(const Vec3& p, Vec3& g, Rgba& c)
{
    // The axes are neither unit vectors nor perpendicular (their dot product is 0.7). As a local
    // they are rebuilt at each call, so nothing done to them in one evaluation can leak into the
    // next.
    Vec3 axes[2] = {{1.0f, 0.5f, 0.0f}, {0.2f, 1.0f, 0.3f}};
    const float radii[3] = {1.5f, 0.75f, 0.5f};
    return ellipsoid_field(p, g, c, Vec3{0.1f, 0.2f, 0.3f}, axes, radii);
}

float ellipsoid_shell(const Vec3& p, Vec3& g, Rgba& c)
{
    const Vec3 centres[2] = {origin, {0.1f, 0.0f, 0.0f}};
    // Axes go in pairs and radii in threes: the second ellipsoid takes axes[2], axes[3] and
    // radii[3] to radii[5].
    Vec3 axes[4] = {{1.0f, 1.0f, 0.0f}, {-1.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}};
    const float radii[6] = {2.0f, 1.0f, 1.5f, 0.6f, 0.5f, 0.4f};
    return ellipsoid_shell_field(p, g, c, centres, axes, radii);
}

// Two spheres blended in pairs: the value is negative inside.
float blended_pair(const Vec3& p, Vec3& g, Rgba& c)
{
    float values[3];
    Vec3 gradients[3];
    values[0] = sphere_field(p, gradients[0], c, Vec3{-0.5f, 0.0f, 0.0f}, 0.6f);
    values[1] = sphere_field(p, gradients[1], c, Vec3{0.6f, 0.1f, 0.0f}, 0.5f);
    // The blend overwrites slot 0 with its result, so the first sphere's own value and gradient
    // are gone after this call.
    blob_pair_blend(values, gradients);
    g = gradients[0];
    return values[0];
}

// One sphere added, one carved, blended with colours: the value is positive
// inside.
float carved_blob(const Vec3& p, Vec3& g, Rgba& c)
{
    float values[3];
    Vec3 gradients[3];
    Rgba colours[3] = {c, c, c};
    const int weights[2] = {1, -2};
    values[0] = sphere_field(p, gradients[0], c, origin, 1.0f);
    values[1] = sphere_field(p, gradients[1], c, Vec3{0.8f, 0.3f, 0.0f}, 0.4f);
    // Here the result goes to slot 2, one past the two inputs, which is why the arrays hold three
    // entries.
    blob_blend(values, gradients, colours, weights, 2);
    g = gradients[2];
    return values[2];
}

struct ScaleCase {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* name;
    SceneFunction field;
    float multiple;
    Vec3 points[3];
};

// A point must keep the same winning term within one step on either side along x, y and z. Across
// a switch the difference would average two slopes and match neither.
const ScaleCase scaleCases[] = {
    {"Sphere", offset_sphere, halfGradient, {{2.0f, 0.0f, 0.0f}, {-0.3f, 0.7f, 1.1f}, {1.0f, -2.5f, 3.0f}}},
    {"SphereShell", half_shell, halfGradient, {{1.5f, 0.3f, 0.2f}, {0.2f, 0.1f, -0.1f}, {0.0f, 0.0f, 0.9f}}},
    {"Box", centred_box, trueGradient, {{0.5f, 0.2f, 0.3f}, {0.1f, -1.5f, 0.2f}, {0.2f, 0.3f, -3.5f}}},
    {"Pyramid", unit_pyramid, trueGradient, {{0.0f, 0.5f, -0.75f}, {0.0f, -0.5f, 0.0f}, {0.8f, 0.3f, 0.0f}}},
    {"TwoPlane", wedge, trueGradient, {{0.0f, 1.1f, 3.0f}, {1.0f, 3.0f, -5.0f}, {1.5f, 2.0f, 0.0f}}},
    {"Cylinder", oblique_cylinder, halfGradient, {{1.25f, 2.5f, 3.0f}, {1.0f, 4.6f, 5.8f}, {1.1f, 0.2f, 0.1f}}},
    {"Cone", tilted_cone, halfGradient, {{1.0f, 2.4f, 3.2f}, {0.0f, 0.3f, 0.4f}, {0.1f, 6.0f, 8.0f}}},
    {"Tube", tube_along_z, halfGradient, {{0.25f, 0.0f, 1.0f}, {0.9f, 0.1f, 1.0f}, {0.75f, 0.0f, 2.25f}}},
    {"Ellipsoid", skewed_ellipsoid, halfGradient, {{0.3f, 0.7f, 0.9f}, {1.2f, -0.4f, 0.1f}, {-0.5f, 0.5f, 0.5f}}},
    {"EllipsoidShell", ellipsoid_shell, halfGradient, {{0.2f, 0.1f, 0.0f}, {1.5f, 1.2f, 0.3f}, {0.1f, 0.0f, 0.3f}}},
    {"BlobPairOfSpheres", blended_pair, halfGradient, {{0.0f, 0.3f, 0.0f}, {-1.2f, 0.1f, 0.4f}, {0.9f, -0.2f, 0.1f}}},
    {"BlobBlendAddAndCarve", carved_blob, halfGradient, {{0.0f, 0.5f, 0.2f}, {0.9f, 0.3f, 0.1f}, {-1.1f, 0.0f, 0.3f}}},
};

class GradientScaleTest : public ::testing::TestWithParam<ScaleCase> {};

// Starts from the same colour as the test body, so only the position varies between the two values
// of a difference.
float value_at(SceneFunction field, Vec3 p)
{
    Vec3 g;
    Rgba c = {0.95f, 0.95f, 0.95f, 0.5f};
    return field(p, g, c);
}

TEST_P(GradientScaleTest, IsTheStatedMultipleOfTheCentralDifference)
{
    const ScaleCase& sc = GetParam();
    for (const Vec3& p : sc.points) {
        // A component the field fails to write stays at 99 and misses the expected value.
        Vec3 gradient = {99.0f, 99.0f, 99.0f};
        Rgba colour = {0.95f, 0.95f, 0.95f, 0.5f};
        sc.field(p, gradient, colour);
        const float returned[3] = {gradient.x, gradient.y, gradient.z};
        for (int k = 0; k < 3; k++) {
            Vec3 ahead = p;
            Vec3 behind = p;
            (&ahead.x)[k] += step;
            (&behind.x)[k] -= step;
            // Adding the step to a float coordinate rounds, so the distance really covered is
            // measured and used as the divisor instead of 0.02.
            const double stepTaken = (double)(&ahead.x)[k] - (double)(&behind.x)[k];
            const double numeric = ((double)value_at(sc.field, ahead) - (double)value_at(sc.field, behind)) / stepTaken;
            // For the sphere at (2, 0, 0) the x offset is 1: (1.01^2 - 0.99^2) / 0.02 = 2, and
            // half of that is the 1 returned.
            const double expected = sc.multiple * numeric;
            // The tolerance is absolute, 0.002, up to a magnitude of 1 and relative beyond it, so
            // components that should be zero can be checked too.
            EXPECT_NEAR(returned[k], expected, 2e-3 * std::fmax(1.0, std::fabs(expected)))
                << "point (" << p.x << ", " << p.y << ", " << p.z << ") component " << k;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, GradientScaleTest, ::testing::ValuesIn(scaleCases),
                         case_name<ScaleCase>);

}  // namespace
