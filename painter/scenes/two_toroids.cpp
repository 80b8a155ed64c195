// Scene 5, two interlocking rings of radius 0.6, each through the other's
// centre. Each ring's field is (rho^2 - 0.36)^2 + h^2, rho the distance from
// its centre within its plane and h the distance from that plane; the scene
// takes the smaller, ring 1 on ties, minus a thickness term. The true
// gradient of the chosen quartic; the colour passes through unchanged.
#include "common/vec_ops.h"
#include "painter/scenes/quartic.h"
#include "painter/scenes/scene_constants.h"
#include "painter/scenes/scenes.h"

// One ring's quartic and its true gradient.
static float ring_field(const Ring& ring, const Vec3& position, Vec3& gradient)
{
    return ring_quartic(vec_sub(position, ring.centre), ring.normal, 4.0f * radiusSq, gradient);
}

float two_toroids_scene(const Vec3& position, Vec3& gradient, Rgba&)
{
    float best = ring_field(rings[0], position, gradient);
    for (int i = 1; i < 2; ++i) {
        Vec3 candidateGradient;
        const float candidate = ring_field(rings[i], position, candidateGradient);
        if (candidate < best) {
            best = candidate;
            gradient = candidateGradient;
        }
    }
    return best - ringThickness;
}
