// Scene 2, the cowboy: a caricature head under a hat, nineteen primitives
// joined in one fixed order. Faces -x, y up. Writes all four colour
// components; the incoming colour never shows.
#include "painter/scenes/component.h"
#include "painter/scenes/scene_tables.h"
#include "painter/scenes/scenes.h"

static const Rgba hatColour = {0.4f, 0.4f, 0.2f, 0.5f};
static const Rgba skinColour = {0.75f, 0.55f, 0.25f, 0.5f};
static const Rgba mouthColour = {0.75f, 0.25f, 0.15f, 0.5f};
static const Rgba teethColour = {0.95f, 0.95f, 0.95f, 0.5f};
static const Rgba eyeColour = {0.99f, 0.99f, 0.99f, 0.5f};
static const Rgba pupilColour = {0.1f, 0.1f, 0.1f, 0.5f};
static const Rgba greenColour = {0.25f, 0.55f, 0.25f, 0.5f};
static const Rgba holeColour = {0.3f, 0.3f, 0.1f, 0.5f};
static const float hollowShade = 0.2f;  // crown hollow: crown colour times this
static const Rgba hollowColour = {hatColour.r * hollowShade, hatColour.g * hollowShade,
                                  hatColour.b * hollowShade, hatColour.a * hollowShade};

// kind, points, axes, numbers, colour, join. Rows 16 to 19 cut everything
// above them, the hat included.
const SceneComponent cowboyComponents[] = {
    // 1 hat brim: a ring 0.1 thick, inner radius 0.2
    {tubeKind, {{0.01f, 0.0f, 0.0f}, {-0.01f, -0.1f, 0.0f}}, {}, {0.75f, 0.2f},
     hatColour, startJoin},
    // 2 neck
    {cylinderKind, {{0.15f, -1.0f, 0.0f}, {0.4f, -1.5f, 0.0f}}, {}, {0.3f},
     skinColour, unionJoin},
    // 3 head
    {ellipsoidKind, {{0.0f, -0.65f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
     {0.48f, 0.65f, 0.4f}, skinColour, unionJoin},
    // 4 mouth: keeps the head outside the wedge, whose faces take this colour
    {twoPlaneKind, {{-0.15f, -0.6f, 0.0f}}, {}, {}, mouthColour, intersectJoin},
    // 5 teeth, added after the cut so they show inside it
    {ellipsoidKind, {{0.0f, -0.65f, 0.0f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
     {0.42f, 0.4f, 0.3f}, teethColour, unionJoin},
    // 6 eye (+z)
    {sphereKind, {{-0.26f, -0.35f, 0.15f}}, {}, {0.18f}, eyeColour, unionJoin},
    // 7 eye (-z)
    {sphereKind, {{-0.26f, -0.35f, -0.15f}}, {}, {0.18f}, eyeColour, unionJoin},
    // 8 pupil (+z)
    {ellipsoidKind, {{-0.34f, -0.33f, 0.22f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
     {0.16f, 0.1f, 0.1f}, pupilColour, unionJoin},
    // 9 pupil (-z)
    {ellipsoidKind, {{-0.34f, -0.33f, -0.22f}}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
     {0.16f, 0.1f, 0.1f}, pupilColour, unionJoin},
    // 10 chin
    {ellipsoidKind, {{-0.15f, -1.1f, 0.0f}}, {{0.6f, 0.7f, 0.0f}, {0.0f, 0.0f, 1.0f}},
     {0.35f, 0.25f, 0.25f}, skinColour, unionJoin},
    // 11 ear (+z): outer then inner centre; outer then inner axis pair
    {ellipsoidShellKind, {{0.12f, -0.45f, 0.35f}, {0.1f, -0.43f, 0.35f}},
     {{0.3f, 1.0f, 0.3f}, {1.0f, 0.0f, 0.3f}, {0.3f, 1.0f, 0.3f}, {1.0f, 0.0f, 0.3f}},
     {0.35f, 0.08f, 0.25f, 0.3f, 0.09f, 0.2f}, skinColour, unionJoin},
    // 12 ear (-z): not the mirror of the first, its second axes are the same
    {ellipsoidShellKind, {{0.12f, -0.45f, -0.35f}, {0.1f, -0.43f, -0.35f}},
     {{0.3f, 1.0f, -0.3f}, {1.0f, 0.0f, 0.3f}, {0.3f, 1.0f, -0.3f}, {1.0f, 0.0f, 0.3f}},
     {0.35f, 0.08f, 0.25f, 0.3f, 0.09f, 0.2f}, skinColour, unionJoin},
    // 13 nose: a long cone, apex forward
    {coneKind, {{-1.0f, -0.85f, 0.0f}, {-0.1f, -0.3f, 0.0f}}, {}, {0.3f},
     skinColour, unionJoin},
    // 14 hollow ball on the crown
    {sphereShellKind, {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {}, {0.25f, 0.2f},
     greenColour, unionJoin},
    // 15 hat crown
    {cylinderKind, {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {}, {0.25f},
     hatColour, unionJoin},
    // 16 crown hollow
    {cylinderKind, {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {}, {0.2f},
     hollowColour, subtractJoin},
    // 17 bite out of the crown, also notching the brim
    {sphereKind, {{-0.7f, 0.6f, 0.1f}}, {}, {0.75f}, greenColour, subtractJoin},
    // 18 brim hole (+z)
    {cylinderKind, {{-0.1f, 0.1f, 0.46f}, {-0.1f, -0.2f, 0.46f}}, {}, {0.05f},
     holeColour, subtractJoin},
    // 19 brim hole (-z)
    {cylinderKind, {{-0.15f, 0.1f, -0.53f}, {-0.15f, -0.2f, -0.53f}}, {}, {0.05f},
     holeColour, subtractJoin},
};

const int cowboyComponentCount =
    sizeof(cowboyComponents) / sizeof(cowboyComponents[0]);
static_assert(cowboyComponentCount <= maxSceneComponents, "scene table too long");
// Prepared once, before main.
static const PreparedScene cowboyScene = prepare_scene(cowboyComponents, cowboyComponentCount);

float cowboy_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return prepared_composite_field(cowboyScene, position, gradient, colour);
}
