// painter-render --scene-file, run as a program with no display: a printed
// built-in scene paints exactly the built-in scene's bytes; a picture of a
// scene file carries the scene in its recipe and is made again from it after
// the file is gone; bad scene files, and bad scenes inside recipes, are
// usage errors with the file, line and column, and nothing is written.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "painter/scenes/scenes.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

namespace {

using SceneFileRenderTest = ProgramDirTest;

// Every scene, both styles: --print-scene's text read back with
// --scene-file paints the bytes --scene paints, jitter and width swing on.
TEST_F(SceneFileRenderTest, PrintedScenesPaintTheBuiltInPicturesBitForBit)
{
    // One render: name is its output file without the .ppm, and status stays -1, which fails the
    // checks below, until a thread stores the exit status.
    struct Run {
        std::string name;
        int status = -1;
    };
    std::vector<std::thread> threads;
    // Sized in full before any thread starts, because the threads write into its elements and
    // growth would move them. The last factor of 2 gives each scene and style a pair of
    // neighbours: the built-in run at an even index, the file run right after it.
    std::vector<Run> runs(static_cast<size_t>(sceneCount) * 2 * 2);
    for (int i = 0; i < sceneCount; i++) {
        const std::string id = std::to_string(scene_entry(i).id);
        // The scene's text is printed and saved before the threads that read it with --scene-file
        // are started.
        const ProgramRun printed = run_painter_render({"--print-scene", id}, inDir);
        ASSERT_EQ(printed.status, 0);
        ASSERT_TRUE(write_bytes(path(id + ".scene"), printed.out));
        for (int style = 0; style < 2; style++) {
            const std::string styleName = style == 0 ? "ribbon" : "paint";
            for (int fromFile = 0; fromFile < 2; fromFile++) {
                // For the second scene (i = 1) in paint (style = 1), the built-in run is (1 * 2 +
                // 1) * 2 + 0 = 6 and the file run is 7.
                const size_t k = (static_cast<size_t>(i) * 2 + style) * 2 + fromFile;
                runs[k].name = id + "-" + styleName + (fromFile ? "-file" : "-built-in");
                std::vector<std::string> args = {"--style", styleName, "--size", "150",
                                                 "--frames", "300", "--menu", "More Random",
                                                 "--menu", "Width Changing", "-q",
                                                 "-o", runs[k].name + ".ppm"};
                if (fromFile) {
                    args.insert(args.end(), {"--scene-file", id + ".scene"});
                } else {
                    args.insert(args.end(), {"--scene", id});
                }
                // k and args are copied since they go out of scope while the thread may still be
                // running; runs and inDir outlive it. Each thread writes only its own element, so
                // no lock is needed.
                threads.emplace_back([&, k, args] { runs[k].status = run_painter_render(args, inDir).status; });
            }
        }
    }
    // Joined before anything is compared: until then the statuses and the pictures may still be
    // being written.
    for (std::thread& t : threads) {
        t.join();
    }
    // Steps over pairs: k is the built-in run, k + 1 the same scene and style read from the file.
    for (size_t k = 0; k < runs.size(); k += 2) {
        SCOPED_TRACE(runs[k + 1].name);
        ASSERT_EQ(runs[k].status, 0);
        ASSERT_EQ(runs[k + 1].status, 0);
        const std::string builtIn = read_file(path(runs[k].name + ".ppm"));
        // Without this, two empty reads would compare equal and pass.
        EXPECT_FALSE(builtIn.empty());
        // Compared inside EXPECT_TRUE so that a mismatch does not print two whole binary pictures.
        EXPECT_TRUE(builtIn == read_file(path(runs[k + 1].name + ".ppm")));
    }
}

// An expression row is scale-free at every finite scale: k F paints the
// plain F's bytes for k from 1e-300 to 1e300, the sphere in ribbons and
// the gyroid in paint, though the squares of k F's gradient overflow
// (1e155 and up) or leave the normal doubles (1e-160 and down).
TEST_F(SceneFileRenderTest, ScaledExpressionsPaintThePlainFormulasBytes)
{
    struct Formula {
        const char* name;
        const char* text;
        const char* style;
    };
    // Each text is put between double quotes in a scene file, so it must hold none itself.
    const Formula formulas[] = {
        {"sphere", "x^2+y^2+z^2-0.36", "ribbon"},
        {"gyroid", "sin(5*x)*cos(5*y)+sin(5*y)*cos(5*z)+sin(5*z)*cos(5*x)", "paint"},
    };
    // Kept as text because each factor goes into both the formula and the file name. A double ends
    // near 1.8e308 and its normal range near 2.2e-308: 1e155 squared is 1e310 and overflows,
    // 1e-160 squared is 1e-320 and is subnormal, and 1e-300 squared is zero. 1e-100 squared,
    // 1e-200, is still normal.
    const char* const factors[] = {"1e-300", "1e-160", "1e-100", "1e155", "1e300"};
    for (const Formula& f : formulas) {
        // names[0] is the plain formula, so names[i] belongs to factors[i - 1] from there on.
        std::vector<std::string> names = {std::string(f.name) + "-plain"};
        for (const char* k : factors) {
            names.push_back(std::string(f.name) + "-" + k);
        }
        std::vector<std::thread> threads;
        // Filled with -1 and at its final size before the threads start, as each one stores into
        // its own element by reference.
        std::vector<int> statuses(names.size(), -1);
        for (size_t i = 0; i < names.size(); i++) {
            // The brackets make the factor scale the whole formula: 1e155*(x^2+y^2+z^2-0.36), not
            // just its first term, which would change the surface.
            const std::string formula = i == 0 ? std::string(f.text)
                                               : std::string(factors[i - 1]) + "*(" + f.text + ")";
            ASSERT_TRUE(write_bytes(path(names[i] + ".scene"),
                                    "painter-scene 1\nexpression \"" + formula + "\"\n"));
            const std::vector<std::string> args = {"--scene-file", names[i] + ".scene", "--style",
                                                   f.style, "--size", "200", "--frames", "400",
                                                   "-q", "-o", names[i] + ".ppm"};
            threads.emplace_back([&, i, args] { statuses[i] = run_painter_render(args, inDir).status; });
        }
        for (std::thread& t : threads) {
            t.join();
        }
        // The plain picture is the reference for all the factors, so it must have been painted and
        // be non-empty before the others are held against it.
        const std::string plain = read_file(path(names[0] + ".ppm"));
        ASSERT_EQ(statuses[0], 0);
        ASSERT_FALSE(plain.empty());
        for (size_t i = 1; i < names.size(); i++) {
            SCOPED_TRACE(names[i]);
            ASSERT_EQ(statuses[i], 0);
            EXPECT_TRUE(read_file(path(names[i] + ".ppm")) == plain);
        }
    }
}

// Holds a comment, a blank line, both join words and a quoted expression, so a recipe has to carry
// all of these through. It is also the valid scene file of the clashing-options test.
const char ballWithAHole[] =
    "painter-scene 1\n"
    "# a ball with a hole\n"
    "sphere centre 0 0 0 radius 0.6 colour 0.8 0.3 0.2 0.5\n"
    "\n"
    "subtract cylinder from 0 -1 0 to 0 1 0 radius 0.25\n"
    "union expression \"x^2/0.04 + y^2 + z^2/0.04 - 1\" colour 0.2 0.5 0.9 0.5\n";

// The PNG of a scene file's painting holds the scene's text: the picture
// is made again from the PNG alone, and from its recipe as text, once the
// scene file is deleted. The default name comes from the file's.
TEST_F(SceneFileRenderTest, APictureIsMadeAgainFromItsRecipeAfterTheSceneFileIsGone)
{
    ASSERT_TRUE(write_bytes(path("ball.scene"), std::string(ballWithAHole)));
    // No -o is given, so the picture is named after the scene file and the style: ball-paint.png.
    const ProgramRun run = run_painter_render({"--scene-file", "ball.scene", "--style", "paint", "--size",
                                   "160", "--frames", "400", "--fit", "-q"},
                                  inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    // Deleted before the replays, so they can only get the scene from the recipe.
    ASSERT_EQ(unlink(path("ball.scene").c_str()), 0);
    const std::string recipe = png_recipe(path("ball-paint.png"));
    // 17 is the length of "painter-recipe 2 " with its closing space, so a version such as 20
    // would not match.
    EXPECT_EQ(recipe.compare(0, 17, "painter-recipe 2 "), 0) << recipe;
    // Each scene line is carried after "| ", and the blank line becomes a bare "|". The leading
    // newline ties the match to the start of a line.
    EXPECT_NE(recipe.find("\nscene-file ball.scene\n| painter-scene 1\n| # a ball with a hole\n"
                          "| sphere centre 0 0 0 radius 0.6 colour 0.8 0.3 0.2 0.5\n|\n"),
              std::string::npos)
        << recipe;
    // The scene is chosen by a menu line whose label is the scene file's name.
    EXPECT_NE(recipe.find("\nmenu ball.scene\n"), std::string::npos) << recipe;
    // The replays name no style, size, frame count or --fit: all of these have to come back from
    // the recipe.
    ASSERT_EQ(run_painter_render({"--recipe", "ball-paint.png", "-o", "again.png", "-q"}, inDir).status, 0);
    ASSERT_TRUE(write_bytes(path("ball.recipe"), recipe));
    ASSERT_EQ(run_painter_render({"--recipe", "ball.recipe", "-o", "text.png", "-q"}, inDir).status, 0);
    const Picture made = load_png_picture(path("ball-paint.png"));
    EXPECT_TRUE(same_picture(made, load_png_picture(path("again.png"))));
    EXPECT_TRUE(same_picture(made, load_png_picture(path("text.png"))));
    // A replayed picture carries the same recipe, so it can be replayed in turn without drift.
    EXPECT_EQ(png_recipe(path("again.png")), recipe);
    // Something was painted: not every pixel is the corner's.
    long painted = 0;
    // Three bytes a pixel; pixel 0 is the corner the others are compared with, so the count starts
    // at byte 3.
    for (size_t i = 3; i < made.rgb.size(); i += 3) {
        painted += made.rgb.compare(i, 3, made.rgb, 0, 3) != 0 ? 1 : 0;
    }
    // At least a tenth of the picture must differ: more than 2560 of its 25600 pixels.
    EXPECT_GT(painted, 160 * 160 / 10);
}

// The name becomes part of the test's name, so it is letters only.
struct BadScene {
    const char* name;
    std::string text;    // written to bad.scene
    const char* message; // after "painter-render: "
};

// A std::string, so that the rows can be joined to it with +. It must stay above badScenes, which
// is initialised from it in order of definition.
const std::string header = "painter-scene 1\n";

const BadScene badScenes[] = {
    {"NotAScene", "sphere centre 0 0 0 radius 1\n",
     "bad.scene:1: not a scene file: the first line must be \"painter-scene 1\""},
    {"Empty", "", "bad.scene:1: not a scene file: no \"painter-scene 1\" header line"},
    {"NoRows", header, "bad.scene:1: the scene has no rows"},
    {"FormulaOperator", header + "sphere centre 0 0 0 radius 0.5\nunion expression \"x**2\"\n",
     "bad.scene:3:21: unexpected operator \"*\""},
    {"UnknownKind", header + "cube centre 0 0 0\n", "bad.scene:2: unknown row kind \"cube\""},
    {"JoinOnTheFirstRow", header + "union sphere centre 0 0 0 radius 1\n",
     "bad.scene:2: the first row takes no join word (\"union\")"},
    {"NotFinite", header + "sphere centre 0 nan 0 radius 1\n",
     "bad.scene:2: centre \"nan\" is not a finite number"},
    {"NotPositive", header + "sphere centre 0 0 0 radius 0\n",
     "bad.scene:2: radius \"0\" is not positive"},
    {"TooLarge", header + "# " + std::string(70000, 'x') + "\n",
     "bad.scene: too large for a scene file (over 64 KiB)"},
};

class BadSceneFiles : public ProgramDirTest, public ::testing::WithParamInterface<BadScene> {};

// Each case must end with status 2, exactly one message line, and a directory that still holds
// just the scene file.
TEST_P(BadSceneFiles, AreUsageErrorsThatWriteNothing)
{
    ASSERT_TRUE(write_bytes(path("bad.scene"), GetParam().text));
    const ProgramRun run = run_painter_render({"--scene-file", "bad.scene", "--size", "40", "--frames", "5"},
                                  inDir);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, std::string("painter-render: ") + GetParam().message + "\n");
    // With no -o the renderer would pick the picture's name itself, so the whole directory is
    // compared rather than one expected name.
    EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"bad.scene"});
}

