// Helpers shared by the scene tests.
#ifndef TESTS_SCENES_SCENE_TEST_UTIL_H
#define TESTS_SCENES_SCENE_TEST_UTIL_H

#include <gtest/gtest.h>

#include "painter/scenes/scenes.h"

// Compares vectors and colours field by field with checks that let the test go on, so one call can
// report several fields, at lines in this header and not at the caller's.
inline void expect_vec3_near(const Vec3& expected, const Vec3& actual, float tolerance)
{
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

inline void expect_rgb_near(const Rgba& expected, const Rgba& actual, float tolerance)
{
    EXPECT_NEAR(expected.r, actual.r, tolerance);
    EXPECT_NEAR(expected.g, actual.g, tolerance);
    EXPECT_NEAR(expected.b, actual.b, tolerance);
}

inline void expect_rgba_near(const Rgba& expected, const Rgba& actual, float tolerance)
{
    expect_rgb_near(expected, actual, tolerance);
    EXPECT_NEAR(expected.a, actual.a, tolerance);
}

// Uses ==, so 0.0f and -0.0f count as equal and a NaN never matches.
inline void expect_rgba_eq(const Rgba& expected, const Rgba& actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
    EXPECT_EQ(expected.a, actual.a);
}

#endif
