// The row loops behind the composite and blended scenes: ties keep the
// earlier row, a subtraction cuts every row before it and none after it, and
// the ellipsoid rows normalise their axes in the table.
#include <cmath>

#include <gtest/gtest.h>

#include "painter/scenes/blob_model.h"
#include "painter/scenes/component.h"
#include "painter/scenes/scenes.h"
#include "tests/support/near.h"

namespace {

const Rgba red = {1.0f, 0.0f, 0.0f, 0.25f};
const Rgba green = {0.0f, 1.0f, 0.0f, 0.5f};
const Rgba blue = {0.0f, 0.0f, 1.0f, 0.75f};
const Vec3 origin = {0.0f, 0.0f, 0.0f};

SceneComponent sphere_row(float radius, Rgba colour, JoinKind join)
{
    return {sphereKind, {origin}, {}, {radius}, colour, join};
}

struct Sample {
    float value;
    Vec3 gradient;
    Rgba colour;
};

Sample evaluate(SceneComponent rows[], int count, const Vec3& p)
{
    Sample s;
    s.colour = {0.3f, 0.3f, 0.3f, 0.3f};
    s.value = composite_field(rows, count, p, s.gradient, s.colour);
    return s;
}

TEST(CompositeField, TiesKeepTheEarlierRow)
{
    const JoinKind joins[] = {unionJoin, intersectJoin};
    for (JoinKind join : joins) {
        SceneComponent rows[] = {sphere_row(0.5f, red, startJoin), sphere_row(0.5f, green, join)};
        const Sample s = evaluate(rows, 2, {0.2f, 0.1f, 0.0f});
        EXPECT_FLOAT_EQ(0.05f - 0.25f, s.value);
        expect_rgba_eq(red, s.colour);
    }
}

TEST(CompositeField, UnionAndIntersectionTakeTheStrictWinner)
{
    SceneComponent unionRows[] = {sphere_row(0.5f, red, startJoin),
                                  sphere_row(0.6f, green, unionJoin)};
    expect_rgba_eq(green, evaluate(unionRows, 2, {0.2f, 0.0f, 0.0f}).colour);
    SceneComponent intersectRows[] = {sphere_row(0.5f, red, startJoin),
                                      sphere_row(0.6f, green, intersectJoin)};
    expect_rgba_eq(red, evaluate(intersectRows, 2, {0.2f, 0.0f, 0.0f}).colour);
}

// A ball with a hollow cut out of it, then a small ball added back inside
// the hollow: the cut shapes the big ball but not the later small one.
TEST(CompositeField, SubtractionCutsOnlyEarlierRows)
{
    SceneComponent rows[] = {sphere_row(1.0f, red, startJoin),
                             sphere_row(0.5f, green, subtractJoin),
                             sphere_row(0.25f, blue, unionJoin)};
    const Sample centre = evaluate(rows, 3, origin);
    EXPECT_FLOAT_EQ(-0.0625f, centre.value);
    expect_rgba_eq(blue, centre.colour);

    const Sample hollow = evaluate(rows, 3, {0.4f, 0.0f, 0.0f});
    EXPECT_NEAR(0.09f, hollow.value, 1e-6f);
    expect_vec3_near({-0.4f, 0.0f, 0.0f}, hollow.gradient, 0.0f);
    expect_rgba_eq(green, hollow.colour);

    const Sample wall = evaluate(rows, 3, {0.8f, 0.0f, 0.0f});
    EXPECT_NEAR(-0.36f, wall.value, 1e-6f);
    expect_rgba_eq(red, wall.colour);
}

// A negated row joined by union makes everything outside it solid.
TEST(CompositeField, NegatedUnionIsSolidOutside)
{
    SceneComponent rows[] = {sphere_row(1.0f, red, startJoin),
                             sphere_row(2.0f, green, negatedUnionJoin)};
    const Sample outside = evaluate(rows, 2, {3.0f, 0.0f, 0.0f});
    EXPECT_FLOAT_EQ(-5.0f, outside.value);
    expect_vec3_near({-3.0f, 0.0f, 0.0f}, outside.gradient, 0.0f);
    expect_rgba_eq(green, outside.colour);
    expect_rgba_eq(red, evaluate(rows, 2, origin).colour);
}

TEST(CompositeField, HeadRowIsTheHeadModel)
{
    SceneComponent rows[] = {{headKind, {}, {}, {}, red, startJoin}};
    const Vec3 p = {-0.2f, -0.1f, 0.05f};
    Vec3 headGradient;
    Rgba headColour = blue;
    const float head = head_scene(p, headGradient, headColour);
    const Sample s = evaluate(rows, 1, p);
    EXPECT_EQ(head, s.value);
    expect_vec3_near(headGradient, s.gradient, 0.0f);
    expect_rgba_near(headColour, s.colour, 0.0f);
}

// The ellipsoid normalises a copy of the row's axes: the row stays as given
// and a second evaluation repeats the first bit for bit, also for axes whose
// normalisation is not exact.
TEST(CompositeField, EllipsoidRowsKeepTheirAxesAndRepeatExactly)
{
    SceneComponent rows[] = {{ellipsoidKind, {origin}, {{0.3f, 1.0f, 0.3f}, {1.0f, 0.0f, 0.3f}},
                              {1.0f, 0.5f, 0.25f}, red, startJoin}};
    const Vec3 p = {0.5f, 0.5f, 0.1f};
    const Sample first = evaluate(rows, 1, p);
    const Sample second = evaluate(rows, 1, p);
    expect_vec3_near({0.3f, 1.0f, 0.3f}, rows[0].axes[0], 0.0f);
    expect_vec3_near({1.0f, 0.0f, 0.3f}, rows[0].axes[1], 0.0f);
    EXPECT_EQ(first.value, second.value);
    expect_vec3_near(first.gradient, second.gradient, 0.0f);
}

// One ellipsoid of value v: the model gives 1 - exp(-v), gradient
// exp(-v) * g and the row's own colour; a carving row of weight -2 on top
// subtracts twice its density.
TEST(BlobModelField, SingleRowAndCarvingRow)
{
    BlobComponent rows[] = {
        {origin, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {1.0f, 1.0f, 1.0f}, red, 1},
        {origin, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.5f, 0.5f, 0.5f}, green, -2},
    };
    const Vec3 p = {0.5f, 0.0f, 0.0f};
    Vec3 gradient;
    Rgba colour = blue;
    const float single = blob_model_field(rows, 1, p, gradient, colour);
    const float density = std::exp(0.75f);  // v = 0.25 - 1
    EXPECT_NEAR(1.0f - density, single, 1e-5f);
    expect_vec3_near({density * 0.5f, 0.0f, 0.0f}, gradient, 1e-5f);
    expect_rgba_near(red, colour, 1e-6f);

    const float carved = blob_model_field(rows, 2, p, gradient, colour);
    EXPECT_NEAR(1.0f - density + 2.0f, carved, 1e-5f);  // v = 0 for the carving row
}

}  // namespace
