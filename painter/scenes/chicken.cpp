// Scene 10, the chicken: fourteen blended ellipsoids, two of them carving
// holes through the comb and the wattle. Faces -x, y up. Writes all four
// colour components; the incoming colour is not read.
#include "painter/scenes/blob_model.h"
#include "painter/scenes/scene_tables.h"
#include "painter/scenes/scenes.h"

static const Rgba featherColour = {0.75f, 0.55f, 0.25f, 0.1f};
static const Rgba wattleColour = {0.75f, 0.25f, 0.25f, 0.1f};
static const Rgba legColour = {1.0f, 0.39f, 0.25f, 0.7f};
static const Rgba footColour = {1.0f, 0.29f, 0.15f, 0.7f};
static const Rgba wingColour = {0.35f, 0.55f, 0.75f, 0.1f};
static const Rgba pupilColour = {0.1f, 0.1f, 0.1f, 0.9f};
static const Rgba eyeColour = {1.0f, 0.99f, 0.99f, 0.7f};
static const Rgba combColour = {0.85f, 0.35f, 0.15f, 0.5f};
static const Rgba beakColour = {0.95f, 0.15f, 0.05f, 0.5f};

static const int addWeight = 1;
static const int carveWeight = -2;

// centre, first and second axis, radii, colour (alpha = dominance), weight.
const BlobComponent chickenComponents[] = {
    // 0 body
    {{0.25f, 0.15f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.5f, 0.5f, 0.45f},
     featherColour, addWeight},
    // 1 wattle, thin in z
    {{-0.3f, -0.1f, 0.0f}, {{-0.25f, -0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.25f, 0.05f, 0.15f},
     wattleColour, addWeight},
    // 2 leg, 0.4 long along y
    {{0.3f, -0.6f, 0.0f}, {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {0.2f, 0.05f, 0.05f},
     legColour, addWeight},
    // 3 foot, a flat disc
    {{0.3f, -0.82f, 0.0f}, {{0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 0.0f}}, {0.08f, 0.18f, 0.18f},
     footColour, addWeight},
    // 4 wing (+z)
    {{0.32f, 0.2f, 0.6f}, {{0.3f, 1.0f, 0.0f}, {-1.0f, 0.0f, 1.3f}}, {0.4f, 0.05f, 0.15f},
     wingColour, addWeight},
    // 5 wing (-z), the mirror image of the first
    {{0.32f, 0.2f, -0.6f}, {{0.3f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.3f}}, {0.4f, 0.05f, 0.15f},
     wingColour, addWeight},
    // 6 pupil (+z)
    {{-0.32f, 0.2f, 0.25f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.14f, 0.09f, 0.09f},
     pupilColour, addWeight},
    // 7 pupil (-z)
    {{-0.32f, 0.2f, -0.25f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.14f, 0.09f, 0.09f},
     pupilColour, addWeight},
    // 8 eye (+z)
    {{-0.3f, 0.2f, 0.25f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.12f, 0.14f, 0.14f},
     eyeColour, addWeight},
    // 9 eye (-z)
    {{-0.3f, 0.2f, -0.25f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.12f, 0.14f, 0.14f},
     eyeColour, addWeight},
    // 10 comb, thin in z
    {{-0.42f, 0.6f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.2f, 0.2f, 0.05f},
     combColour, addWeight},
    // 11 beak
    {{-0.75f, 0.2f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.25f, 0.13f, 0.13f},
     beakColour, addWeight},
    // 12 hole through the wattle
    {{-0.3f, -0.1f, 0.0f}, {{-0.25f, -0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.1f, 0.18f, 0.05f},
     wattleColour, carveWeight},
    // 13 hole through the comb
    {{-0.42f, 0.6f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.08f, 0.08f, 0.15f},
     combColour, carveWeight},
};

const int chickenComponentCount =
    sizeof(chickenComponents) / sizeof(chickenComponents[0]);
static_assert(chickenComponentCount <= maxBlobComponents, "blend working arrays too small");
// Prepared once, before main.
static const PreparedBlobModel chickenModel =
    prepare_blob_model(chickenComponents, chickenComponentCount);

float chicken_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return prepared_blob_model_field(chickenModel, position, gradient, colour);
}
