// Scene 6, four separate balls of radius 0.3 around the origin; the smallest
// value wins, the earliest ball on ties. Half the true gradient; the colour
// passes through unchanged.
#include "painter/scenes/scene_constants.h"
#include "painter/scenes/scenes.h"

float four_spheres_scene(const Vec3& position, Vec3& gradient, Rgba&)
{
    float best = 0.0f;
    for (int i = 0; i < 4; ++i) {
        const Vec3 d = {position.x - ballCentres[i].x, position.y - ballCentres[i].y,
                        position.z - ballCentres[i].z};
        const float value = d.x * d.x + d.y * d.y + d.z * d.z - radiusSq;
        if (i == 0 || value < best) {
            best = value;
            gradient = d;
        }
    }
    return best;
}
