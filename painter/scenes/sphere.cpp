// Scene 1, the sphere: sphere_field about the origin with radius 0.6. Half
// the true gradient; the colour passes through unchanged.
#include "painter/scenes/scene_constants.h"
#include "painter/scenes/scenes.h"

static const Vec3 sphereCentre = {0.0f, 0.0f, 0.0f};

float sphere_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return sphere_field(position, gradient, colour, sphereCentre, sphereRadius);
}
