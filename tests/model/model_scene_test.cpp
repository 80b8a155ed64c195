// Mesh and volume rows in scenes: brushes seeded anywhere in the cage, as
// the painter seeds them, reach the surface of glmark2's bunny through the
// real update stage; a mesh row joins, in groups too, with every other row
// as the primitive of the same shape does; a recipe's model digests are
// checked; a one-row scene of --mesh.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>

#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scene_models.h"
#include "tests/model/model_files.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir_test.h"

namespace {

const char bunny[] = "/usr/share/glmark2/models/bunny.obj";

class ModelScene : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        setenv("XDG_CACHE_HOME", path("cache").c_str(), 1);
        files = SceneModelFiles{};
        snprintf(files.folder, sizeof files.folder, "%s", dir.c_str());
    }

    // Parses and loads text into scene; false with the message.
    bool load(const std::string& text, SceneDefinition& scene, std::string& message)
    {
        char said[maxSceneMessage] = "";
        const bool ok = parse_scene_file(text.data(), text.size(), "m.scene", scene, said,
                                         sizeof said) &&
                        load_scene_models(scene, "m.scene", files, nullptr, said, sizeof said);
        message = said;
        return ok;
    }

    SceneModelFiles files;
};

// The bunny at the default resolution: after 300 frames every brush of a
// new painting is at its surface, whichever corner of the cage it started
// in (a narrow band alone would leave most of them where they started).
TEST_F(ModelScene, EveryBrushReachesTheBunnyFromAnywhereInTheCage)
{
    static SceneDefinition scene;
    std::string message;
    ASSERT_TRUE(load(std::string("painter-scene 1\nmesh \"") + bunny + "\"\n", scene, message))
        << message;
    std::unique_ptr<Painting> painting = std::make_unique<Painting>();
    const int brushes = 2000;
    const int frames = 300;
    ASSERT_TRUE(size_painting(*painting, brushes));
    seed_brushes(*painting, true);
    const SceneSampler sampler = {nullptr, &scene, 0};
    static UpdateDraws draws[maxBrushes];
    const int ring = painting->params.ringLength;
    for (int f = 0; f < frames; f++) {
        draw_update_numbers(painting->random, draws, brushes);
        update_brush_range(*painting, 0, brushes, f % ring, (f + 1) % ring, sampler, draws);
    }
    int onSurface = 0;
    float farthest = 0.0f;
    for (int i = 0; i < brushes; i++) {
        Vec3 g;
        Rgba c;
        const Vec3 p = painting->brushes[i].position[frames % ring];
        const float f = std::fabs(scene_definition_field(scene, 0, p, g, c));
        onSurface += f < painting->params.surfaceTolerance ? 1 : 0;
        farthest = std::fmax(farthest, f);
    }
    // The few off it are in the creases (between the ears, under the
    // feet), stepped across by more than the pull takes back in a frame.
    EXPECT_GE(onSurface, brushes * 97 / 100);
    EXPECT_LT(farthest, 3.0f * painting->params.surfaceTolerance);
}

// A sphere's mesh and the sphere row of the same sphere, each joined with
// the same rows: the two scenes are inside and outside at the same points
// (the mesh's value is a distance, the row's not, but a join keeps the
// signs), away from the surfaces by more than the mesh's facets.
struct JoinCase {
    const char* name;
    const char* rows;  // SHAPE stands for the row of the sphere of radius 0.5
};

const JoinCase joinCases[] = {
    {"First", "SHAPE\nunion box centre 0.6 0 0 half-size 0.2 0.2 0.2\n"},
    {"Union", "box centre 0.6 0 0 half-size 0.2 0.2 0.2\nunion SHAPE\n"},
    {"Intersect", "cylinder from 0 -1 0 to 0 1 0 radius 0.3\nintersect SHAPE\n"},
    {"Subtract", "box centre 0 0 0 half-size 0.6 0.3 0.3\nsubtract SHAPE\n"},
    {"SubtractedFrom", "SHAPE\nsubtract cylinder from 0 -1 0 to 0 1 0 radius 0.2\n"},
    {"UnionOutside", "sphere centre 0 0 0 radius 0.2\nunion-outside SHAPE\n"},
    {"InAGroup",
     "sphere centre 0.7 0 0 radius 0.2\n"
     "union group offset 0.05\n  SHAPE\n  subtract sphere centre 0 0.5 0 radius 0.2\nend\n"},
};

