// painter-render with models, as a program with no display: a mesh row's
// strokes lie inside the model's own silhouette through the painter's
// camera; an open model is painted as a shell and said so once; volume rows
// of the .vdb and .nvdb files --save-volume writes paint the same picture;
// a recipe replays with its model and is refused with a changed one; bad
// models are usage errors that write nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <string>
#include <vector>

#include "painter/model/mesh_file.h"
#include "painter/model/model_placement.h"
#include "painter/shading/view.h"
#include "tests/model/model_files.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

namespace {

const char bunny[] = "/usr/share/glmark2/models/bunny.obj";
const char teapots[] = "/usr/share/assimp/models/Collada/teapots.DAE";
const int side = 200;  // the pictures' size

// Every run keeps its conversions in the test's own cache.
class ModelRender : public ProgramDirTest {
protected:
    void SetUp() override
    {
        ProgramDirTest::SetUp();
        inDir.environment = "XDG_CACHE_HOME=" + path("cache");
    }

    Picture paint(std::vector<std::string> args, const std::string& output)
    {
        args.insert(args.end(), {"--size", std::to_string(side), "--surface-only", "--frames",
                                 "300", "--brushes", "400", "-q", "-o", output});
        const ProgramRun run = run_painter_render(args, inDir);
        EXPECT_EQ(run.status, 0) << run.err;
        return output.size() > 4 && output.compare(output.size() - 4, 4, ".png") == 0
                   ? load_png_picture(path(output))
                   : ppm_picture(read_file(path(output)));
    }
};

// The window's camera (painter/shading/view.h) at its default view: a
// point's pixel, column and row from the top-left corner.
bool project(const Vec3& p, float& column, float& row)
{
    const ViewParams view = defaultViewParams;
    const double ax = view.angleX * 0.1 / degreesPerRadian;
    const double ay = view.angleY * 0.1 / degreesPerRadian;
    const double focal = 1.0 / std::tan(view_fovy(view) / 2.0 / degreesPerRadian);
    const double x1 = p.x * std::cos(ay) + p.z * std::sin(ay);
    const double z1 = -p.x * std::sin(ay) + p.z * std::cos(ay);
    const double y2 = p.y * std::cos(ax) - z1 * std::sin(ax);
    const double z2 = p.y * std::sin(ax) + z1 * std::cos(ax) - view.cameraDistance;
    if (z2 >= 0.0) {
        return false;
    }
    column = static_cast<float>((focal * x1 / -z2 + 1.0) / 2.0 * side);
    row = static_cast<float>((1.0 - (focal * y2 / -z2 + 1.0) / 2.0) * side);
    return true;
}

// The model's silhouette, fitted as a mesh row is by default, its every
// triangle filled, then widened by margin pixels.
std::vector<bool> silhouette(const char* file, int margin)
{
    MeshTriangles mesh;
    char reason[256];
    EXPECT_TRUE(read_mesh_file(file, maxModelTriangles, mesh, reason, sizeof reason)) << reason;
    const ModelPlacement placement =
        model_placement(mesh.box, true, 1.6f, Vec3{0.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 0.0f});
    std::vector<bool> inside(side * side, false);
    for (size_t t = 0; t + 2 < mesh.corners.size(); t += 3) {
        float x[3];
        float y[3];
        bool seen = true;
        for (int k = 0; k < 3; k++) {
            seen = project(placed_point(placement, mesh.points[mesh.corners[t + k]]), x[k], y[k]) && seen;
        }
        EXPECT_TRUE(seen);
        const float area = (x[1] - x[0]) * (y[2] - y[0]) - (x[2] - x[0]) * (y[1] - y[0]);
        const int c0 = std::max(0, static_cast<int>(std::floor(std::fmin(x[0], std::fmin(x[1], x[2])))));
        const int c1 = std::min(side - 1, static_cast<int>(std::ceil(std::fmax(x[0], std::fmax(x[1], x[2])))));
        const int r0 = std::max(0, static_cast<int>(std::floor(std::fmin(y[0], std::fmin(y[1], y[2])))));
        const int r1 = std::min(side - 1, static_cast<int>(std::ceil(std::fmax(y[0], std::fmax(y[1], y[2])))));
        for (int r = r0; r <= r1; r++) {
            for (int c = c0; c <= c1; c++) {
                const float px = c + 0.5f;
                const float py = r + 0.5f;
                float w[3];
                for (int k = 0; k < 3; k++) {
                    const int a = (k + 1) % 3;
                    const int b = (k + 2) % 3;
                    w[k] = ((x[b] - x[a]) * (py - y[a]) - (px - x[a]) * (y[b] - y[a])) / area;
                }
                if (w[0] >= 0.0f && w[1] >= 0.0f && w[2] >= 0.0f) {
                    inside[r * side + c] = true;
                }
            }
        }
    }
    std::vector<bool> wide(inside);
    for (int r = 0; r < side; r++) {
        for (int c = 0; c < side; c++) {
            if (!inside[r * side + c]) {
                continue;
            }
            for (int dr = -margin; dr <= margin; dr++) {
                for (int dc = -margin; dc <= margin; dc++) {
                    const int rr = r + dr;
                    const int cc = c + dc;
                    if (rr >= 0 && rr < side && cc >= 0 && cc < side) {
                        wide[rr * side + cc] = true;
                    }
                }
            }
        }
    }
    return wide;
}

// Counts the painted pixels (not the corner's background) inside and
// outside the silhouette.
void count_painted(const Picture& picture, const std::vector<bool>& mask, int& inside,
                   int& outside)
{
    inside = 0;
    outside = 0;
    ASSERT_EQ(picture.width, side);
    for (int i = 0; i < side * side; i++) {
        if (picture.rgb.compare(3 * i, 3, picture.rgb, 0, 3) == 0) {
            continue;
        }
        (mask[i] ? inside : outside)++;
    }
}

// The bunny's strokes, drawn only on its surface, cover its silhouette and
// never leave it (but for the strokes' own width: two pixels).
TEST_F(ModelRender, AMeshIsPaintedInsideItsOwnSilhouette)
{
    const Picture picture = paint({"--mesh", bunny}, "bunny.ppm");
    const std::vector<bool> mask = silhouette(bunny, 2);
    const std::vector<bool> exact = silhouette(bunny, 0);
    int inside = 0;
    int outside = 0;
    count_painted(picture, mask, inside, outside);
    EXPECT_EQ(outside, 0);
    int area = 0;
    for (bool b : exact) {
        area += b ? 1 : 0;
    }
    EXPECT_GT(area, side * side / 10);
    EXPECT_GT(inside, area * 7 / 10);
}

// The teapots of Debian's assimp-testmodels are open: painted as a shell,
// which standard error says once, inside their silhouette.
TEST_F(ModelRender, AnOpenModelIsPaintedAsAShellAndSaysSoOnce)
{
    const ProgramRun run =
        run_painter_render({"--mesh", teapots, "--size", std::to_string(side), "--surface-only",
                            "--frames", "200", "-q", "-o", "teapots.ppm"},
                           inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err,
              "model \"teapots.DAE\": 192 open edges: painted as a shell 0.02 thick\n");
    int inside = 0;
    int outside = 0;
    count_painted(ppm_picture(read_file(path("teapots.ppm"))), silhouette(teapots, 2), inside,
                  outside);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, 1000);
}

