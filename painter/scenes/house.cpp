// Scene 3, the house landscape: ten primitives joined by union, closed from
// outside by an inverted sky sphere. y up, the house at the origin. Writes
// red, green and blue only; the caller's alpha is left as it came.
#include "painter/scenes/component.h"
#include "painter/scenes/scene_tables.h"
#include "painter/scenes/scenes.h"

static const Rgba trunkColour = {0.4f, 0.4f, 0.2f, 0.5f};
static const Rgba greenColour = {0.25f, 0.55f, 0.25f, 0.5f};
static const Rgba cloudColour = {0.95f, 0.95f, 0.95f, 0.5f};
static const Rgba blueColour = {0.3f, 0.3f, 0.55f, 0.5f};
static const Rgba wallColour = {0.4f, 0.5f, 0.4f, 0.5f};
static const Rgba roofColour = {0.4f, 0.2f, 0.1f, 0.8f};
static const Rgba skyColour = {0.05f, 0.25f, 0.45f, 0.5f};

// kind, points, axes, numbers, colour, join.
const SceneComponent houseComponents[] = {
    // 1 tree trunk, from y = -0.25 down into the ground
    {cylinderKind, {{0.9f, -0.25f, 0.0f}, {0.9f, -0.95f, 0.0f}}, {}, {0.05f},
     trunkColour, startJoin},
    // 2 tree crown: the cone from a ninth below the apex down to y = -0.3
    {coneKind, {{0.9f, 0.95f, 0.0f}, {0.9f, -0.3f, 0.0f}}, {}, {0.3f},
     greenColour, unionJoin},
    // 3 ground: the top of a large sphere, at y = -0.5
    {sphereKind, {{0.0f, -5.0f, 0.0f}}, {}, {4.5f}, greenColour, unionJoin},
    // 4 bush
    {sphereKind, {{-0.9f, -0.4f, 0.0f}}, {}, {0.45f}, greenColour, unionJoin},
    // 5 second bush
    {sphereKind, {{-0.8f, -1.2f, 0.5f}}, {}, {0.8f}, greenColour, unionJoin},
    // 6 cloud
    {sphereKind, {{-1.2f, 0.4f, -1.0f}}, {}, {0.8f}, cloudColour, unionJoin},
    // 7 blue sphere
    {sphereKind, {{0.8f, 0.2f, -1.1f}}, {}, {0.5f}, blueColour, unionJoin},
    // 8 walls: centre, half-size
    {boxKind, {{0.0f, -0.2f, 0.0f}, {0.35f, 0.45f, 0.35f}}, {}, {}, wallColour, unionJoin},
    // 9 roof: base centre, (base half-width x, height, base half-width z)
    {pyramidKind, {{0.0f, 0.1f, 0.0f}, {0.5f, 0.9f, 0.5f}}, {}, {}, roofColour, unionJoin},
    // 10 sky: everything outside this sphere is solid
    {sphereKind, {{0.0f, 0.0f, 3.0f}}, {}, {4.5f}, skyColour, negatedUnionJoin},
};

const int houseComponentCount = sizeof(houseComponents) / sizeof(houseComponents[0]);
static_assert(houseComponentCount <= maxSceneComponents, "scene table too long");
// Prepared once, before main.
static const PreparedScene houseScene = prepare_scene(houseComponents, houseComponentCount);

float house_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return prepared_composite_field_rgb(houseScene, position, gradient, colour);
}
