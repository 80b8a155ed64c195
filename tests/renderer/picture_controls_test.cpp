// The picture controls of painter-render, run as a program with no display:
// strokes only from brushes on the surface, framing, the background and
// transparency, each kept in the recipe of the picture.
//
// The spike share: of the pixels painted under any of three seeds, the
// share painted under one seed alone. The surface is painted under every
// seed; what one seed alone paints is the strokes of brushes on their way
// to it, or orbiting it.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/image_file.h"
#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/scenes/scenes.h"
#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir_test.h"

namespace {

using PictureControlsTest = ProgramDirTest;

// Whether a pixel differs from the picture's background, the colour of its
// top-left corner (the clear colour, which is not the canvas's byte).
bool painted(const Picture& p, size_t pixel)
{
    return p.rgb.compare(3 * pixel, 3, p.rgb, 0, 3) != 0;
}

struct SpikeCase {
    const char* scene;
    const char* style;
    double largest;  // share painted under one seed alone
};

TEST_F(PictureControlsTest, SurfaceOnlyLeavesNoApproachSpikes)
{
    const SpikeCase cases[] = {
        {"Sphere", "ribbon", 0.01},  {"Sphere", "paint", 0.01}, {"Torus", "ribbon", 0.01},
        {"Torus", "paint", 0.01},    {"Face", "ribbon", 0.035}, {"Face", "paint", 0.035},
        {"Chicken", "ribbon", 0.04}, {"Chicken", "paint", 0.04},
    };
    const int seeds = 3;
    const int size = 400;
    std::vector<std::thread> threads;
    std::vector<int> statuses(sizeof cases / sizeof cases[0] * seeds, -1);
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
        for (int s = 0; s < seeds; s++) {
            threads.emplace_back([&, c, s] {
                const std::string out = path(std::to_string(c) + "-" + std::to_string(s) + ".ppm");
                statuses[c * seeds + s] =
                    run_painter_render({"--scene", cases[c].scene, "--style", cases[c].style, "--seed",
                            std::to_string(s + 1), "--size", std::to_string(size), "--frames",
                            "1000", "--surface-only", "-q", "-o", out},
                           inDir)
                        .status;
            });
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t c = 0; c < sizeof cases / sizeof cases[0]; c++) {
        SCOPED_TRACE(std::string(cases[c].scene) + " " + cases[c].style);
        std::vector<Picture> pictures;
        for (int s = 0; s < seeds; s++) {
            ASSERT_EQ(statuses[c * seeds + s], 0);
            pictures.push_back(
                load_ppm_picture(path(std::to_string(c) + "-" + std::to_string(s) + ".ppm")));
            ASSERT_EQ(pictures.back().width, size);
        }
        long any = 0;
        long alone = 0;
        for (size_t i = 0; i < static_cast<size_t>(size) * size; i++) {
            int count = 0;
            for (const Picture& p : pictures) {
                count += painted(p, i) ? 1 : 0;
            }
            any += count > 0 ? 1 : 0;
            alone += count == 1 ? 1 : 0;
        }
        ASSERT_GT(any, 10000);
        const double share = static_cast<double>(alone) / static_cast<double>(any);
        printf("spike share %s %s: %.4f\n", cases[c].scene, cases[c].style, share);
        EXPECT_LE(share, cases[c].largest);
    }
}

// Surface-only changes only what is drawn: the brushes, their random draws
// and the update's every number are those of the painting that draws every
// step.
TEST(SurfaceOnly, TheBrushesMoveExactlyAsWithoutIt)
{
    for (int sceneId : {sphereSceneId, faceSceneId, houseSceneId}) {
        SCOPED_TRACE(sceneId);
        std::unique_ptr<Painting> all = std::make_unique<Painting>();
        std::unique_ptr<Painting> some = std::make_unique<Painting>();
        std::unique_ptr<FrameState> frame = std::make_unique<FrameState>();
        for (Painting* p : {all.get(), some.get()}) {
            p->params.sceneId = sceneId;
            ASSERT_TRUE(size_painting(*p, 1000));
            p->params.style = paint;
            seed_brushes(*p, true);
        }
        some->params.surfaceOnly = 1;
        long hidden = 0;
        for (int f = 0; f < 200; f++) {
            for (Painting* p : {all.get(), some.get()}) {
                const int cur = p->currentSlot;
                const int nx = (cur + 1) % p->params.ringLength;
                run_update_stage(*p, *frame, cur, nx);
                p->currentSlot = nx;
            }
            for (int b = 0; b < 1000; b++) {
                hidden += some->hidden[b] ? 1 : 0;
                ASSERT_FALSE(all->hidden[b]);
            }
        }
        EXPECT_GT(hidden, 0);
        EXPECT_LT(hidden, 200 * 1000);
        EXPECT_EQ(memcmp(all->brushes, some->brushes, 1000 * sizeof(Brush)), 0);
        EXPECT_EQ(all->random.state, some->random.state);
        EXPECT_EQ(all->currentSlot, some->currentSlot);
    }
}

// The diagnostic lines are the shading's, and a hidden step is shaded all
// the same: the standard output with and without surface-only is the same.
TEST_F(PictureControlsTest, SurfaceOnlyPrintsTheSameDiagnostics)
{
    const std::vector<std::string> args = {"--scene", "Cowboy", "--style", "paint", "--frames",
                                           "60", "--size", "64", "--diagnostics", "-o", "a.ppm"};
    const ProgramRun every = run_painter_render(args, inDir);
    std::vector<std::string> some = args;
    some.push_back("--surface-only");
    const ProgramRun surface = run_painter_render(some, inDir);
    ASSERT_EQ(every.status, 0) << every.err;
    ASSERT_EQ(surface.status, 0) << surface.err;
    EXPECT_GT(every.out.size(), 1000u);
    EXPECT_TRUE(every.out == surface.out);
}

// The painted part of the picture: its bounding box in pixels.
struct Box {
    int left = 1 << 30;
    int right = -1;
    int top = 1 << 30;
    int bottom = -1;
};

Box painted_box(const Picture& p)
{
    Box box;
    for (int y = 0; y < p.height; y++) {
        for (int x = 0; x < p.width; x++) {
            if (painted(p, static_cast<size_t>(y) * p.width + x)) {
                box.left = std::min(box.left, x);
                box.right = std::max(box.right, x);
                box.top = std::min(box.top, y);
                box.bottom = std::max(box.bottom, y);
            }
        }
    }
    return box;
}

// --fit frames every scene but the landscape with a margin of at least 3 %
// on every side, the painted part at least 60 % of the frame's side; and
// the picture replays from its own recipe.
TEST_F(PictureControlsTest, FitFramesEveryFigureWithAMargin)
{
    const char* scenes[] = {"Sphere",   "Torus",  "Two Toroids", "Four Spheres", "Cylinders",
                            "Cowboy",   "Blinn",  "Chicken",     "Face"};
    const int width = 360;
    const int height = 300;
    std::vector<std::thread> threads;
    std::vector<int> statuses(2 * (sizeof scenes / sizeof scenes[0]), -1);
    for (size_t i = 0; i < sizeof scenes / sizeof scenes[0]; i++) {
        for (int style = 0; style < 2; style++) {
            threads.emplace_back([&, i, style] {
                statuses[2 * i + style] =
                    run_painter_render({"--scene", scenes[i], "--style", style == 0 ? "ribbon" : "paint",
                            "--size", std::to_string(width) + "x" + std::to_string(height),
                            "--frames", "600", "--surface-only", "--fit", "-q", "-o",
                            path(std::to_string(2 * i + style) + ".png")},
                           inDir)
                        .status;
            });
        }
    }
    for (std::thread& t : threads) {
        t.join();
    }
    for (size_t i = 0; i < sizeof scenes / sizeof scenes[0]; i++) {
        for (int style = 0; style < 2; style++) {
            SCOPED_TRACE(std::string(scenes[i]) + (style == 0 ? " ribbon" : " paint"));
            ASSERT_EQ(statuses[2 * i + style], 0);
            const std::string file = path(std::to_string(2 * i + style) + ".png");
            const Picture p = load_png_picture(file);
            ASSERT_EQ(p.width, width);
            const Box box = painted_box(p);
            const double margin = 0.03;
            EXPECT_GE(box.left, margin * width) << box.left;
            EXPECT_LE(box.right, (1 - margin) * width) << box.right;
            EXPECT_GE(box.top, margin * height) << box.top;
            EXPECT_LE(box.bottom, (1 - margin) * height) << box.bottom;
            const int span = std::max(box.right - box.left, box.bottom - box.top);
            EXPECT_GE(span, 0.6 * std::min(width, height)) << span;
            if (style == 1 && i % 3 == 0) {
                ASSERT_EQ(run_painter_render({"--recipe", file, "-o", "again.png"}, inDir).status, 0);
                EXPECT_TRUE(same_picture(load_png_picture(path("again.png")), p));
            }
        }
    }
}

// Laid over the background, the transparent picture is the opaque one,
// within a small mean difference, and nothing unpainted has any alpha.
TEST_F(PictureControlsTest, TransparentPictureOverItsBackgroundIsTheOpaqueOne)
{
    const std::vector<std::string> args = {"--scene", "Face", "--style", "paint", "--size", "200",
                                           "--frames", "300", "--background", "40,90,160",
                                           "--surface-only", "--fit"};
    std::vector<std::string> opaque = args;
    opaque.insert(opaque.end(), {"-o", "opaque.png"});
    std::vector<std::string> clear = args;
    clear.insert(clear.end(), {"--transparent", "-o", "clear.png"});
    ASSERT_EQ(run_painter_render(opaque, inDir).status, 0);
    const ProgramRun run = run_painter_render(clear, inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    const Picture o = load_png_picture(path("opaque.png"));
    unsigned char* rgba = nullptr;
    int w = 0;
    int h = 0;
    FileError error;
    ASSERT_TRUE(load_png_rgba(path("clear.png").c_str(), &rgba, &w, &h, &error)) << error.reason;
    ASSERT_EQ(w, o.width);
    ASSERT_EQ(h, o.height);
    // The opaque picture's background: its corner, the clear colour.
    const unsigned char* bg = reinterpret_cast<const unsigned char*>(o.rgb.data());
    double sum = 0.0;
    long transparentPixels = 0;
    for (int i = 0; i < w * h; i++) {
        const double a = rgba[4 * i + 3] / 255.0;
        transparentPixels += rgba[4 * i + 3] == 0 ? 1 : 0;
        for (int c = 0; c < 3; c++) {
            const double over = a * rgba[4 * i + c] + (1 - a) * bg[c];
            sum += std::fabs(over - static_cast<unsigned char>(o.rgb[3 * i + c]));
        }
        if (!painted(o, static_cast<size_t>(i))) {
            ASSERT_EQ(rgba[4 * i + 3], 0) << "alpha where nothing was painted, pixel " << i;
        }
    }
    free(rgba);
    EXPECT_GT(transparentPixels, w * h / 10);
    EXPECT_LT(sum / (3.0 * w * h), 0.5) << "mean difference per channel value";
    // The PNG's recipe is the opaque picture's.
    EXPECT_EQ(png_recipe(path("clear.png")), png_recipe(path("opaque.png")));
}

// Every control goes into the recipe of the picture, which paints the same
// bytes again; the recipe is version 2 with them, version 1 without.
TEST_F(PictureControlsTest, EveryControlReplaysFromThePicturesRecipe)
{
    struct Control {
        std::vector<std::string> args;
        const char* version;  // the recipe's header
    };
    // A turn is the rotate view's, which the window records too.
    const Control controls[] = {
        {{"--surface-only"}, "painter-recipe 2 "},
        {{"--fit"}, "painter-recipe 2 "},
        {{"--zoom", "1.7"}, "painter-recipe 2 "},
        {{"--turn", "120", "-40"}, "painter-recipe 1 "},
        {{"--background", "#203040"}, "painter-recipe 2 "},
        {{"--set", "surface-tolerance=0.02", "--surface-only", "--fit", "--zoom", "0.8"},
         "painter-recipe 2 "},
        {{"--fit", "--turn", "-300", "90", "--set", "opacity=0.5"}, "painter-recipe 2 "},
    };
    for (const Control& c : controls) {
        SCOPED_TRACE(joined_args(c.args));
        std::vector<std::string> args = {"--scene", "Cowboy", "--style", "paint", "--size", "120",
                                         "--frames", "80", "-q", "-o", "made.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        ASSERT_EQ(run_painter_render(args, inDir).status, 0);
        const std::string recipe = png_recipe(path("made.png"));
        EXPECT_EQ(recipe.compare(0, 17, c.version), 0) << recipe;
        ASSERT_EQ(run_painter_render({"--recipe", "made.png", "-o", "again.png"}, inDir).status, 0);
        EXPECT_TRUE(same_picture(load_png_picture(path("made.png")),
                                 load_png_picture(path("again.png"))));
        ASSERT_TRUE(write_bytes(path("made.recipe"), recipe));
        ASSERT_EQ(run_painter_render({"--recipe", "made.recipe", "-o", "text.png"}, inDir).status, 0);
        EXPECT_TRUE(same_picture(load_png_picture(path("made.png")),
                                 load_png_picture(path("text.png"))));
    }
    ASSERT_EQ(run_painter_render({"--size", "40", "--frames", "5", "-o", "plain.png"}, inDir).status, 0);
    EXPECT_EQ(png_recipe(path("plain.png")).compare(0, 17, "painter-recipe 1 "), 0);
}

// A small shape far from the centre asks --fit for a shift, and with
// --zoom for a zoom, beyond what a view takes: the picture is framed within
// them, so its recipe replays.
TEST_F(PictureControlsTest, AFitBeyondTheViewsRangesStillReplays)
{
    struct Far {
        const char* name;
        const char* rows;
        std::vector<std::string> args;
    };
    const Far cases[] = {
        {"a shift beyond the range", "sphere centre 1.5 0 0 radius 0.05\n", {"--fit"}},
        {"a zoom beyond the range", "sphere centre 0 0 0 radius 0.02\n", {"--fit", "--zoom", "100"}},
    };
    for (const Far& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(write_bytes(path("far.scene"), std::string("painter-scene 1\n") + c.rows));
        std::vector<std::string> args = {"--scene-file", "far.scene", "--size", "64", "--frames", "40",
                                         "-q", "-o", "made.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const ProgramRun made = run_painter_render(args, inDir);
        ASSERT_EQ(made.status, 0) << made.err;
        const ProgramRun again = run_painter_render({"--recipe", "made.png", "-o", "again.png"}, inDir);
        ASSERT_EQ(again.status, 0) << again.err << png_recipe(path("made.png"));
        EXPECT_TRUE(same_picture(load_png_picture(path("made.png")), load_png_picture(path("again.png"))));
    }
}

// A background line of a recipe cleans the canvas onto its colour: what
// was painted before it is gone, what is painted after lies on it.
TEST_F(PictureControlsTest, ABackgroundLineCleansOntoItsColour)
{
    const std::string header = "painter-recipe 2 size=100x100 brushes=100 seed=1\nmenu Face\n";
    ASSERT_TRUE(write_bytes(path("clean.recipe"),
                            header + "resume\npaint 40\nbackground #336699\n"));
    ASSERT_TRUE(write_bytes(path("after.recipe"),
                            header + "resume\npaint 40\nbackground 51,102,153\nresume\npaint 40\n"));
    ASSERT_EQ(run_painter_render({"--recipe", "clean.recipe", "-o", "clean.ppm"}, inDir).status, 0);
    ASSERT_EQ(run_painter_render({"--recipe", "after.recipe", "-o", "after.ppm"}, inDir).status, 0);
    const Picture clean = ppm_picture(read_file(path("clean.ppm")));
    ASSERT_EQ(clean.width, 100);
    for (size_t i = 0; i < clean.rgb.size(); i += 3) {
        ASSERT_EQ(clean.rgb.compare(i, 3, "\x33\x66\x99"), 0) << "pixel " << i / 3;
    }
    const Picture after = ppm_picture(read_file(path("after.ppm")));
    EXPECT_EQ(after.rgb.compare(0, 3, "\x33\x66\x99"), 0) << "the corner";
    long strokes = 0;
    for (size_t i = 0; i < after.rgb.size(); i += 3) {
        strokes += after.rgb.compare(i, 3, "\x33\x66\x99") != 0 ? 1 : 0;
    }
    EXPECT_GT(strokes, 100);
}

// The controls' bad values, each refused with its range and status 2.
TEST_F(PictureControlsTest, BadControlValuesAreRefusedWithTheirRange)
{
    struct Bad {
        std::vector<std::string> args;
        std::string message;
    };
    const Bad cases[] = {
        {{"--zoom", "0"}, "--zoom: \"0\" is not a number from 0.01 to 100"},
        {{"--zoom", "101"}, "--zoom: \"101\" is not a number from 0.01 to 100"},
        {{"--zoom", "nan"}, "--zoom: \"nan\" is not a number from 0.01 to 100"},
        {{"--zoom", "2x"}, "--zoom: \"2x\" is not a number from 0.01 to 100"},
        {{"--turn", "10"}, "--turn: At least 2 required but received 1"},
        {{"--turn", "10", "x"}, "--turn: \"10 x\" is not two whole numbers from -10000 to 10000"},
        {{"--turn", "10001", "0"},
         "--turn: \"10001 0\" is not two whole numbers from -10000 to 10000"},
        {{"--background", "red"}, "--background: \"red\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--background", "#12345"},
         "--background: \"#12345\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--background", "#12345g"},
         "--background: \"#12345g\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--background", "256,0,0"},
         "--background: \"256,0,0\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--background", "1,2"}, "--background: \"1,2\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--background", "1,2,3,"},
         "--background: \"1,2,3,\" is not #rrggbb or R,G,B from 0 to 255"},
        {{"--transparent", "-o", "t.ppm"}, "--transparent: needs PNG or PDF output, not PPM"},
        {{"--transparent", "--every", "10"}, "--transparent: cannot be combined with --every"},
        {{"--transparent", "--video", "v.mp4"}, "--transparent: cannot be combined with --video"},
        {{"--fit", "--recipe", "r.recipe"}, "--fit: cannot be combined with --recipe"},
        {{"--surface-only", "--recipe", "r.recipe"},
         "--surface-only: cannot be combined with --recipe"},
    };
    ASSERT_TRUE(write_bytes(path("r.recipe"), "painter-recipe 1 size=8x8 brushes=1 seed=1\n"));
    for (const Bad& c : cases) {
        SCOPED_TRACE(joined_args(c.args));
        const ProgramRun run = run_painter_render(c.args, inDir);
        EXPECT_EQ(run.status, 2);
        EXPECT_EQ(run.err, "painter-render: " + c.message + "\n");
        EXPECT_EQ(dir_entries(dir), std::vector<std::string>{"r.recipe"});
    }
}

}  // namespace
