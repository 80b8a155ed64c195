// A model's grids, made from model files the test writes and from
// Debian's test models: near the surface a distance to the model within a
// small part of a voxel, with unit gradients; far from it a sound distance
// that leads to the surface from anywhere; open models painted as shells;
// the same bytes for the same input; the cache used, and a damaged entry
// made again; bad models refused with their reasons; volume files of other
// tools (a 3-voxel band) and of --save-volume read.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <string>

#include "painter/model/mesh_file.h"
#include "painter/model/model_cache.h"
#include "painter/model/model_grids.h"
#include "painter/model/model_placement.h"
#include "painter/model/model_source.h"
#include "painter/model/volume_convert.h"
#include "tests/model/model_files.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir_test.h"

namespace {

const char teapots[] = "/usr/share/assimp/models/Collada/teapots.DAE";
const char invalidModels[] = "/usr/share/assimp/models/invalid/";

// Every test has its own cache folder in its temporary directory.
class ModelTest : public TempDirTest {
protected:
    void SetUp() override
    {
        TempDirTest::SetUp();
        setenv("XDG_CACHE_HOME", path("cache").c_str(), 1);
    }

    std::string write_obj(const std::string& name, const ObjMesh& mesh)
    {
        const std::string file = path(name);
        EXPECT_TRUE(write_bytes(file, obj_text(mesh)));
        return file;
    }

