// Small vector and colour helpers shared by the field primitives. Internal to
// painter/field; every function is pure and works on 32-bit floats.
#ifndef PAINTER_FIELD_SLOT_OPS_H
#define PAINTER_FIELD_SLOT_OPS_H

#include "common/vec3.h"

static inline Vec3 vec_sub(const Vec3& a, const Vec3& b)
{
    return Vec3{a.x - b.x, a.y - b.y, a.z - b.z};
}

static inline Vec3 vec_scale(const Vec3& v, float s)
{
    return Vec3{v.x * s, v.y * s, v.z * s};
}

// Summed in the order x, y, z.
static inline float vec_dot(const Vec3& a, const Vec3& b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// All four components, alpha included, multiplied by factor.
static inline Rgba colour_scale(const Rgba& c, float factor)
{
    return Rgba{c.r * factor, c.g * factor, c.b * factor, c.a * factor};
}

#endif
