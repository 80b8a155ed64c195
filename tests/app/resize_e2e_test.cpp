// A real resize of the painter's window in the virtual X server. The resized
// drawable gets a new depth buffer, and the session clears it on the next
// painting frame; without that clear every stroke fails the depth test
// against the stale buffer and painting changes no pixel until "Clean".
// Here painting after a resize to 600 x 600 and back must change about as
// many pixels as before it, and the saved recipe, its resize included, must
// replay to the saved picture.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/painter_window.h"
#include "tests/support/run_program.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif
#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

const int firstStintPixels = 20000;       // the first painting changes at least this many
const double secondStintShare = 0.3;      // of the first stint's count, after the resize
const int stintTimeoutMs = 20000;

class ResizeE2eTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prepare_window_program(painter, "resize_e2e_test"), ""); }

    void TearDown() override { close_window_program(painter); }

    bool resize_to(int size)
    {
        int width = 0;
        int height = 0;
        return xdotool("windowsize " + std::to_string(painter.window) + " " +
                       std::to_string(size) + " " + std::to_string(size)) &&
               wait_for([&] {
                   return window_size(painter, width, height) && width == size && height == size;
               });
    }

    // Paints until at least target pixels differ from before (or the time
    // runs out), pauses, and gives the pixels the stint changed.
    int paint_until_changed(const std::vector<Rgb>& before, int target)
    {
        if (!press_key(painter, "space") || !wait_for([&] { return painting_shown(painter); })) {
            return -1;
        }
        wait_for([&] { return changed_pixels(before, grab_painter(painter)) >= target; },
                 stintTimeoutMs);
        if (!press_key(painter, "space") || !wait_for([&] { return prompt_shown(painter); })) {
            return -1;
        }
        return changed_pixels(before, grab_painter(painter));
    }

    WindowProgram painter;
};

TEST_F(ResizeE2eTest, PaintingGoesOnAfterTheWindowIsResized)
{
    ASSERT_TRUE(start_painter(painter, PAINTER_BINARY)) << "no painter window";
    const std::vector<Rgb> start = grab_painter(painter);
    const int first = paint_until_changed(start, firstStintPixels);
    ASSERT_GE(first, firstStintPixels) << "the first painting changed too little";
    const std::vector<Rgb> afterFirst = grab_painter(painter);

    ASSERT_TRUE(resize_to(600));
    pause_ms(300);
    ASSERT_TRUE(resize_to(800));
    // Paused, the window shows the canvas again at its old size.
    ASSERT_TRUE(wait_for([&] { return changed_pixels(afterFirst, grab_painter(painter)) == 0; }))
        << "the canvas is not back after the resize";

    const int target = static_cast<int>(first * secondStintShare);
    const int second = paint_until_changed(afterFirst, target);
    printf("pixels changed: %d before the resize, %d after it\n", first, second);
    EXPECT_GE(second, target) << "painting after the resize changed " << second
                              << " pixels, the first painting " << first;

    // The recipe has the resize and replays to the saved picture.
    ASSERT_TRUE(choose_menu_entry(painter, saveEntry));
    ASSERT_TRUE(saved_files_written(painter));
    const std::string picture = painter.dir + "/normalized.ppm";
    const std::string recipe = painter.dir + "/normalized.recipe";
    const std::string text = read_file(recipe);
    // The second resize comes while the depth clear is pending anyway.
    EXPECT_NE(text.find("\npause\nresize 600x600\nresume\n"), std::string::npos) << text;
    const std::string replayed = painter.dir + "/replayed.ppm";
    const ProgramRun run =
        run_program({PAINTER_RENDER_BINARY, "--quiet", "--recipe", recipe, "-o", replayed});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(read_file(replayed) == read_file(picture)) << "replay differs from the window";

    ASSERT_TRUE(press_key(painter, "Escape"));
    EXPECT_EQ(wait_exit_status(painter), 0);
}

}  // namespace
