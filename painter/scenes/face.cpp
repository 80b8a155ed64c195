// Scene 12, the face: the blended head model dressed with teeth and hair,
// joined by union on the raw values (the head's value tends to 1 far away,
// the ellipsoids' grow without bound). Faces -x, y up. Writes all four colour
// components; the incoming colour is not read.
#include "painter/scenes/component.h"
#include "painter/scenes/scene_tables.h"
#include "painter/scenes/scenes.h"

static const Rgba unusedColour = {0.0f, 0.0f, 0.0f, 0.0f};  // the head sets its own

// kind, points, axes, numbers, colour, join.
const SceneComponent faceComponents[] = {
    // 1 head model
    {headKind, {}, {}, {}, unusedColour, startJoin},
    // 2 teeth block, its front at x = -0.45 showing through the mouth slit
    {ellipsoidKind, {{-0.08f, -0.6f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
     {0.37f, 0.27f, 0.2f}, {0.95f, 0.95f, 0.95f, 0.55f}, unionJoin},
    // 3 hair over the back and top of the cranium, its front at x = -0.15
    {ellipsoidKind, {{0.3f, 0.12f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
     {0.45f, 0.73f, 0.62f}, {0.05f, 0.05f, 0.05f, 0.55f}, unionJoin},
};

const int faceComponentCount = sizeof(faceComponents) / sizeof(faceComponents[0]);
static_assert(faceComponentCount <= maxSceneComponents, "scene table too long");
// Prepared once, before main.
static const PreparedScene faceScene = prepare_scene(faceComponents, faceComponentCount);

float face_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return prepared_composite_field(faceScene, position, gradient, colour);
}
