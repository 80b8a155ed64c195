// Scene dispatch by number; see scenes.h.
#include "painter/scenes/scenes.h"

static const Vec3 sphereCentre = {0.0f, 0.0f, 0.0f};
static const float sphereRadius = 0.6f;

float sphere_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return sphere_field(position, gradient, colour, sphereCentre, sphereRadius);
}

SceneFunction scene_function(int)
{
    return sphere_scene;
}
