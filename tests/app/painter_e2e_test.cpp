// The real painter binary in the virtual X server, driven with xdotool:
// window, prompt, pause and resume, the real pop-up menu, the saved file and
// both exit statuses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/painter_window.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif

namespace {

const int width = painterWidth;
const int height = painterHeight;
const char header[] = "P6 800 800\n255\n";

// A running painter in its own temporary directory.
class PainterE2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(prepare_window_program(painter, "painter_e2e"), "");
        dir = painter.dir;
    }

    void TearDown() override { close_window_program(painter); }

    void start()
    {
        ASSERT_TRUE(start_window_program(painter, {PAINTER_BINARY}, "VOLUME PAINTING"))
            << "no painter window";
        window = painter.window;
        // Wait until the first paused frame is on the screen.
        ASSERT_TRUE(wait_for([&] { return paused_view_shown(); })) << "no paused view";
    }

    // Waits for the process to end and gives its exit status.
    int exit_status() { return wait_exit_status(painter); }

    void xdotool(const std::string& args)
    {
        ASSERT_TRUE(::xdotool(args)) << "xdotool " << args;
    }

    void key(const char* name) { ASSERT_TRUE(press_key(painter, name)) << name; }

    // The window's pixels, row 0 at the top.
    std::vector<Rgb> grab() { return grab_painter(painter); }

    int prompt_pixels() { return ::prompt_pixels(grab()); }

    bool paused_view_shown() { return ::paused_view_shown(painter); }

    int count_colour(int r, int g, int b) { return count_rgb(grab(), Rgb{r, g, b}); }

    // Opens the real menu with a right click and clicks one main entry.
    void choose(PainterMenuEntry entry)
    {
        ASSERT_TRUE(choose_menu_entry(painter, entry)) << "menu entry " << entry;
    }

    bool menu_shown() { return !visible_menus(painter.display).empty(); }

    std::string read_output(const std::string& name) { return read_file(dir + "/" + name); }

    long file_size(const std::string& name) { return ::file_size(dir + "/" + name); }

    WindowProgram painter;
    std::string dir;
    Window window = 0;
};

TEST_F(PainterE2eTest, OpensPausedWithTitleSizeAndPrompt)
{
    start();
    EXPECT_EQ(shell_output("xdotool getwindowname " + std::to_string(window)), painterTitle);
    int shownWidth = 0;
    int shownHeight = 0;
    ASSERT_TRUE(window_size(painter, shownWidth, shownHeight));
    EXPECT_EQ(shownWidth, width);
    EXPECT_EQ(shownHeight, height);
    std::vector<Rgb> pixels = grab();
    ASSERT_FALSE(pixels.empty());
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb& p = pixels[y * width + x];
            if (!in_prompt_area(x, y)) {
                ASSERT_TRUE(p.r == 127 && p.g == 102 && p.b == 76)
                    << x << "," << y << ": " << p.r << " " << p.g << " " << p.b;
            }
        }
    }
    key("Escape");
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(PainterE2eTest, SpacePaintsAndPausesAndSaveImageWritesTheCanvas)
{
    start();
    key("space");
    ASSERT_TRUE(wait_for([&] { return prompt_pixels() == 0; })) << "prompt stays while painting";
    pause_ms(500);
    key("space");
    ASSERT_TRUE(wait_for([&] { return paused_view_shown(); })) << "no prompt after pause";
    std::vector<Rgb> shown = grab();

    choose(saveEntry);
    ASSERT_TRUE(wait_for([&] { return file_size("normalized.ppm") == painterSavedBytes; }));
    std::string data = read_output("normalized.ppm");
    ASSERT_EQ(static_cast<long>(data.size()), painterSavedBytes);
    ASSERT_EQ(data.compare(0, strlen(header), header), 0);
    // The file is the canvas: the window as shown, less the prompt.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data()) + strlen(header);
    int prompt = 0;
    int painted = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb& s = shown[y * width + x];
            const unsigned char* f = p + (y * width + x) * 3;
            painted += std::abs(f[0] - 127) > 2 || std::abs(f[1] - 102) > 2;
            if (in_prompt_area(x, y)) {
                prompt += f[0] == 0 && f[1] == 0 && f[2] == 0;
                continue;
            }
            ASSERT_TRUE(f[0] == s.r && f[1] == s.g && f[2] == s.b) << x << "," << y;
        }
    }
    EXPECT_EQ(prompt, 0) << "the prompt reached the saved picture";
    EXPECT_GT(painted, 10000) << "half a second of painting left no strokes";
    ASSERT_TRUE(wait_for([&] { return file_size("normalized.recipe") > 0; }));
    EXPECT_EQ(shell_output("ls " + dir), "normalized.ppm\nnormalized.recipe\nstdout.txt");

    choose(exitEntry);
    EXPECT_EQ(exit_status(), 1);
}

TEST_F(PainterE2eTest, RotateShowsTheCageAndARightPressLeavesIt)
{
    start();
    choose(rotateEntry);
    ASSERT_TRUE(wait_for([&] { return count_colour(51, 51, 51) > 2000; })) << "no cage";
    // The menu is detached in the rotate view: the right press goes to the
    // program and brings back the paused view.
    xdotool("mousemove --window " + std::to_string(window) + " 300 300 click 3");
    ASSERT_TRUE(wait_for([&] { return paused_view_shown(); })) << "rotate view stays";
    EXPECT_FALSE(menu_shown());
    EXPECT_EQ(count_colour(51, 51, 51), 0);
    // And the menu is back on the right button.
    choose(cleanEntry);
    key("space");
    key("Escape");
    EXPECT_EQ(exit_status(), 0);
}

TEST_F(PainterE2eTest, EscapeWhilePaintingExitsWithZeroAndStdoutHoldsOnlyDiagnostics)
{
    start();
    key("space");
    pause_ms(500);
    key("Escape");
    EXPECT_EQ(exit_status(), 0);
    std::string out = read_output("stdout.txt");
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        ASSERT_NE(end, std::string::npos);
        std::string line = out.substr(start, end - start);
        size_t eq = line.find('=');
        ASSERT_NE(eq, std::string::npos) << line;
        ASSERT_EQ(line.back(), ' ') << line;
        start = end + 1;
    }
}

}  // namespace