// --save-volume writes the bunny's level set; volume rows of the .nvdb and
// the .vdb, fitted as the mesh was, paint the same picture, inside the
// bunny's silhouette (their box within half a voxel of the mesh's).
TEST_F(ModelRender, VolumeRowsPaintWhatSaveVolumeWrote)
{
    for (const char* saved : {"bunny.nvdb", "bunny.vdb"}) {
        const ProgramRun run = run_painter_render({"--mesh", bunny, "--save-volume", saved}, inDir);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }
    ASSERT_TRUE(write_bytes(path("n.scene"), "painter-scene 1\nvolume \"bunny.nvdb\" size 1.6\n"));
    ASSERT_TRUE(write_bytes(path("v.scene"), "painter-scene 1\nvolume \"bunny.vdb\" size 1.6\n"));
    const Picture nano = paint({"--scene-file", "n.scene"}, "n.ppm");
    const Picture open = paint({"--scene-file", "v.scene"}, "v.ppm");
    EXPECT_TRUE(nano.rgb == open.rgb);
    int inside = 0;
    int outside = 0;
    count_painted(nano, silhouette(bunny, 3), inside, outside);
    EXPECT_EQ(outside, 0);
    EXPECT_GT(inside, side * side / 20);
}

// A picture's recipe names its model and the model's SHA-256: the same
// file paints the same bytes; a changed one, or none, is refused with one
// line naming it and nothing is written.
TEST_F(ModelRender, ARecipeRefusesAChangedModel)
{
    const std::string ball = obj_text(icosphere(0.5f, 3));
    ASSERT_TRUE(write_bytes(path("ball.obj"), ball));
    ASSERT_TRUE(write_bytes(path("ball.scene"),
                            "painter-scene 1\nmesh \"ball.obj\" voxels 64 colour 0.8 0.4 0.2 0.5\n"
                            "subtract sphere centre 0.5 0.5 0.5 radius 0.4\n"));
    const Picture first = paint({"--scene-file", "ball.scene"}, "ball.png");
    const std::string recipe = png_recipe(path("ball.png"));
    EXPECT_NE(recipe.find("\nscene-folder " + dir + "\nmodel-sha256 "), std::string::npos)
        << recipe;
    ASSERT_EQ(run_painter_render({"--recipe", "ball.png", "-q", "-o", "again.png"}, inDir).status, 0);
    EXPECT_TRUE(read_file(path("again.png")) == read_file(path("ball.png")));
    ASSERT_TRUE(write_bytes(path("ball.obj"), obj_text(icosphere(0.45f, 3))));
    ProgramRun run = run_painter_render({"--recipe", "ball.png", "-q", "-o", "changed.png"}, inDir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "painter-render: ball.png:4: model \"ball.obj\": " + path("ball.obj") +
                           " is not the file the recipe was painted with (another SHA-256)\n");
    ASSERT_EQ(unlink(path("ball.obj").c_str()), 0);
    run = run_painter_render({"--recipe", "ball.png", "-q", "-o", "changed.png"}, inDir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              "painter-render: ball.png:4: model \"ball.obj\": No such file or directory\n");
    EXPECT_NE(access(path("changed.png").c_str(), F_OK), 0);
    ASSERT_TRUE(write_bytes(path("ball.obj"), ball));
    ASSERT_EQ(run_painter_render({"--recipe", "ball.png", "-q", "-o", "back.png"}, inDir).status, 0);
    EXPECT_TRUE(read_file(path("back.png")) == read_file(path("ball.png")));
    EXPECT_GT(first.width, 0);
}

