// The head model: a human head with a neck, fourteen blended ellipsoids, one
// of them carving the mouth slit. Faces -x, y up. Not a catalogue scene by
// itself: the face scene builds on it. Writes all four colour components; the
// incoming colour is not read.
#include "painter/scenes/blob_model.h"
#include "painter/scenes/scene_tables.h"
#include "painter/scenes/scenes.h"

static const Rgba skinColour = {0.75f, 0.55f, 0.25f, 0.1f};
static const Rgba pupilColour = {0.1f, 0.1f, 0.1f, 0.9f};
static const Rgba eyeColour = {1.0f, 0.99f, 0.99f, 0.7f};
static const Rgba lipColour = {0.85f, 0.35f, 0.15f, 0.5f};
static const Rgba lowerFaceColour = {0.78f, 0.45f, 0.25f, 0.5f};

static const int addWeight = 1;
static const int carveWeight = -2;

// centre, first and second axis, radii, colour (alpha = dominance), weight.
const BlobComponent headComponents[] = {
    // 0 cranium
    {{0.25f, 0.15f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.5f, 0.5f, 0.45f},
     skinColour, addWeight},
    // 1 chin
    {{-0.25f, -0.9f, 0.0f}, {{0.6f, 0.7f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.33f, 0.25f, 0.2f},
     skinColour, addWeight},
    // 2 nose
    {{-0.51f, -0.06f, 0.0f}, {{-0.9f, -0.55f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.5f, 0.17f, 0.17f},
     skinColour, addWeight},
    // 3 ear (+z)
    {{0.12f, -0.15f, 0.63f}, {{0.3f, 1.0f, 0.0f}, {-1.0f, 0.0f, 1.3f}}, {0.3f, 0.05f, 0.15f},
     skinColour, addWeight},
    // 4 ear (-z), the mirror image of the first
    {{0.12f, -0.15f, -0.63f}, {{0.3f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.3f}}, {0.3f, 0.05f, 0.15f},
     skinColour, addWeight},
    // 5 pupil (+z)
    {{-0.32f, 0.18f, 0.22f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.14f, 0.09f, 0.09f},
     pupilColour, addWeight},
    // 6 pupil (-z)
    {{-0.32f, 0.18f, -0.22f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.14f, 0.09f, 0.09f},
     pupilColour, addWeight},
    // 7 eye (+z)
    {{-0.3f, 0.18f, 0.22f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.12f, 0.14f, 0.14f},
     eyeColour, addWeight},
    // 8 eye (-z)
    {{-0.3f, 0.18f, -0.22f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.12f, 0.14f, 0.14f},
     eyeColour, addWeight},
    // 9 lips
    {{-0.42f, -0.58f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.2f, 0.16f, 0.2f},
     lipColour, addWeight},
    // 10 mid-face
    {{-0.12f, -0.17f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.31f, 0.21f, 0.37f},
     lipColour, addWeight},
    // 11 lower face
    {{0.0f, -0.55f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.3f, 0.19f, 0.36f},
     lowerFaceColour, addWeight},
    // 12 neck
    {{0.3f, -0.9f, 0.0f}, {{0.25f, -0.5f, 0.0f}, {0.0f, 0.0f, 1.0f}}, {0.5f, 0.3f, 0.3f},
     skinColour, addWeight},
    // 13 mouth slit
    {{-0.45f, -0.59f, 0.0f}, {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}}, {0.42f, 0.08f, 0.14f},
     lipColour, carveWeight},
};

const int headComponentCount = sizeof(headComponents) / sizeof(headComponents[0]);
static_assert(headComponentCount <= maxBlobComponents, "blend working arrays too small");
// Prepared once, before main.
static const PreparedBlobModel headModel =
    prepare_blob_model(headComponents, headComponentCount);

float head_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    return prepared_blob_model_field(headModel, position, gradient, colour);
}
