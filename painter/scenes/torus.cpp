// Scene 4, the torus: a quartic ring about the z axis, major radius 0.8.
// The true gradient of the quartic; the colour passes through unchanged.
#include "painter/scenes/quartic.h"
#include "painter/scenes/scene_constants.h"
#include "painter/scenes/scenes.h"

float torus_scene(const Vec3& position, Vec3& gradient, Rgba&)
{
    return torus_quartic(position, 2, torusRadiusSq, tubeRadiusSq, gradient);
}
