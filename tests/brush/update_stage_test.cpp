// The update stage over worker threads against the sequential update pass:
// after many frames every brush record, every ribbon corner and the random
// source are bit for bit the same, for several scenes (those that write only
// red, green and blue among them), both styles, jitter and width swing on,
// and any thread count. Also: the colour rule that makes this possible holds
// for every catalogue scene.
#include <gtest/gtest.h>

#include <cstring>

#include "common/random.h"
#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/scenes/scenes.h"
#include "tests/support/case_name.h"
#include "tests/support/painter_state.h"

namespace {

const int frames = 60;  // well past one turn of the history ring

struct StageCase {
    const char* name;
    int sceneId;
    int style;
    int brushCount;
    int mosaic;
};

const StageCase stageCases[] = {
    {"FaceRibbon", faceSceneId, ribbon, 4000, 0},
    {"FacePaint", faceSceneId, paint, 1000, 0},
    {"HouseRibbonMosaic", houseSceneId, ribbon, 1500, 1},
    {"HousePaint", houseSceneId, paint, 777, 0},
    {"CylindersRibbon", cylindersSceneId, ribbon, 1234, 0},
    {"CylindersPaint", cylindersSceneId, paint, 100, 0},
    {"BlinnRibbon", blinnSceneId, ribbon, 333, 0},
    {"CowboyPaint", cowboySceneId, paint, 500, 0},
    {"SphereRibbonFewBrushes", sphereSceneId, ribbon, 5, 0},
    {"TorusRibbonOneBrush", torusSceneId, ribbon, 1, 0},
};

struct Snapshot {
    BrushArray brushes;
    RibbonCorners corners;
    unsigned int randomState;
    int currentSlot;
};

Snapshot sequential;
Snapshot staged;

void start(const StageCase& c)
{
    reset_brushes();
    memset(&ribbonCorners, 0, sizeof ribbonCorners);
    paintParams.sceneId = c.sceneId;
    paintParams.style = c.style;
    paintParams.brushCount = c.brushCount;
    paintParams.mosaic = c.mosaic;
    paintParams.orientationJitter = 0.7f;
    paintParams.widthSwing = 0.01f;
    paintParams.widthRate = 0.004f;
    seed_brushes(true);
}

void take(Snapshot& s)
{
    memcpy(s.brushes, brushes, sizeof brushes);
    memcpy(&s.corners, &ribbonCorners, sizeof ribbonCorners);
    s.randomState = random_state();
    s.currentSlot = currentSlot;
}

void next_slot()
{
    currentSlot = (currentSlot + 1) % paintParams.ringLength;
}

// The first brush whose record differs, or -1.
int first_difference(const Snapshot& a, const Snapshot& b, int count)
{
    for (int i = 0; i < count; i++) {
        if (memcmp(&a.brushes[i], &b.brushes[i], sizeof(Brush)) != 0 ||
            memcmp(a.corners.positions[i], b.corners.positions[i], sizeof a.corners.positions[i]) != 0 ||
            memcmp(a.corners.normals[i], b.corners.normals[i], sizeof a.corners.normals[i]) != 0) {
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
    start(c);
    for (int f = 0; f < frames; f++) {
        update_brushes(currentSlot, (currentSlot + 1) % paintParams.ringLength);
        next_slot();
    }
    take(sequential);

    for (int threads : {1, 3, 8, 16}) {
        SCOPED_TRACE(testing::Message() << threads << " threads");
        set_frame_threads(threads);
        start(c);
        for (int f = 0; f < frames; f++) {
            run_update_stage(currentSlot, (currentSlot + 1) % paintParams.ringLength);
            next_slot();
        }
        take(staged);
        EXPECT_EQ(first_difference(sequential, staged, c.brushCount), -1);
        EXPECT_EQ(staged.randomState, sequential.randomState);
        EXPECT_EQ(memcmp(&sequential.brushes, &staged.brushes, sizeof staged.brushes), 0)
            << "a brush beyond the count was touched";
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, UpdateStageTest, ::testing::ValuesIn(stageCases),
                         case_name<StageCase>);

// Changing the thread count between frames, and frames taken one at a time
// with other draws of the random source in between (as the menu's reseeding
// does), keep the two in step.
TEST(UpdateStage, ThreadCountChangesAndForeignDrawsBetweenFrames)
{
    const StageCase c = {"Face", faceSceneId, ribbon, 2000, 0};
    const int threadSequence[] = {8, 1, 2, 16, 5};
    start(c);
    for (int f = 0; f < 25; f++) {
        update_brushes(currentSlot, (currentSlot + 1) % paintParams.ringLength);
        next_slot();
        if (f % 7 == 3) {
            next_random();
        }
    }
    take(sequential);
    const int defaultThreads = frame_threads();
    start(c);
    for (int f = 0; f < 25; f++) {
        set_frame_threads(threadSequence[f % 5]);
        run_update_stage(currentSlot, (currentSlot + 1) % paintParams.ringLength);
        next_slot();
        if (f % 7 == 3) {
            next_random();
        }
    }
    take(staged);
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
    EXPECT_FALSE(scene_colour_from_position(colour_mixing_scene));
    const int count = 50;
    start(StageCase{"Sphere", sphereSceneId, ribbon, count, 0});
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
    draw_update_numbers(draws, count);
    update_brush_range(0, count, 0, 1, colour_mixing_scene, draws);
    for (int b = 0; b < count; b++) {
        EXPECT_EQ(memcmp(&brushes[b].colour, &expected[b], sizeof(Rgba)), 0) << "brush " << b;
    }
}

// The numbers are drawn per brush in the order jitter x, y, z, width.
TEST(UpdateStage, NumbersAreDrawnFourPerBrushInOrder)
{
    reset_random();
    UpdateDraws draws[3];
    draw_update_numbers(draws, 3);
    reset_random();
    for (int b = 0; b < 3; b++) {
        EXPECT_EQ(draws[b].jitter[0], random_signed());
        EXPECT_EQ(draws[b].jitter[1], random_signed());
        EXPECT_EQ(draws[b].jitter[2], random_signed());
        EXPECT_EQ(draws[b].width, random_signed());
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
    EXPECT_TRUE(scene_colour_from_position(scene));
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
