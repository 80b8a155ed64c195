// Brush seeding; see seed_brushes in brush.h.
#include <cmath>

#include "common/random.h"
#include "painter/brush/brush.h"

// Half the span of next_random: centres a draw on zero without reaching it.
static const float randomHalfSpan = 16383.5f;
static const float startWidth = 0.005f;

// Quadratic Bezier curve through control values c0, c1, c2 at t.
static float bezier2(float c0, float c1, float c2, float t)
{
    float s = 1.0f - t;
    return c0 * s * s + 2.0f * c1 * s * t + c2 * t * t;
}

static Vec3 random_direction(RandomSource& source)
{
    Vec3 d;
    d.x = static_cast<float>(next_random(source)) - randomHalfSpan;
    d.y = static_cast<float>(next_random(source)) - randomHalfSpan;
    d.z = static_cast<float>(next_random(source)) - randomHalfSpan;
    float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    d.x /= length;
    d.y /= length;
    d.z /= length;
    return d;
}

static void seed_one(Brush& b, RandomSource& source, bool random)
{
    if (random) {
        b.orientation = random_direction(source);
    } else {
        b.orientation = Vec3{0.0f, 0.0f, 1.0f};
    }
    b.width[0] = startWidth;

    float t1 = random_unit(source);
    b.tint.r = bezier2(0.1f, 0.6f, 0.9f, t1);
    float t2 = random_unit(source);
    b.tint.g = 0.1f * (1.0f - t2) + 0.8f * t2;
    float t3 = random_unit(source);
    b.tint.b = bezier2(0.1f, 0.4f, 0.9f, t3);
    b.tint.a = bezier2(0.3f, 0.5f, 0.7f, t3);

    // The order of the three draws (x, y, z) is part of the painting.
    b.position[0].x = random_signed(source);
    b.position[0].y = random_signed(source);
    b.position[0].z = random_signed(source);
}

void seed_brushes(Painting& painting, bool random)
{
    painting.currentSlot = 0;
    for (int i = 0; i < painting.params.brushCount; i++) {
        seed_one(painting.brushes[i], painting.random, random);
    }
}
