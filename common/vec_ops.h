// Small vector and colour operations on the shared value types, all on
// 32-bit floats. Sums run in the order x, y, z (r, g, b, a); callers that must
// reproduce a particular rounding rely on that.
#ifndef COMMON_VEC_OPS_H
#define COMMON_VEC_OPS_H

#include <cmath>

#include "common/vec3.h"

inline Vec3 vec_add(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x + b.x, a.y + b.y, a.z + b.z};
}

inline Vec3 vec_sub(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

inline Vec3 vec_scale(const Vec3& v, float s)
{
    return Vec3{v.x * s, v.y * s, v.z * s};
}

inline float vec_dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Right-handed: vec_cross(x axis, y axis) is the z axis.
inline Vec3 vec_cross(const Vec3& a, const Vec3& b)
{
    return Vec3{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline float vec_length(const Vec3& v)
{
    return std::sqrt(vec_dot(v, v));
}

// All four components, alpha included, multiplied by factor.
inline Rgba colour_scale(const Rgba& c, float factor)
{
    return Rgba{c.r * factor, c.g * factor, c.b * factor, c.a * factor};
}

#endif