std::string with_shape(const std::string& rows, const std::string& shape)
{
    std::string text = "painter-scene 1\n" + rows;
    const size_t at = text.find("SHAPE");
    return text.replace(at, 5, shape);
}

class MeshJoins : public ModelScene, public ::testing::WithParamInterface<JoinCase> {};

TEST_P(MeshJoins, AsThePrimitiveOfTheSameShape)
{
    ASSERT_TRUE(write_bytes(path("ball.obj"), obj_text(icosphere(0.5f, 4))));
    static SceneDefinition meshScene;
    static SceneDefinition rowScene;
    std::string message;
    // Fitted to size 1 at the origin: the sphere of radius 0.5 again.
    ASSERT_TRUE(load(with_shape(GetParam().rows, "mesh \"ball.obj\" size 1 voxels 96"),
                     meshScene, message))
        << message;
    ASSERT_TRUE(load(with_shape(GetParam().rows, "sphere centre 0 0 0 radius 0.5"), rowScene,
                     message))
        << message;
    std::mt19937 random(9);
    std::uniform_real_distribution<float> u(-1.0f, 1.0f);
    int compared = 0;
    for (int i = 0; i < 4000; i++) {
        const Vec3 p = {u(random), u(random), u(random)};
        const float r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
        Vec3 g;
        Rgba c;
        const float row = scene_definition_field(rowScene, 0, p, g, c);
        const float mesh = scene_definition_field(meshScene, 0, p, g, c);
        // Near the sphere, or near another row's surface, the two may part.
        if (std::fabs(r - 0.5f) < 0.02f || std::fabs(row) < 0.01f) {
            continue;
        }
        compared++;
        EXPECT_EQ(mesh < 0.0f, row < 0.0f) << p.x << " " << p.y << " " << p.z;
    }
    EXPECT_GT(compared, 3000);
}

INSTANTIATE_TEST_SUITE_P(Rows, MeshJoins, ::testing::ValuesIn(joinCases), case_name<JoinCase>);

// A recipe's scene names its models' digests: the same file loads; a
// changed file, or a row whose file the recipe names no digest of, is
// refused with the row's line.
TEST_F(ModelScene, ARecipesDigestsAreChecked)
{
    ASSERT_TRUE(write_bytes(path("ball.obj"), obj_text(icosphere(0.5f, 2))));
    static SceneDefinition scene;
    std::string message;
    const std::string text = "painter-scene 1\n# a ball\nmesh \"ball.obj\" voxels 32\n";
    ASSERT_TRUE(load(text, scene, message)) << message;
    record_model_digests(scene, files);
    ASSERT_EQ(files.digestCount, 1);
    EXPECT_STREQ(files.digests[0].file, "ball.obj");
    EXPECT_EQ(strlen(files.digests[0].sha256), 64u);
    files.checked = true;
    EXPECT_TRUE(load(text, scene, message)) << message;
    ASSERT_TRUE(write_bytes(path("ball.obj"), obj_text(icosphere(0.4f, 2))));
    EXPECT_FALSE(load(text, scene, message));
    EXPECT_EQ(message, "m.scene:3: model \"ball.obj\": " + path("ball.obj") +
                           " is not the file the recipe was painted with (another SHA-256)");
    EXPECT_EQ(scene.models[0].grids, nullptr);
    files.digestCount = 0;
    EXPECT_FALSE(load(text, scene, message));
    EXPECT_EQ(message, "m.scene:3: model \"ball.obj\": the recipe names no SHA-256 of it");
}

TEST_F(ModelScene, MeshOptionMakesAOneRowScene)
{
    static SceneText scene;
    char reason[256];
    ASSERT_TRUE(mesh_scene_text("/usr/share/glmark2/models/bunny.obj", scene, reason, sizeof reason));
    EXPECT_STREQ(scene.name, "bunny.obj");
    EXPECT_EQ(std::string(scene.text, scene.length), "painter-scene 1\nmesh \"bunny.obj\"\n");
    EXPECT_STREQ(scene.models.folder, "/usr/share/glmark2/models");
    EXPECT_FALSE(mesh_scene_text("a\"b.obj", scene, reason, sizeof reason));
    EXPECT_STREQ(reason, "the file's name cannot stand in a scene's row");
}

}  // namespace
