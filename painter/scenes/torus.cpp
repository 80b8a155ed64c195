// Scene 4, the torus: a quartic ring about the z axis, major radius 0.8.
// The true gradient of the quartic; the colour passes through unchanged.
#include "painter/scenes/scene_constants.h"
#include "painter/scenes/scenes.h"

float torus_scene(const Vec3& position, Vec3& gradient, Rgba&)
{
    const float x = position.x;
    const float y = position.y;
    const float z = position.z;
    const float s = x * x + y * y + z * z + torusRadiusSq - tubeRadiusSq;
    gradient.x = 4.0f * s * x - 8.0f * torusRadiusSq * x;
    gradient.y = 4.0f * s * y - 8.0f * torusRadiusSq * y;
    gradient.z = 4.0f * s * z;
    return s * s - 4.0f * torusRadiusSq * (x * x + y * y);
}
