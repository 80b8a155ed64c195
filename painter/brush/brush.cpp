// Brush records, painting parameters, the painter's random draws and the
// vector routines; see brush.h.
#include "painter/brush/brush.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "common/random.h"
#include "common/vec_ops.h"

// Floor of normalize3's divisor.
static const float minLength = 0.00001f;
// 1/32767 rounded to a 32-bit float.
static const float randomScale = 1.0f / 32767.0f;

float random_unit(RandomSource& random)
{
    return static_cast<float>(next_random(random)) * randomScale;
}

float random_signed(RandomSource& random)
{
    return 2.0f * random_unit(random) - 1.0f;
}

void report_short_length(float length)
{
    printf("sqrt=%f \n", length);
}

bool normalize3_silent(Vec3& v, float& length)
{
    length = std::sqrt(0.0f + v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test also catches a NaN length, which a plain length < minLength would let
    // through as the divisor.
    const bool floored = !(length >= minLength);
    // A vector shorter than the floor stays shorter than one: (0.000003, 0, 0) becomes about (0.3,
    // 0, 0), and a zero vector stays zero.
    const float divisor = floored ? minLength : length;
    v.x /= divisor;
    v.y /= divisor;
    v.z /= divisor;
    return floored;
}

float normalize3(Vec3& v)
{
    float length = 0.0f;
    if (normalize3_silent(v, length)) {
        report_short_length(length);
        // The caller gets the divisor used, while the printed line shows the measured length.
        return minLength;
    }
    return length;
}

float surface_distance(float value, const Vec3& gradient)
{
    const float length = vec_length(gradient);
    const float distance = std::fabs(value) / length;
    // Zero over a zero gradient is NaN, which never equals itself, so such a point counts as
    // infinitely far.
    return distance == distance ? distance : INFINITY;
}

Painting::Painting()
{
    if (!size_painting(*this, params.brushCount)) {
        params.brushCount = 0;
    }
}

bool size_painting(Painting& painting, int count)
{
    if (count < 1 || count > maxBrushes) {
        return false;
    }
    const size_t n = static_cast<size_t>(count);
    // An unchanged count keeps the arrays and their contents; a new count replaces them without
    // copying old brushes.
    if (painting.brushes.size() != n) {
        BrushArray brushes;
        RibbonCorners corners;
        ZeroedArray<bool> hidden;
        // Everything is allocated into locals first, so a failure leaves the painting's arrays and
        // count untouched.
        if (!brushes.allocate(n) || !corners.positions.allocate(n) ||
            !corners.normals.allocate(n) || !hidden.allocate(n)) {
            return false;
        }
        painting.brushes = std::move(brushes);
        painting.ribbonCorners = std::move(corners);
        painting.hidden = std::move(hidden);
    }
    painting.params.brushCount = count;
    return true;
}