    // The model at path in its own coordinates (scale 1).
    bool load(const std::string& file, ModelKind kind, int voxels, LoadedModel& model,
              std::string& reason, bool shell = false, float thickness = 0.0f)
    {
        ModelRequest request;
        request.kind = kind;
        request.path = file;
        request.voxels = voxels;
        request.shell = shell;
        request.thickness = thickness;
        request.scale = 1.0f;
        request.size = 1.0f;
        char said[1024] = "";
        const bool ok = load_model(request, model, said, sizeof said);
        reason = said;
        return ok;
    }
};

float length(const Vec3& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

Vec3 random_point(std::mt19937& random, float reach)
{
    std::uniform_real_distribution<float> u(-reach, reach);
    return Vec3{u(random), u(random), u(random)};
}

// Pulls p onto the surface as the update stage does, without the step
// across: p -= f g / |g|^2.
float pull(const ModelGrids& grids, Vec3 p, int steps)
{
    float f = 0.0f;
    for (int i = 0; i < steps; i++) {
        Vec3 g;
        f = model_grids_sample(grids, p, g);
        const float q = std::fmax(g.x * g.x + g.y * g.y + g.z * g.z, 0.01f);
        p = Vec3{p.x - f * g.x / q, p.y - f * g.y / q, p.z - f * g.z / q};
    }
    Vec3 g;
    return model_grids_sample(grids, p, g);
}

const float sphereRadius = 0.5f;

TEST_F(ModelTest, ASphereIsADistanceNearItsSurfaceAndLeadsThereFromAnywhere)
{
    const std::string file = write_obj("sphere.obj", icosphere(sphereRadius, 4));
    LoadedModel model;
    std::string reason;
    ASSERT_TRUE(load(file, meshModel, 128, model, reason)) << reason;
    EXPECT_EQ(model.openEdges, 0);
    EXPECT_EQ(model.triangles, 20 * 256);
    EXPECT_FALSE(model.shell);
    const float voxel = model_grids_voxel(*model.grids);
    EXPECT_NEAR(voxel, 1.0f / 128, 1e-4f);
    std::mt19937 random(7);
    int near = 0;
    for (int i = 0; i < 200000 && near < 2000; i++) {
        const Vec3 p = random_point(random, 0.6f);
        const float d = length(p) - sphereRadius;
        if (std::fabs(d) > 2.0f * voxel) {
            continue;
        }
        near++;
        Vec3 g;
        const float v = model_grids_sample(*model.grids, p, g);
        ASSERT_NEAR(v, d, 0.1f * voxel) << p.x << " " << p.y << " " << p.z;
        EXPECT_NEAR(length(g), 1.0f, 0.03f);
        const float cosine = (g.x * p.x + g.y * p.y + g.z * p.z) / (length(g) * length(p));
        EXPECT_GT(cosine, std::cos(3.0f * 3.14159265f / 180.0f));
    }
    EXPECT_EQ(near, 2000);
    // Far from the surface, inside the far grid's box and beyond it: the
    // sign is right, the value a distance to within a few coarse voxels,
    // and the pull reaches the surface.
    const float farVoxel = 2.0f * sphereRadius / farVoxels;
    for (int i = 0; i < 1000; i++) {
        const Vec3 p = random_point(random, 2.5f);
        const float d = length(p) - sphereRadius;
        if (std::fabs(d) < 4.0f * voxel) {
            continue;
        }
        Vec3 g;
        const float v = model_grids_sample(*model.grids, p, g);
        ASSERT_EQ(v < 0.0f, d < 0.0f);
        // Beyond the far grid's box the way to the box is added: more than
        // the distance, never less.
        const bool inBox = std::fmax(std::fabs(p.x), std::fmax(std::fabs(p.y), std::fabs(p.z))) <
                           0.5f * farPadding * 2.0f * sphereRadius;
        if (inBox) {
            EXPECT_NEAR(v, d, 0.1f * std::fabs(d) + 2.0f * farVoxel);
        } else {
            EXPECT_GT(v, d - 2.0f * farVoxel);
        }
        EXPECT_LT(std::fabs(pull(*model.grids, p, 60)), 0.05f * voxel);
    }
}

TEST_F(ModelTest, AnOpenSheetIsPaintedAsAShellAroundIt)
{
    const std::string file = write_obj("sheet.obj", sheet(1.0f, 8));
    LoadedModel model;
    std::string reason;
    ASSERT_TRUE(load(file, meshModel, 256, model, reason)) << reason;
    EXPECT_EQ(model.openEdges, 32);
    EXPECT_TRUE(model.shell);
    // 1.25 % of the largest side, which is more than three voxels here.
    EXPECT_FLOAT_EQ(model.thickness, 0.0125f);
    const float half = 0.5f * model.thickness;
    const float voxel = model_grids_voxel(*model.grids);
    struct Probe {
        Vec3 p;
        float value;
    };
    const Probe probes[] = {
        {{0.1f, 0.0f, -0.2f}, -half},           // on the sheet: inside the shell
        {{0.1f, half, 0.3f}, 0.0f},             // on the shell's wall
        {{-0.2f, -0.1f, 0.0f}, 0.1f - half},    // beside it
        {{0.7f, 0.0f, 0.0f}, 0.2f - half},      // beyond its edge
    };
    for (const Probe& probe : probes) {
        Vec3 g;
        EXPECT_NEAR(model_grids_sample(*model.grids, probe.p, g), probe.value, 0.25f * voxel);
    }
}

// The Utah teapots of Debian's assimp-testmodels, open where the lid sits:
// painted as a shell, every vertex inside the shell's walls (trilinear
// samples of an unsigned distance round off its fold at the surface by up
// to half a voxel).
TEST_F(ModelTest, TheTeapotsArePaintedAsAShell)
{
    LoadedModel model;
    std::string reason;
    ASSERT_TRUE(load(teapots, meshModel, 128, model, reason)) << reason;
    EXPECT_EQ(model.openEdges, 192);
    EXPECT_TRUE(model.shell);
    MeshTriangles mesh;
    char said[256];
    ASSERT_TRUE(read_mesh_file(teapots, maxModelTriangles, mesh, said, sizeof said));
    const float voxel = model_grids_voxel(*model.grids);
    for (const Vec3& p : mesh.points) {
        Vec3 g;
        EXPECT_NEAR(model_grids_sample(*model.grids, p, g), -0.5f * model.thickness,
                    0.6f * voxel);
    }
}

TEST_F(ModelTest, AClosedModelAsksForAShell)
{
    const std::string file = write_obj("cube.obj", cube(0.5f));
    LoadedModel solid;
    LoadedModel shell;
    std::string reason;
    ASSERT_TRUE(load(file, meshModel, 64, solid, reason)) << reason;
    ASSERT_TRUE(load(file, meshModel, 64, shell, reason, true, 0.1f)) << reason;
    EXPECT_FALSE(solid.shell);
    EXPECT_TRUE(shell.shell);
    EXPECT_FLOAT_EQ(shell.thickness, 0.1f);
    Vec3 g;
    EXPECT_NEAR(model_grids_sample(*solid.grids, Vec3{0.0f, 0.0f, 0.0f}, g), -0.5f, 0.02f);
    EXPECT_NEAR(model_grids_sample(*shell.grids, Vec3{0.0f, 0.0f, 0.0f}, g), 0.45f, 0.05f);
    EXPECT_NEAR(model_grids_sample(*shell.grids, Vec3{0.5f, 0.1f, 0.0f}, g), -0.05f, 0.01f);
}

TEST_F(ModelTest, AConversionGivesTheSameBytesEachTime)
{
    MeshTriangles mesh;
    char reason[256];
    const std::string file = write_obj("sphere.obj", icosphere(sphereRadius, 3));
    ASSERT_TRUE(read_mesh_file(file.c_str(), maxModelTriangles, mesh, reason, sizeof reason));
    std::string first;
    std::string second;
    ASSERT_TRUE(convert_mesh(mesh, ConvertSettings{1.0f / 100, 0.0f}, first, reason, sizeof reason));
    ASSERT_TRUE(convert_mesh(mesh, ConvertSettings{1.0f / 100, 0.0f}, second, reason, sizeof reason));
    EXPECT_FALSE(first.empty());
    EXPECT_TRUE(first == second);
}

// What a damaged cache entry may look like.
struct Damage {
    const char* name;
    void (*damage)(std::string& entry);
};

const Damage damages[] = {
    {"CutShort", [](std::string& e) { e.resize(e.size() / 2); }},
    {"PayloadByteChanged", [](std::string& e) { e[e.size() - 1000] ^= 0x10; }},
    {"HeaderOfAnotherVersion", [](std::string& e) { e[20] = '9'; }},
    {"Empty", [](std::string& e) { e.clear(); }},
    {"NoHeader", [](std::string& e) { e = e.substr(e.find("\n\n") + 2); }},
};

class DamagedCache : public ModelTest, public ::testing::WithParamInterface<Damage> {};

// The second load reads the entry the first stored; a damaged entry is
// never trusted: the model is converted again, to the same grids, and the
// entry stored anew.
TEST_P(DamagedCache, IsMadeAgain)
{
    const std::string file = write_obj("sphere.obj", icosphere(sphereRadius, 3));
    std::string reason;
    std::string converted;
    {
        LoadedModel model;
        ASSERT_TRUE(load(file, meshModel, 48, model, reason)) << reason;
        converted = model_grids_file_bytes(*model.grids, true);
    }
    const std::vector<std::string> entries = dir_entries(path("cache/painter/models"));
    ASSERT_EQ(entries.size(), 1u);
    const std::string entryPath = path("cache/painter/models/" + entries[0]);
    std::string entry = read_file(entryPath);
    const std::string sound = entry;
    GetParam().damage(entry);
    ASSERT_TRUE(write_bytes(entryPath, entry));
    {
        LoadedModel model;
        ASSERT_TRUE(load(file, meshModel, 48, model, reason)) << reason;
        EXPECT_TRUE(model_grids_file_bytes(*model.grids, true) == converted);
    }
    EXPECT_TRUE(read_file(entryPath) == sound);
    // And the sound entry is what the next load reads: the model file gone,
    // the entry stands in for it only through its SHA-256, so the file must
    // still be there; a changed file is another entry.
    ASSERT_TRUE(write_bytes(file, obj_text(icosphere(0.4f, 3))));
    {
        LoadedModel model;
        ASSERT_TRUE(load(file, meshModel, 48, model, reason)) << reason;
        EXPECT_FALSE(model_grids_file_bytes(*model.grids, true) == converted);
    }
    EXPECT_EQ(dir_entries(path("cache/painter/models")).size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Entries, DamagedCache, ::testing::ValuesIn(damages), case_name<Damage>);

struct BadModel {
    const char* name;
    ModelKind kind;
    std::string file;     // in the test's directory unless absolute
    std::string content;  // written there when not empty
    const char* reason;
    bool shell = false;
    float thickness = 0.0f;
};

const std::string invalid = invalidModels;

const BadModel badModels[] = {
    {"Missing", meshModel, "nothing.obj", "", "No such file or directory"},
    {"Directory", meshModel, "/usr/share/assimp/models", "", "not a regular file"},
    {"EmptyObj", meshModel, invalid + "empty.obj", "", "assimp cannot read it: OBJ-file is too small."},
    {"Empty3ds", meshModel, invalid + "empty.3ds", "",
     "assimp cannot read it: StreamReader: File is empty or EOF is already reached"},
    {"OutOfRangeIndices", meshModel, invalid + "malformed.obj", "",
     "assimp cannot read it: OBJ: Invalid face index."},
    {"HugeOffHeader", meshModel, invalid + "OutOfMemory.off", "",
     "its header counts more vertices or faces than it holds"},
    {"NotAModel", meshModel, "notes.txt", "a few words\n",
     "assimp cannot read it: No suitable reader found for the file format of file \""},
    {"PointsOnly", meshModel, "/usr/share/assimp/models/OBJ/testpoints.obj", "",
     "it has no triangles (only points or lines)"},
    {"LinesOnly", meshModel, "/usr/share/assimp/models/OBJ/testline.obj", "",
     "it has no triangles (only points or lines)"},
    {"InfiniteVertices", meshModel,
     "/usr/share/assimp/models/glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb", "",
     "vertex 1 is not a finite number"},
    {"NanVertex", meshModel, "nan.obj", "v 0 0 0\nv 1 0 0\nv nan 1 0\nf 1 2 3\n",
     "vertex 3 is not a finite number"},
    {"AllInOnePlace", meshModel, "point.obj", "v 1 1 1\nv 1 1 1\nv 1 1 1\nf 1 2 3\n",
     "it has no extent: all its vertices are in one place"},
    {"ShellThinnerThanThreeVoxels", meshModel, "cube.obj", obj_text(cube(0.5f)),
     "shell 0.001 is thinner than three voxels (0.0469)", true, 0.001f},
    {"VolumeOfAnotherKind", volumeModel, "cube.obj", obj_text(cube(0.5f)),
     "a volume is a .vdb or .nvdb file"},
    {"NotANanoVdbFile", volumeModel, "cloud.nvdb", "painter-scene 1\n", "not a NanoVDB file"},
    {"NotAnOpenVdbFile", volumeModel, "cloud.vdb", "painter-scene 1\n",
     "OpenVDB cannot read it: IoError: not a VDB file"},
};

class BadModels : public ModelTest, public ::testing::WithParamInterface<BadModel> {};

TEST_P(BadModels, AreRefusedWithTheirReason)
{
    const BadModel& bad = GetParam();
    const std::string file = bad.file[0] == '/' ? bad.file : path(bad.file);
    if (!bad.content.empty()) {
        ASSERT_TRUE(write_bytes(file, bad.content));
    }
    LoadedModel model;
    std::string reason;
    EXPECT_FALSE(load(file, bad.kind, 64, model, reason, bad.shell, bad.thickness));
    EXPECT_EQ(reason.compare(0, strlen(bad.reason), bad.reason), 0) << reason;
    EXPECT_EQ(model.grids, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Files, BadModels, ::testing::ValuesIn(badModels), case_name<BadModel>);

// A limit of triangles is a limit: the sphere's 320 pass 320 and not 319.
TEST(MeshFile, MoreTrianglesThanTheLimitAreRefused)
{
    const std::string text = obj_text(icosphere(sphereRadius, 2));
    char dir[] = "/tmp/mesh_file_XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string file = std::string(dir) + "/sphere.obj";
    ASSERT_TRUE(write_bytes(file, text));
    MeshTriangles mesh;
    char reason[256];
    EXPECT_TRUE(read_mesh_file(file.c_str(), 320, mesh, reason, sizeof reason)) << reason;
    EXPECT_FALSE(read_mesh_file(file.c_str(), 319, mesh, reason, sizeof reason));
    EXPECT_STREQ(reason, "it has more than 319 triangles");
    EXPECT_TRUE(remove_dir(dir));
}

// A level set with the three-voxel band other tools write, as .vdb and as
// .nvdb: made again with the band and far grid a conversion gives, so that
// it is a distance near the surface and leads there from anywhere.
TEST_F(ModelTest, VolumesOfOtherToolsAreMadeSound)
{
    const float h = 0.01f;
    ASSERT_TRUE(write_sphere_vdb(path("ball.vdb"), sphereRadius, h, "ball"));
    ASSERT_TRUE(write_sphere_nvdb(path("ball.nvdb"), sphereRadius, h, "ball"));
    for (const char* name : {"ball.vdb", "ball.nvdb"}) {
        SCOPED_TRACE(name);
        LoadedModel model;
        std::string reason;
        ASSERT_TRUE(load(path(name), volumeModel, 0, model, reason)) << reason;
        EXPECT_NEAR(model_grids_voxel(*model.grids), h, 1e-6f);
        EXPECT_NEAR(model.box.high.x - model.box.low.x, 2.0f * sphereRadius, 2.0f * h);
        std::mt19937 random(3);
        for (int i = 0; i < 300; i++) {
            const Vec3 p = random_point(random, 1.5f);
            Vec3 g;
            const float v = model_grids_sample(*model.grids, p, g);
            const float d = length(p) - sphereRadius;
            if (std::fabs(d) < 2.0f * h) {
                EXPECT_NEAR(v, d, 0.2f * h);
            }
            EXPECT_EQ(v < 0.0f, d < 0.0f);
            EXPECT_LT(std::fabs(pull(*model.grids, p, 60)), 0.1f * h);
        }
    }
}

TEST_F(ModelTest, AFogVolumeOrAMissingGridIsRefused)
{
    ASSERT_TRUE(write_fog_vdb(path("fog.vdb"), sphereRadius, 0.02f, "density"));
    ASSERT_TRUE(write_sphere_nvdb(path("ball.nvdb"), sphereRadius, 0.02f, "ball"));
    LoadedModel model;
    std::string reason;
    EXPECT_FALSE(load(path("fog.vdb"), volumeModel, 0, model, reason));
    EXPECT_EQ(reason, "grid \"density\" is a fog volume, not a level set");
    ModelRequest request;
    request.kind = volumeModel;
    request.path = path("ball.nvdb");
    request.grid = "surface";
    request.scale = 1.0f;
    char said[256];
    EXPECT_FALSE(load_model(request, model, said, sizeof said));
    EXPECT_STREQ(said, "it has no grid \"surface\"");
}

// What --save-volume writes reads back as a volume row's grids, sample for
// sample, as NanoVDB and as OpenVDB.
TEST_F(ModelTest, ASavedVolumeReadsBackToTheSameField)
{
    const std::string file = write_obj("sphere.obj", icosphere(sphereRadius, 3));
    LoadedModel mesh;
    std::string reason;
    ASSERT_TRUE(load(file, meshModel, 64, mesh, reason)) << reason;
    for (const char* name : {"saved.nvdb", "saved.vdb"}) {
        SCOPED_TRACE(name);
        char said[256];
        ASSERT_TRUE(save_model_volume(*mesh.grids, path(name).c_str(), said, sizeof said)) << said;
        LoadedModel volume;
        ASSERT_TRUE(load(path(name), volumeModel, 0, volume, reason)) << reason;
        std::mt19937 random(5);
        for (int i = 0; i < 500; i++) {
            const Vec3 p = random_point(random, 2.0f);
            Vec3 g1;
            Vec3 g2;
            EXPECT_EQ(model_grids_sample(*mesh.grids, p, g1), model_grids_sample(*volume.grids, p, g2));
            EXPECT_TRUE(g1.x == g2.x && g1.y == g2.y && g1.z == g2.z);
        }
    }
}

// The closest-triangle grid names, near the surface, a triangle whose
// corners are near the point.
TEST_F(ModelTest, TheClosestTriangleIsNearThePoint)
{
    const ObjMesh sphere = icosphere(sphereRadius, 3);
    LoadedModel model;
    std::string reason;
    ASSERT_TRUE(load(write_obj("sphere.obj", sphere), meshModel, 64, model, reason)) << reason;
    MeshTriangles mesh;
    char said[256];
    ASSERT_TRUE(read_mesh_file(path("sphere.obj").c_str(), maxModelTriangles, mesh, said, sizeof said));
    std::mt19937 random(11);
    int found = 0;
    for (int i = 0; i < 300; i++) {
        Vec3 p = random_point(random, 1.0f);
        const float r = length(p);
        p = Vec3{p.x * sphereRadius / r, p.y * sphereRadius / r, p.z * sphereRadius / r};
        const long t = model_grids_closest(*model.grids, p);
        ASSERT_GE(t, 0);
        ASSERT_LT(t, triangle_count(mesh));
        const Vec3 c = mesh.points[mesh.corners[3 * t]];
        const Vec3 d = {c.x - p.x, c.y - p.y, c.z - p.z};
        EXPECT_LT(length(d), 0.15f);
        found++;
    }
    EXPECT_EQ(model_grids_closest(*model.grids, Vec3{5.0f, 0.0f, 0.0f}), -1);
    EXPECT_EQ(found, 300);
}

// A fitted model: its box's centre at the centre, its largest side the
// size, turned about x, then y, then z; a sample is the model's distance
// in the scene's units.
TEST(ModelPlacement, FitsTurnsAndScalesTheDistance)
{
    const ModelBox box = {{1.0f, 2.0f, 3.0f}, {3.0f, 3.0f, 3.5f}};
    const ModelPlacement fitted =
        model_placement(box, true, 1.0f, Vec3{0.0f, 0.5f, 0.0f}, Vec3{0.0f, 0.0f, 90.0f});
    EXPECT_FLOAT_EQ(fitted.scale, 0.5f);
    const Vec3 centre = placed_point(fitted, Vec3{2.0f, 2.5f, 3.25f});
    EXPECT_NEAR(centre.x, 0.0f, 1e-6f);
    EXPECT_NEAR(centre.y, 0.5f, 1e-6f);
    // The box's +x end, turned 90 degrees about z, is at +y.
    const Vec3 end = placed_point(fitted, Vec3{3.0f, 2.5f, 3.25f});
    EXPECT_NEAR(end.x, 0.0f, 1e-6f);
    EXPECT_NEAR(end.y, 1.0f, 1e-6f);
    const Vec3 back = model_point(fitted, end);
    EXPECT_NEAR(back.x, 3.0f, 1e-5f);
    const ModelPlacement own = model_placement(box, false, 1.0f, Vec3{0.0f, 0.0f, 0.0f},
                                               Vec3{0.0f, 0.0f, 0.0f});
    const Vec3 same = placed_point(own, Vec3{1.0f, 2.0f, 3.0f});
    EXPECT_TRUE(same.x == 1.0f && same.y == 2.0f && same.z == 3.0f);
}

}  // namespace
