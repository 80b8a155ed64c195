// flowsketch-render's PNG against the real flowsketch window in the virtual
// X server: the same trajectories drawn by the window (set up as the program
// sets it up, read back before the swap) and by the renderer (a subprocess
// with DISPLAY unset) give the same pixels, every one of them.
#include <gtest/gtest.h>

#include <GL/freeglut.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"
#include "tests/support/run_program.h"
#include "tests/support/sketcher_shell.h"
#include "tests/support/sketches.h"
#include "tests/support/temp_dir_test.h"

#ifndef FLOWSKETCH_RENDER_BINARY
#error "FLOWSKETCH_RENDER_BINARY must name the flowsketch-render program"
#endif

namespace {

const int holdClock = 1 << 30;  // lastTraceTime this far ahead keeps idle from tracing

// One window for the suite, showing an empty sketch of its own; the tests
// draw their sketches into its drawable.
class RenderWindowTest : public TempDirTest {
protected:
    // Once for the process: GLUT starts only once.
    static void SetUpTestSuite()
    {
        if (shown.sketch != nullptr) {
            return;
        }
        shown.sketch = new_sketch();
        ASSERT_NE(shown.sketch, nullptr);
        open_sketcher_window("render_window_test", shown);
    }

    void SetUp() override
    {
        TempDirTest::SetUp();
        shown.lastTraceTime = glutGet(GLUT_ELAPSED_TIME) + holdClock;
    }

    static void resize_window(int width, int height)
    {
        resize_sketcher_window(shown, width, height);
        ASSERT_EQ(shown.width, width);
        ASSERT_EQ(shown.height, height);
    }

    // The display callback's picture of sketch, read before the swap, top
    // row first.
    static std::vector<unsigned char> window_pixels(const Sketch& sketch)
    {
        return top_row_first(sketch_pixels(shown, sketch), shown.width, shown.height);
    }

    // Counts the pixels in which flowsketch-render's PNG, drawn with options
    // at the window's size, differs from window (top row first), and those
    // of window that are not background.
    void compare_with_renderer(const std::vector<unsigned char>& window, std::vector<std::string> options,
                               int* differing, int* drawn)
    {
        std::string png = dir + "/window.png";
        std::string size = std::to_string(shown.width) + "x" + std::to_string(shown.height);
        options.insert(options.begin(), FLOWSKETCH_RENDER_BINARY);
        options.insert(options.end(), {"--size", size, "-o", png, "--quiet"});
        ProgramRun run = run_program(options);
        ASSERT_EQ(run.status, 0) << run.err;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        FileError error;
        ASSERT_TRUE(load_png_rgb(png.c_str(), &pixels, &width, &height, &error)) << error.reason;
        ASSERT_EQ(width, shown.width);
        ASSERT_EQ(height, shown.height);
        const unsigned char background[3] = {178, 204, 204};
        for (size_t i = 0; i < window.size(); i += 3) {
            bool same = window[i] == pixels[i] && window[i + 1] == pixels[i + 1] && window[i + 2] == pixels[i + 2];
            *differing += same ? 0 : 1;
            *drawn += std::equal(background, background + 3, &window[i]) ? 0 : 1;
        }
        free(pixels);
    }

    static SketchWindow shown;
};

SketchWindow RenderWindowTest::shown;

TEST_F(RenderWindowTest, RendererPngEqualsTheWindowAfterTheSameTrajectories)
{
    struct Case {
        FlowFieldId field;
        int trajectories;
        int width;
        int height;
    };
    const Case cases[] = {
        {fourCirclesField, 500, 800, 800},  // the window's default picture
        {squareField, 37, 800, 800},
        {noname1Field, 120, 800, 800},
        {parabolaField, 60, 600, 300},      // stretched as a resized window is
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(flowFieldLabels[c.field]);
        resize_window(c.width, c.height);
        SketchHolder sketch = make_sketch();
        ASSERT_NE(sketch, nullptr);
        select_flow_field(*sketch, c.field);
        for (int i = 0; i < c.trajectories; i++) {
            trace_trajectory(*sketch);
        }
        std::vector<unsigned char> window = window_pixels(*sketch);

        int differing = 0;
        int drawn = 0;
        ASSERT_NO_FATAL_FAILURE(compare_with_renderer(
            window, {"--field", std::to_string(c.field), "--trajectories", std::to_string(c.trajectories)},
            &differing, &drawn));
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawn, 1000);  // the comparison is of a real picture
    }
}

// A sketch of a curve in the window and flowsketch-render --curve: the
// same pixels.
TEST_F(RenderWindowTest, RendererCurvePngEqualsTheWindow)
{
    const std::string formula = "(x^2+y^2)^2-0.4*(x^3-3*x*y^2)";
    const int trajectories = 150;
    resize_window(500, 400);
    SketchHolder sketch = make_sketch();
    ASSERT_NE(sketch, nullptr);
    char message[maxCurveMessage];
    ASSERT_TRUE(compile_curve(formula.data(), formula.size(), sketch->curve, message, sizeof message)) << message;
    select_flow_field(*sketch, curveField);
    for (int i = 0; i < trajectories; i++) {
        trace_trajectory(*sketch);
    }
    int differing = 0;
    int drawn = 0;
    ASSERT_NO_FATAL_FAILURE(compare_with_renderer(
        window_pixels(*sketch), {"--curve", formula, "--trajectories", std::to_string(trajectories)}, &differing,
        &drawn));
    EXPECT_EQ(differing, 0);
    EXPECT_GT(drawn, 1000);
}

// Two sketches traced in turn in this process, one trajectory of each at a
// time, each show the pixels flowsketch-render draws of that sketch alone.
TEST_F(RenderWindowTest, InterleavedSketchesEachEqualTheRendererOfItAlone)
{
    struct Member {
        FlowFieldId field;
        unsigned int seed;
        int trajectories;
    };
    const Member members[] = {
        {fourCirclesField, 1, 200},
        {triangleField, 7, 150},
    };
    resize_window(400, 400);
    SketchHolder sketches[] = {make_sketch(), make_sketch()};
    for (int m = 0; m < 2; m++) {
        ASSERT_NE(sketches[m], nullptr);
        reset_sketch(*sketches[m], RandomSource{members[m].seed});
        select_flow_field(*sketches[m], members[m].field);
    }
    for (int i = 0; i < members[0].trajectories || i < members[1].trajectories; i++) {
        for (int m = 0; m < 2; m++) {
            if (i < members[m].trajectories) {
                trace_trajectory(*sketches[m]);
            }
        }
    }
    for (int m = 0; m < 2; m++) {
        SCOPED_TRACE(flowFieldLabels[members[m].field]);
        int differing = 0;
        int drawn = 0;
        const Member& member = members[m];
        ASSERT_NO_FATAL_FAILURE(compare_with_renderer(
            window_pixels(*sketches[m]),
            {"--field", std::to_string(member.field), "--trajectories", std::to_string(member.trajectories),
             "--seed", std::to_string(member.seed)},
            &differing, &drawn));
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawn, 1000);
    }
}

}  // namespace