INSTANTIATE_TEST_SUITE_P(Cases, BadSceneFiles, ::testing::ValuesIn(badScenes),
                         [](const ::testing::TestParamInfo<BadScene>& info) {
                             // GoogleTest accepts only letters, digits and underscores here.
                             return std::string(info.param.name);
                         });

// What is not a scene file at all, and the options it cannot go with.
TEST_F(SceneFileRenderTest, MissingFilesAndClashingOptionsAreUsageErrors)
{
    // A valid scene, so in the clash cases only the options can be at fault.
    ASSERT_TRUE(write_bytes(path("ok.scene"), std::string(ballWithAHole)));
    // A directory with a scene file's name, for the "not a regular file" case.
    ASSERT_EQ(mkdir(path("shapes.scene").c_str(), 0700), 0);
    // x.recipe is never created: the clash has to be reported ahead of any complaint that the
    // recipe cannot be opened.
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"--scene-file", "gone.scene"}, "gone.scene: No such file or directory"},
        {{"--scene-file", "shapes.scene"}, "shapes.scene: not a regular file"},
        {{"--scene-file", ""}, "--scene-file: the file name is empty"},
        {{"--scene-file", "ok.scene", "--scene", "Face"},
         "--scene-file: cannot be combined with --scene"},
        {{"--scene-file", "ok.scene", "--recipe", "x.recipe"},
         "--scene-file: cannot be combined with --recipe"},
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

