// A real resize of the painter's window in the virtual X server. The window
// system gives a resized window new buffers, blank; the painting lives in
// the window's own picture, which a resize does not touch. Painting after a
// resize to 600 x 600 and back changes about as many pixels as before it; a
// window kept at 900 x 600 while painting loses nothing of the picture,
// cuts none of its rows; and either saved recipe replays to the saved
// picture, byte for byte. The window shows the whole picture, centred:
// scaled down into a smaller window, pixel for pixel in a larger one.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/painter_window.h"
#include "tests/support/pictures.h"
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

    bool resize_to(int size) { return resize_to(size, size); }

    bool resize_to(int w, int h)
    {
        int width = 0;
        int height = 0;
        return xdotool("windowsize " + std::to_string(painter.window) + " " + std::to_string(w) +
                       " " + std::to_string(h)) &&
               wait_for([&] {
                   return window_size(painter, width, height) && width == w && height == h;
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
    // The window shows the whole picture scaled into 600 x 600, painted on.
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

// What a window of width x height shows of picture when the picture is
// scaled by scale with its top-left corner at (left, top): the picture
// sampled at each window pixel's centre, between its four nearest pixels
// (linear filtering); the window's background elsewhere.
std::vector<Rgb> expected_window(const Picture& picture, int width, int height, int left,
                                 int top, double scale)
{
    std::vector<Rgb> shown(static_cast<size_t>(width) * height, canvasBackground);
    const int side = static_cast<int>(std::lround(picture.width * scale));
    auto at = [&](int x, int y, int c) {
        x = x < 0 ? 0 : x >= picture.width ? picture.width - 1 : x;
        y = y < 0 ? 0 : y >= picture.height ? picture.height - 1 : y;
        return static_cast<unsigned char>(picture.rgb[(y * picture.width + x) * 3 + c]);
    };
    for (int y = top; y < top + side; y++) {
        for (int x = left; x < left + side; x++) {
            const double u = (x - left + 0.5) / scale - 0.5;
            const double v = (y - top + 0.5) / scale - 0.5;
            const int x0 = static_cast<int>(std::floor(u));
            const int y0 = static_cast<int>(std::floor(v));
            const double fx = u - x0;
            const double fy = v - y0;
            int rgb[3];
            for (int c = 0; c < 3; c++) {
                const double value =
                    (1 - fy) * ((1 - fx) * at(x0, y0, c) + fx * at(x0 + 1, y0, c)) +
                    fy * ((1 - fx) * at(x0, y0 + 1, c) + fx * at(x0 + 1, y0 + 1, c));
                rgb[c] = static_cast<int>(std::lround(value));
            }
            shown[y * width + x] = Rgb{rgb[0], rgb[1], rgb[2]};
        }
    }
    return shown;
}

// Pixels of two window grabs further apart than tolerance in a channel,
// outside the prompt's box at (left, top) and the window clear's step away
// from the background.
int differing_pixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int width,
                     int height, int left, int top, int tolerance)
{
    if (a.size() != b.size() || a.size() != static_cast<size_t>(width) * height) {
        return -1;
    }
    int differing = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb& p = a[y * width + x];
            const Rgb& q = b[y * width + x];
            differing += !in_prompt_area(x - left, y - top) &&
                         (std::abs(p.r - q.r) > tolerance || std::abs(p.g - q.g) > tolerance ||
                          std::abs(p.b - q.b) > tolerance);
        }
    }
    return differing;
}

// The prompt's black pixels in its box at the picture's top-left (left, top).
int prompt_pixels_at(const std::vector<Rgb>& pixels, int width, int left, int top)
{
    int black = 0;
    for (int y = top + 8; y <= top + 36 && !pixels.empty(); y++) {
        for (int x = left + 20; x < left + 360; x++) {
            const Rgb& p = pixels[y * width + x];
            black += p.r == 0 && p.g == 0 && p.b == 0;
        }
    }
    return black;
}

// A window 1000 x 600 shows the whole 800 x 800 picture at 600 x 600,
// centred (200 columns each side), and its prompt; 1000 x 900 shows it pixel
// for pixel, 100 columns and 50 rows in; 800 x 800 as before.
TEST_F(ResizeE2eTest, AResizedWindowShowsTheWholePictureCentred)
{
    const int linearTolerance = 2;  // the window's filtering against this test's
    const std::string start = painter.dir + "/start.recipe";
    ASSERT_TRUE(write_bytes(start, "painter-recipe 1 size=800x800 brushes=300 seed=1\n"
                                   "menu Face\nmenu Paint\n"));
    ASSERT_TRUE(start_painter(painter, PAINTER_BINARY, {"--recipe", start}));
    const int first = paint_until_changed(grab_painter(painter), firstStintPixels);
    ASSERT_GE(first, firstStintPixels);
    ASSERT_TRUE(choose_menu_entry(painter, saveEntry));
    ASSERT_TRUE(saved_files_written(painter));
    const Picture saved = load_ppm_picture(painter.dir + "/normalized.ppm");
    ASSERT_EQ(saved.width, painterWidth);

    struct Case {
        int width, height, left, top;
        double scale;
    };
    const Case cases[] = {
        {1000, 600, 200, 0, 0.75},  // smaller: scaled down to the height
        {1000, 900, 100, 50, 1.0},  // larger: never scaled up
        {800, 800, 0, 0, 1.0},      // the picture's own size
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        ASSERT_TRUE(resize_to(c.width, c.height));
        const std::vector<Rgb> expected =
            expected_window(saved, c.width, c.height, c.left, c.top, c.scale);
        const int tolerance = c.scale == 1.0 ? 1 : linearTolerance;
        std::vector<Rgb> shown;
        wait_for([&] {
            shown = grab_window(painter, c.width, c.height);
            return differing_pixels(shown, expected, c.width, c.height, c.left, c.top,
                                    tolerance) == 0;
        });
        EXPECT_EQ(differing_pixels(shown, expected, c.width, c.height, c.left, c.top, tolerance),
                  0);
        const int prompt = prompt_pixels_at(shown, c.width, c.left, c.top);
        EXPECT_GT(prompt, promptMinimumPixels) << "no prompt at the picture's top-left";
        EXPECT_LT(prompt, promptMaximumPixels);
    }
    ASSERT_TRUE(press_key(painter, "Escape"));
    EXPECT_EQ(wait_exit_status(painter), 0);
}

}  // namespace
