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
#include "common/random.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"
#include "tests/support/run_program.h"
#include "tests/support/sketcher_shell.h"
#include "tests/support/temp_dir_test.h"

#ifndef FLOWSKETCH_RENDER_BINARY
#error "FLOWSKETCH_RENDER_BINARY must name the flowsketch-render program"
#endif

namespace {

const int holdClock = 1 << 30;  // lastTraceTime this far ahead keeps idle from tracing

class RenderWindowTest : public TempDirTest {
protected:
    static void SetUpTestSuite() { open_sketcher_window("render_window_test"); }

    void SetUp() override
    {
        TempDirTest::SetUp();
        lastTraceTime = glutGet(GLUT_ELAPSED_TIME) + holdClock;
    }

    static void resize_window(int width, int height)
    {
        resize_sketcher_window(width, height);
        ASSERT_EQ(windowWidth, width);
        ASSERT_EQ(windowHeight, height);
    }

    // The display callback's picture, read before the swap, top row first.
    static std::vector<unsigned char> window_pixels()
    {
        return top_row_first(sketch_pixels(), windowWidth, windowHeight);
    }
};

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
        reset_random();
        select_flow_field(c.field);
        for (int i = 0; i < c.trajectories; i++) {
            trace_trajectory();
        }
        std::vector<unsigned char> window = window_pixels();

        std::string png = dir + "/window.png";
        std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
        ProgramRun run = run_program({FLOWSKETCH_RENDER_BINARY, "--field", std::to_string(c.field), "--trajectories",
                                      std::to_string(c.trajectories), "--size", size, "-o", png, "--quiet"});
        ASSERT_EQ(run.status, 0) << run.err;
        unsigned char* pixels = nullptr;
        int width = 0;
        int height = 0;
        FileError error;
        ASSERT_TRUE(load_png_rgb(png.c_str(), &pixels, &width, &height, &error)) << error.reason;
        ASSERT_EQ(width, c.width);
        ASSERT_EQ(height, c.height);
        int differing = 0;
        int drawn = 0;
        const unsigned char background[3] = {178, 204, 204};
        for (size_t i = 0; i < window.size(); i += 3) {
            bool same = window[i] == pixels[i] && window[i + 1] == pixels[i + 1] && window[i + 2] == pixels[i + 2];
            differing += same ? 0 : 1;
            drawn += std::equal(background, background + 3, &window[i]) ? 0 : 1;
        }
        free(pixels);
        EXPECT_EQ(differing, 0);
        EXPECT_GT(drawn, 1000);  // the comparison is of a real picture
    }
}

}  // namespace
