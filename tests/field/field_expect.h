// Comparison helpers for the field tests: float-precision closeness for
// values, gradients and colours, and bit-for-bit equality for samples that
// must stay untouched.
#ifndef TESTS_FIELD_FIELD_EXPECT_H
#define TESTS_FIELD_FIELD_EXPECT_H

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/vec3.h"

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
