// One set of near-equality checks for the tests: GoogleTest assertions
// (non-fatal, EXPECT_*) over the project's vectors and colours.
//
// Two kinds of tolerance:
// - absolute: expect_vec3_near, expect_rgb_near and expect_rgba_near take
//   the largest difference allowed in each component, expected first;
// - float precision: EXPECT_FIELD_NEAR, EXPECT_VEC3_NEAR and
//   EXPECT_RGBA_NEAR allow float_tolerance(expected), about 1e-5 relative
//   with an absolute floor of 1e-5 near zero. They are macros, so that a
//   failure names the caller's line; actual comes first.
// And exact ones: expect_rgba_eq, and same_bits for a value that must stay
// untouched to the bit (a signed zero, a NaN's payload).
#ifndef TESTS_SUPPORT_NEAR_H
#define TESTS_SUPPORT_NEAR_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/vec3.h"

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

inline void expect_rgba_eq(const Rgba& expected, const Rgba& actual)
{
    EXPECT_EQ(expected.r, actual.r);
    EXPECT_EQ(expected.g, actual.g);
    EXPECT_EQ(expected.b, actual.b);
    EXPECT_EQ(expected.a, actual.a);
}

// About 1e-5 relative, with an absolute floor for values near zero.
inline float float_tolerance(float expected)
{
    return 1e-5f * std::fmax(1.0f, std::fabs(expected));
}

#define EXPECT_FIELD_NEAR(actual, expected) \
    EXPECT_NEAR((actual), (expected), float_tolerance(expected))

#define EXPECT_VEC3_NEAR(actual, expected)          \
    do {                                            \
        const Vec3 a_ = (actual);                   \
        const Vec3 e_ = (expected);                 \
        EXPECT_FIELD_NEAR(a_.x, e_.x) << "x";       \
        EXPECT_FIELD_NEAR(a_.y, e_.y) << "y";       \
        EXPECT_FIELD_NEAR(a_.z, e_.z) << "z";       \
    } while (0)

#define EXPECT_RGBA_NEAR(actual, expected)          \
    do {                                            \
        const Rgba a_ = (actual);                   \
        const Rgba e_ = (expected);                 \
        EXPECT_FIELD_NEAR(a_.r, e_.r) << "red";     \
        EXPECT_FIELD_NEAR(a_.g, e_.g) << "green";   \
        EXPECT_FIELD_NEAR(a_.b, e_.b) << "blue";    \
        EXPECT_FIELD_NEAR(a_.a, e_.a) << "alpha";   \
    } while (0)

template <typename T>
bool same_bits(const T& a, const T& b)
{
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

#endif
