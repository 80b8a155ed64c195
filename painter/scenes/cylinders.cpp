// Scene 7, the cylinders: a thick upright cylinder with a thin rod through it
// along z, joined by union. Writes red, green and blue only; the caller's
// alpha is left as it came.
#include "painter/scenes/component.h"
#include "painter/scenes/scene_tables.h"
#include "painter/scenes/scenes.h"

// kind, points (axis ends), axes, numbers (radius), colour, join.
const SceneComponent cylinderComponents[] = {
    // thick upright cylinder
    {cylinderKind, {{0.0f, 0.95f, 0.0f}, {0.0f, -0.95f, 0.0f}}, {}, {0.3f},
     {0.0f, 0.9f, 0.5f, 0.5f}, startJoin},
    // thin rod along z
    {cylinderKind, {{0.0f, 0.0f, -0.9f}, {0.0f, 0.0f, 0.9f}}, {}, {0.1f},
     {0.7f, 0.7f, 0.3f, 0.5f}, unionJoin},
};

const int cylinderComponentCount =
    sizeof(cylinderComponents) / sizeof(cylinderComponents[0]);
static_assert(cylinderComponentCount <= maxSceneComponents, "scene table too long");
// Prepared once, before main.
static const PreparedScene cylinderScene =
    prepare_scene(cylinderComponents, cylinderComponentCount);

float cylinders_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return prepared_composite_field_rgb(cylinderScene, position, gradient, colour);
}
