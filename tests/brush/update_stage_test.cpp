// The update stage over worker threads against the sequential update pass:
// after many frames every brush record, every ribbon corner and the random
// source are bit for bit the same, for several scenes (those that write only
// red, green and blue among them), both styles, jitter and width swing on,
// and any thread count. Also: the colour rule that makes this possible holds
// for every catalogue scene.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "common/random.h"
#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/scenes/scene_field.h"
#include "painter/scenes/scenes.h"
#include "tests/support/case_name.h"

namespace {

const int frames = 60;  // well past one turn of the history ring

struct StageCase {
    const char* name;
    int sceneId;
    int style;
    int brushCount;
    int mosaic;
    const char* sceneText;  // a scene file painted instead of sceneId, or null
};

// Formula rows evaluated on every worker's lane, beside primitive rows.
const char gyroidBall[] =
    "painter-scene 1\n"
    "expression \"sin(9*x)*cos(9*y)+sin(9*y)*cos(9*z)+sin(9*z)*cos(9*x)\" colour 0.3 0.6 0.8 0.5\n"
    "intersect sphere centre 0 0 0 radius 0.7\n"
    "union expression \"x^2+y^2+(z-0.2)^2-0.09\" colour 0.9 0.4 0.2 0.6\n";

const StageCase stageCases[] = {
    {"FaceRibbon", faceSceneId, ribbon, 4000, 0, nullptr},
    {"FacePaint", faceSceneId, paint, 1000, 0, nullptr},
    {"HouseRibbonMosaic", houseSceneId, ribbon, 1500, 1, nullptr},
    {"HousePaint", houseSceneId, paint, 777, 0, nullptr},
    {"CylindersRibbon", cylindersSceneId, ribbon, 1234, 0, nullptr},
    {"CylindersPaint", cylindersSceneId, paint, 100, 0, nullptr},
    {"BlinnRibbon", blinnSceneId, ribbon, 333, 0, nullptr},
    {"CowboyPaint", cowboySceneId, paint, 500, 0, nullptr},
    {"SphereRibbonFewBrushes", sphereSceneId, ribbon, 5, 0, nullptr},
    {"TorusRibbonOneBrush", torusSceneId, ribbon, 1, 0, nullptr},
    {"SceneFilePaint", sceneFileSceneId, paint, 3000, 0, gyroidBall},
    {"SceneFileRibbon", sceneFileSceneId, ribbon, 777, 0, gyroidBall},
};

struct Corners {
    Vec3 corner[4];
};

struct Snapshot {
    std::vector<Brush> brushes;
    std::vector<Corners> positions;
    std::vector<Corners> normals;
    unsigned int randomState;
    int currentSlot;
};

// A painting of its own for each run, and the frame state its stages use.
struct Stage {
    std::unique_ptr<Painting> painting = std::make_unique<Painting>();
    std::unique_ptr<FrameState> frame = std::make_unique<FrameState>();
};

// Snapshots of the two runs being compared; overwritten by every test.
Snapshot sequential;
Snapshot staged;

void start(Painting& painting, const StageCase& c)
{
    PaintParams& params = painting.params;
    params.sceneId = c.sceneId;
    params.style = c.style;
    ASSERT_TRUE(size_painting(painting, c.brushCount));
    params.mosaic = c.mosaic;
    params.orientationJitter = 0.7f;
    params.widthSwing = 0.01f;
    params.widthRate = 0.004f;
    if (c.sceneText != nullptr) {
        painting.sceneFile = std::make_unique<LoadedScene>();
        char message[maxSceneMessage];
        ASSERT_TRUE(parse_scene_file(c.sceneText, strlen(c.sceneText), "stage.scene",
                                     painting.sceneFile->definition, message, sizeof message))
            << message;
    }
    seed_brushes(painting, true);
}

void take(const Painting& painting, Snapshot& s)
{
    const size_t count = painting.brushes.size();
    s.brushes.assign(painting.brushes + 0, painting.brushes + count);
    s.positions.resize(count);
    s.normals.resize(count);
    memcpy(s.positions.data(), painting.ribbonCorners.positions, count * sizeof(Corners));
    memcpy(s.normals.data(), painting.ribbonCorners.normals, count * sizeof(Corners));
    s.randomState = painting.random.state;
    s.currentSlot = painting.currentSlot;
}

int next_slot(const Painting& painting)
{
    return (painting.currentSlot + 1) % painting.params.ringLength;
}

// The first brush whose record differs, or -1.
int first_difference(const Snapshot& a, const Snapshot& b, int count)
{
    for (int i = 0; i < count; i++) {
        if (memcmp(&a.brushes[i], &b.brushes[i], sizeof(Brush)) != 0 ||
            memcmp(&a.positions[i], &b.positions[i], sizeof(Corners)) != 0 ||
            memcmp(&a.normals[i], &b.normals[i], sizeof(Corners)) != 0) {
            return i;
        }
    }
    return -1;
}

class UpdateStageTest : public ::testing::TestWithParam<StageCase> {
protected:
    void TearDown() override { set_frame_threads(defaultThreads); }
    const int defaultThreads = frame_threads();
};

TEST_P(UpdateStageTest, MatchesTheSequentialPassBitForBit)
{
    const StageCase& c = GetParam();
    Stage one;
    Painting& painting = *one.painting;
    start(painting, c);
    for (int f = 0; f < frames; f++) {
        update_brushes(painting, painting.currentSlot, next_slot(painting));
        painting.currentSlot = next_slot(painting);
    }
    take(painting, sequential);

    for (int threads : {1, 3, 8, 16}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        set_frame_threads(threads);
        Stage other;
        Painting& run = *other.painting;
        start(run, c);
        for (int f = 0; f < frames; f++) {
            run_update_stage(run, *other.frame, run.currentSlot, next_slot(run));
            run.currentSlot = next_slot(run);
        }
        take(run, staged);
        EXPECT_EQ(first_difference(sequential, staged, c.brushCount), -1);
        EXPECT_EQ(staged.randomState, sequential.randomState);
        ASSERT_EQ(staged.brushes.size(), sequential.brushes.size());
        EXPECT_EQ(memcmp(sequential.brushes.data(), staged.brushes.data(),
                         staged.brushes.size() * sizeof(Brush)),
                  0)
            << "the records differ";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, UpdateStageTest, ::testing::ValuesIn(stageCases),
                         case_name<StageCase>);

// Changing the thread count between frames, and frames taken one at a time
// with other draws of the random source in between (as the menu's reseeding
// does), keep the two in step.
TEST(UpdateStage, ThreadCountChangesAndForeignDrawsBetweenFrames)
{
    const StageCase c = {"Face", faceSceneId, ribbon, 2000, 0, nullptr};
    const int threadSequence[] = {8, 1, 2, 16, 5};
    Stage one;
    Painting& painting = *one.painting;
    start(painting, c);
    for (int f = 0; f < 25; f++) {
        update_brushes(painting, painting.currentSlot, next_slot(painting));
        painting.currentSlot = next_slot(painting);
        if (f % 7 == 3) {
            next_random(painting.random);
        }
    }
    take(painting, sequential);
    const int defaultThreads = frame_threads();
    Stage other;
    Painting& run = *other.painting;
    start(run, c);
    for (int f = 0; f < 25; f++) {
        set_frame_threads(threadSequence[f % 5]);
        run_update_stage(run, *other.frame, run.currentSlot, next_slot(run));
        run.currentSlot = next_slot(run);
        if (f % 7 == 3) {
            next_random(run.random);
        }
    }
    take(run, staged);
    set_frame_threads(defaultThreads);
    EXPECT_EQ(first_difference(sequential, staged, c.brushCount), -1);
    EXPECT_EQ(staged.randomState, sequential.randomState);
}

// A scene that mixes the colour it is handed into the one it hands on.
float colour_mixing_scene(const Vec3& position, Vec3& gradient, Rgba& colour)
{
    gradient = position;
    colour.r = 0.5f * colour.r + 0.25f * position.x;
    colour.g = colour.g * colour.g;
    return position.x * position.x + position.y * position.y + position.z * position.z - 0.36f;
}

// Such a scene is left to one range from brush 0, which hands the sample
// colour on from brush to brush as the sequential pass does.
TEST(UpdateStage, OneRangeHandsTheColourOnForAnyScene)
{
    EXPECT_FALSE(scene_colour_from_position(function_sampler(colour_mixing_scene)));
    const int count = 50;
    Stage one;
    Painting& painting = *one.painting;
    start(painting, StageCase{"Sphere", sphereSceneId, ribbon, count, 0, nullptr});
    const Brush* brushes = painting.brushes;
    Rgba expected[count];
    Rgba sample = fillColour;
    for (int b = 0; b < count; b++) {
        Vec3 g;
        colour_mixing_scene(brushes[b].position[0], g, sample);
        const Rgba& t = brushes[b].tint;
        expected[b] = Rgba{0.3f * t.r + 0.7f * sample.r, 0.3f * t.g + 0.7f * sample.g,
                           0.3f * t.b + 0.7f * sample.b, 0.3f * t.a + 0.7f * sample.a};
    }
    UpdateDraws draws[count];
    draw_update_numbers(painting.random, draws, count);
    update_brush_range(painting, 0, count, 0, 1, function_sampler(colour_mixing_scene), draws);
    for (int b = 0; b < count; b++) {
        EXPECT_EQ(memcmp(&brushes[b].colour, &expected[b], sizeof(Rgba)), 0) << "brush " << b;
    }
}

// The numbers are drawn per brush in the order jitter x, y, z, width.
TEST(UpdateStage, NumbersAreDrawnFourPerBrushInOrder)
{
    RandomSource random = startRandom;
    UpdateDraws draws[3];
    draw_update_numbers(random, draws, 3);
    RandomSource replay = startRandom;
    for (int b = 0; b < 3; b++) {
        EXPECT_EQ(draws[b].jitter[0], random_signed(replay));
        EXPECT_EQ(draws[b].jitter[1], random_signed(replay));
        EXPECT_EQ(draws[b].jitter[2], random_signed(replay));
        EXPECT_EQ(draws[b].width, random_signed(replay));
    }
}

struct CatalogueScene {
    const char* name;
    SceneFunction scene;
};

const CatalogueScene catalogueScenes[] = {
    {"Sphere", sphere_scene},         {"Cowboy", cowboy_scene},
    {"House", house_scene},           {"Torus", torus_scene},
    {"TwoToroids", two_toroids_scene}, {"FourSpheres", four_spheres_scene},
    {"Cylinders", cylinders_scene},   {"Blinn", blinn_scene},
    {"Chicken", chicken_scene},       {"Head", head_scene},
    {"Face", face_scene},
};

class ColourRuleTest : public ::testing::TestWithParam<CatalogueScene> {};

bool same_bits(float a, float b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

// Over a grid through the scene's box, handed two unrelated colours: each
// component either passes through at every point or comes out the same for
// both at every point.
TEST_P(ColourRuleTest, WrittenComponentsDependOnThePositionAlone)
{
    const SceneFunction scene = GetParam().scene;
    EXPECT_TRUE(scene_colour_from_position(function_sampler(scene)));
    const Rgba handed[2] = {{0.95f, 0.95f, 0.95f, 0.5f}, {0.125f, -3.0f, 7.5f, 0.0625f}};
    bool passes[4] = {true, true, true, true};
    bool agrees[4] = {true, true, true, true};
    const int steps = 17;
    for (int i = 0; i < steps; i++) {
        for (int j = 0; j < steps; j++) {
            for (int k = 0; k < steps; k++) {
                const Vec3 p = {-1.2f + 2.4f * i / (steps - 1), -1.2f + 2.4f * j / (steps - 1),
                                -1.2f + 2.4f * k / (steps - 1)};
                float out[2][4];
                for (int h = 0; h < 2; h++) {
                    Rgba c = handed[h];
                    Vec3 g;
                    scene(p, g, c);
                    const float in[4] = {handed[h].r, handed[h].g, handed[h].b, handed[h].a};
                    const float got[4] = {c.r, c.g, c.b, c.a};
                    for (int m = 0; m < 4; m++) {
                        out[h][m] = got[m];
                        passes[m] = passes[m] && same_bits(got[m], in[m]);
                    }
                }
                for (int m = 0; m < 4; m++) {
                    agrees[m] = agrees[m] && same_bits(out[0][m], out[1][m]);
                }
            }
        }
    }
    for (int m = 0; m < 4; m++) {
        EXPECT_TRUE(passes[m] || agrees[m]) << "component " << m;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalogue, ColourRuleTest, ::testing::ValuesIn(catalogueScenes),
                         case_name<CatalogueScene>);

}  // namespace