// A scene inside a recipe is read as a scene file: its faults are named by
// the recipe's file, line and column.
TEST_F(SceneFileRenderTest, BadScenesInsideRecipesNameTheRecipesLine)
{
    const std::string top = "painter-recipe 2 size=40x40 brushes=10 seed=1\n";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {top + "scene-file a.scene\n| painter-scene 1\n| sphere centre 0 0 0 radius 0.5\n"
               "| union expression \"x**2\"\nmenu a.scene\n",
         "r.recipe:5:23: unexpected operator \"*\""},
        {top + "scene-file a.scene\n| painter-scene 1\n#\n| cube\n",
         "r.recipe:5: unknown row kind \"cube\""},
        {top + "scene-file a.scene\nmenu a.scene\n",
         "r.recipe:3: not a scene file: no \"painter-scene 1\" header line"},
        {top + "scene-file a.scene\n| painter-scene 1\n| sphere centre 0 0 0 radius 1\n"
               "menu b.scene\n",
         "r.recipe:5: unknown menu label \"b.scene\""},
        {top + "scene-file a.scene\n| painter-scene 1\n| sphere centre 0 0 0 radius 1\n"
               "menu Rotate\nmenu a.scene\n",
         "r.recipe:6: menu \"a.scene\" in the rotate view, where no menu is shown"},
        {top + "menu Face\nscene-file a.scene\n",
         "r.recipe:3: \"scene-file\" comes once, right after the header"},
        {top + "scene-file\n", "r.recipe:2: \"scene-file\" needs the scene's name"},
        {top + "| sphere\n", "r.recipe:2: a scene line outside a scene: \"scene-file\" comes first"},
        {top + "scene-file a.scene\n|painter-scene 1\n",
         "r.recipe:3: a scene line starts with \"| \" (or is \"|\" alone)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case overwrites the same r.recipe, which is why the messages can all name one file.
        ASSERT_TRUE(write_bytes(path("r.recipe"), c.text));
        const ProgramRun run = run_painter_render({"--recipe", "r.recipe", "-o", "out.png"}, inDir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, std::string("painter-render: ") + c.message + "\n");
        EXPECT_NE(access(path("out.png").c_str(), F_OK), 0);
    }
}

// Help is a success: status 0, with the text on standard output. The spaces around the option
// match its own row in the list, not a mention of it inside a sentence.
TEST_F(SceneFileRenderTest, HelpNamesIt)
{
    const ProgramRun run = run_painter_render({"--help"}, inDir);
    EXPECT_EQ(run.status, 0);
    EXPECT_NE(run.out.find("  --scene-file FILE "), std::string::npos) << run.out;
}

}  // namespace