struct BadModelRow {
    const char* name;
    std::string row;       // the scene's row, after its header
    std::string message;   // after "painter-render: bad.scene:2: model "
};

const std::string invalid = "/usr/share/assimp/models/invalid/";

const BadModelRow badRows[] = {
    {"Missing", "mesh \"gone.obj\"", "\"gone.obj\": No such file or directory"},
    {"Unreadable", "mesh \"" + invalid + "empty.obj\"",
     "\"" + invalid + "empty.obj\": assimp cannot read it: OBJ-file is too small."},
    {"PointsOnly", "mesh \"/usr/share/assimp/models/OBJ/testpoints.obj\"",
     "\"/usr/share/assimp/models/OBJ/testpoints.obj\": it has no triangles (only points or lines)"},
    {"InfiniteVertices",
     "mesh \"/usr/share/assimp/models/glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb\"",
     "\"/usr/share/assimp/models/glTF2/BoxWithInfinites-glTF-Binary/BoxWithInfinites.glb\": "
     "vertex 1 is not a finite number"},
    {"HugeOffHeader", "mesh \"" + invalid + "OutOfMemory.off\"",
     "\"" + invalid + "OutOfMemory.off\": its header counts more vertices or faces than it holds"},
    {"NotAVolume", "volume \"bad.scene\"", "\"bad.scene\": a volume is a .vdb or .nvdb file"},
    {"NotANanoVdbFile", "volume \"bad.scene.nvdb\"", "\"bad.scene.nvdb\": not a NanoVDB file"},
};

class BadModelRows : public ModelRender, public ::testing::WithParamInterface<BadModelRow> {};

TEST_P(BadModelRows, AreUsageErrorsThatWriteNothing)
{
    const std::string text = "painter-scene 1\n" + GetParam().row + "\n";
    ASSERT_TRUE(write_bytes(path("bad.scene"), text));
    ASSERT_TRUE(write_bytes(path("bad.scene.nvdb"), text));
    const ProgramRun run =
        run_painter_render({"--scene-file", "bad.scene", "--size", "40", "-o", "out.png"}, inDir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "painter-render: bad.scene:2: model " + GetParam().message + "\n");
    EXPECT_NE(access(path("out.png").c_str(), F_OK), 0);
}

INSTANTIATE_TEST_SUITE_P(Rows, BadModelRows, ::testing::ValuesIn(badRows),
                         [](const ::testing::TestParamInfo<BadModelRow>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(ModelRender, MeshAndSaveVolumeOptionsAreChecked)
{
    ASSERT_TRUE(write_bytes(path("ball.scene"), "painter-scene 1\nsphere centre 0 0 0 radius 0.5\n"));
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--mesh", "gone.obj"}, "--mesh: model \"gone.obj\": No such file or directory"},
        {{"--mesh", bunny, "--scene", "Face"}, "--mesh: cannot be combined with --scene"},
        {{"--mesh", bunny, "--scene-file", "ball.scene"}, "--mesh: cannot be combined with --scene-file"},
        {{"--mesh", bunny, "--save-volume", "bunny.obj"},
         "--save-volume: \"bunny.obj\" is not a .vdb or .nvdb file"},
        {{"--scene-file", "ball.scene", "--save-volume", "ball.vdb"},
         "--save-volume: the scene has no mesh or volume row"},
        {{"--scene", "Face", "--save-volume", "face.vdb"},
         "--save-volume: needs a scene with a mesh or volume row (--scene-file, --mesh or --recipe)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"--size", "40", "--frames", "5", "-o", "out.png"});
        const ProgramRun run = run_painter_render(args, inDir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("painter-render: ") + c.message + "\n");
        EXPECT_NE(access(path("out.png").c_str(), F_OK), 0);
    }
}

}  // namespace
