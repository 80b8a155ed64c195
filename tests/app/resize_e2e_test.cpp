// A real resize of the painter's window in the virtual X server. The window
// system gives a resized window new buffers, blank; the painting lives in
// the window's own picture, which a resize does not touch. Painting after a
// resize to 600 x 600 and back changes about as many pixels as before it; a
// window kept at 900 x 600 while painting loses nothing of the picture,
// cuts none of its rows; and either saved recipe replays to the saved
// picture, byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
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

    // painter-render replays the saved recipe to the saved picture.
    void expect_saved_picture_replays()
    {
        const std::string replayed = painter.dir + "/replayed.ppm";
        const ProgramRun run = run_program({PAINTER_RENDER_BINARY, "--quiet", "--recipe",
                                            painter.dir + "/normalized.recipe", "-o", replayed});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(read_file(replayed) == read_file(painter.dir + "/normalized.ppm"))
            << "replay differs from the window";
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

    // Nothing of the painting changed with the resize: no resize line, and
    // the recipe replays to the saved picture.
    ASSERT_TRUE(choose_menu_entry(painter, saveEntry));
    ASSERT_TRUE(saved_files_written(painter));
    EXPECT_EQ(read_file(painter.dir + "/normalized.recipe").find("resize"), std::string::npos);
    expect_saved_picture_replays();

    ASSERT_TRUE(press_key(painter, "Escape"));
    EXPECT_EQ(wait_exit_status(painter), 0);
}

// The face reaches the top of the picture: the rows a 600-high window
// hides are painted too. Resized while painting, then painting on.
TEST_F(ResizeE2eTest, AWindowResizedWhilePaintingKeepsThePictureWhole)
{
    const std::string start = painter.dir + "/start.recipe";
    ASSERT_TRUE(write_bytes(start, "painter-recipe 1 size=800x800 brushes=300 seed=1\n"
                                   "menu Face\nmenu Paint\n"));
    ASSERT_TRUE(start_painter(painter, PAINTER_BINARY, {"--recipe", start}));
    const std::vector<Rgb> before = grab_painter(painter);
    ASSERT_TRUE(press_key(painter, "space"));
    ASSERT_TRUE(wait_for([&] { return changed_pixels(before, grab_painter(painter)) > 20000; },
                         stintTimeoutMs));
    int width = 0;
    int height = 0;
    ASSERT_TRUE(xdotool("windowsize " + std::to_string(painter.window) + " 900 600"));
    ASSERT_TRUE(wait_for([&] { return window_size(painter, width, height) && height == 600; }));
    // The window shows the picture's lower 600 rows, painted on.
    const std::vector<Rgb> resized = grab_window(painter, 900, 600);
    ASSERT_TRUE(wait_for([&] {
        return changed_pixels_in(resized, grab_window(painter, 900, 600), 900, 600) > 2000;
    }, stintTimeoutMs));
    ASSERT_TRUE(press_key(painter, "space"));
    ASSERT_TRUE(choose_menu_entry(painter, saveEntry));
    ASSERT_TRUE(saved_files_written(painter));
    EXPECT_EQ(read_file(painter.dir + "/normalized.recipe").find("resize"), std::string::npos);

    // No black where new window buffers would have shown through, and
    // strokes in the top 200 rows, which the window did not show.
    const std::string picture = read_file(painter.dir + "/normalized.ppm");
    ASSERT_EQ(static_cast<long>(picture.size()), painterSavedBytes);
    const size_t headerBytes = picture.size() - 800 * 800 * 3;
    long black = 0;
    long paintedTop = 0;
    for (int i = 0; i < 800 * 800; i++) {
        const unsigned char* p =
            reinterpret_cast<const unsigned char*>(picture.data()) + headerBytes + 3 * i;
        black += p[0] == 0 && p[1] == 0 && p[2] == 0;
        const bool background = std::abs(p[0] - canvasBackground.r) <= 1 &&
                                std::abs(p[1] - canvasBackground.g) <= 1 &&
                                std::abs(p[2] - canvasBackground.b) <= 1;
        paintedTop += i < 200 * 800 && !background;
    }
    EXPECT_LT(black, 50) << "black pixels in the saved picture";
    EXPECT_GT(paintedTop, 500) << "painted pixels in the top rows";
    expect_saved_picture_replays();

    ASSERT_TRUE(press_key(painter, "Escape"));
    EXPECT_EQ(wait_exit_status(painter), 0);
}

}  // namespace
