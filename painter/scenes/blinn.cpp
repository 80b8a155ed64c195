// Scene 8, "Blinn": two balls of different sizes joined smoothly by the
// pairwise blob blend through a thin neck near the origin. The colour is a
// constant grey in red, green and blue; the caller's alpha is left as it came.
#include "painter/scenes/scene_constants.h"
#include "painter/scenes/scenes.h"

float blinn_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    float values[3];  // two inputs, then the blend's working slot
    Vec3 gradients[3];
    for (int i = 0; i < 2; ++i) {
        values[i] = sphere_field(position, gradients[i], colour, blinnBalls[i].centre,
                                 blinnBalls[i].radius);
    }
    blob_pair_blend(values, gradients);
    gradient = gradients[0];
    colour.r = blinnGrey;
    colour.g = blinnGrey;
    colour.b = blinnGrey;
    return values[0];
}
