// Recipes end to end with the real window: a painter session driven from
// outside (pauses, a scene and a style change, Wider, the rotate view with a
// drag, Clean) and saved; painter-render replays the saved recipe to the
// saved picture's bytes, also through the recipe inside its own PNG; and
// painter --recipe opens on that picture and saves it again unchanged.
#include <gtest/gtest.h>

#include <unistd.h>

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

// Entries of the submenus, from the top.
const int torusScene = 1;
const int faceScene = 9;
const int paintPrimitive = 1;
const int widerStyle = 3;

class RecipeE2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (WindowProgram* p : {&first, &second}) {
            ASSERT_EQ(prepare_window_program(*p, "recipe_e2e_test"), "");
        }
    }

    void TearDown() override
    {
        for (WindowProgram* p : {&first, &second}) {
            close_window_program(*p);
        }
    }

    // Saves the canvas with the real menu and waits for both files.
    static bool save_image(const WindowProgram& p)
    {
        return choose_menu_entry(p, saveEntry) && saved_files_written(p);
    }

    // painter-render with no display; its run must succeed.
    static void render_ok(const std::vector<std::string>& args)
    {
        std::vector<std::string> all = {PAINTER_RENDER_BINARY, "--quiet"};
        all.insert(all.end(), args.begin(), args.end());
        const ProgramRun run = run_program(all);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
    }

    WindowProgram first;
    WindowProgram second;
};

// The window shows picture everywhere but in the prompt's box.
bool window_shows(const WindowProgram& p, const Picture& picture)
{
    const std::vector<Rgb> shown = grab_painter(p);
    if (shown.empty() || picture.width != painterWidth || picture.height != painterHeight) {
        return false;
    }
    const unsigned char* f = reinterpret_cast<const unsigned char*>(picture.rgb.data());
    for (int y = 0; y < painterHeight; y++) {
        for (int x = 0; x < painterWidth; x++) {
            const Rgb& s = shown[y * painterWidth + x];
            const unsigned char* q = f + (y * painterWidth + x) * 3;
            if (!in_prompt_area(x, y) && (s.r != q[0] || s.g != q[1] || s.b != q[2])) {
                return false;
            }
        }
    }
    return true;
}

// The recipe's lines that start with word, in order.
std::vector<std::string> lines_starting(const std::string& text, const std::string& word)
{
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::string line = text.substr(start, end - start);
        if (line.compare(0, word.size(), word) == 0) {
            lines.push_back(line);
        }
        start = end + 1;
    }
    return lines;
}

TEST_F(RecipeE2eTest, AWindowSessionReplaysToTheSavedPictureAndOpensOnItAgain)
{
    ASSERT_TRUE(start_painter(first, PAINTER_BINARY)) << "no painter window";
    ASSERT_TRUE(choose_submenu_entry(first, scenesEntry, torusScene)) << "Scenes > Torus";
    ASSERT_TRUE(choose_submenu_entry(first, primitivesEntry, paintPrimitive)) << "Primitives > Paint";
    ASSERT_TRUE(paint_for(first, 400)) << "first painting";
    ASSERT_TRUE(choose_submenu_entry(first, stylesEntry, widerStyle)) << "Styles > Wider";
    ASSERT_TRUE(paint_for(first, 300)) << "second painting";
    ASSERT_TRUE(choose_menu_entry(first, rotateEntry));
    ASSERT_TRUE(wait_for([&] { return cage_shown(first); })) << "no rotate view";
    ASSERT_TRUE(left_drag(first, 400, 400, 520, 340, 6));
    ASSERT_TRUE(right_click(first));
    ASSERT_TRUE(wait_for([&] { return prompt_shown(first) && !cage_shown(first); }))
        << "rotate view stays";
    ASSERT_TRUE(paint_for(first, 300)) << "painting after the turn";
    ASSERT_TRUE(choose_menu_entry(first, cleanEntry));
    ASSERT_TRUE(choose_submenu_entry(first, scenesEntry, faceScene)) << "Scenes > Face";
    ASSERT_TRUE(paint_for(first, 300)) << "painting after Clean";
    ASSERT_TRUE(paint_for(first, 200)) << "last painting";
    ASSERT_TRUE(save_image(first));
    ASSERT_TRUE(press_key(first, "Escape"));
    EXPECT_EQ(wait_exit_status(first), 0);

    const std::string savedPicture = read_file(first.dir + "/normalized.ppm");
    const std::string recipePath = first.dir + "/normalized.recipe";
    const std::string recipe = read_file(recipePath);
    SCOPED_TRACE(recipe);
    EXPECT_EQ(lines_starting(recipe, "menu"),
              (std::vector<std::string>{"menu Torus", "menu Paint", "menu Wider", "menu Rotate",
                                        "menu Clean", "menu Face"}));
    EXPECT_EQ(lines_starting(recipe, "pause").size(), 5u);
    EXPECT_EQ(lines_starting(recipe, "leave-rotate").size(), 1u);
    const std::vector<std::string> turns = lines_starting(recipe, "turn");
    ASSERT_EQ(turns.size(), 1u);
    EXPECT_NE(turns[0], "turn 0 0");
    EXPECT_EQ(lines_starting(recipe, "resize").size(), 0u);

    // painter-render paints the same bytes from the recipe, and again from
    // the recipe inside the PNG it writes.
    const std::string x = first.dir + "/x";
    render_ok({"--recipe", recipePath, "-o", x + ".ppm"});
    EXPECT_TRUE(read_file(x + ".ppm") == savedPicture) << "replay differs from the window";
    render_ok({"--recipe", recipePath, "-o", x + ".png"});
    render_ok({"--recipe", x + ".png", "-o", x + "-again.ppm"});
    EXPECT_TRUE(read_file(x + "-again.ppm") == savedPicture) << "PNG replay differs";

    // painter --recipe opens on the saved picture, and saves it unchanged.
    ASSERT_TRUE(start_painter(second, PAINTER_BINARY, {"--recipe", recipePath}));
    const Picture picture = ppm_picture(savedPicture);
    EXPECT_TRUE(wait_for([&] { return window_shows(second, picture); }))
        << "the window does not show the saved picture";
    ASSERT_TRUE(save_image(second));
    EXPECT_TRUE(read_file(second.dir + "/normalized.ppm") == savedPicture)
        << "saved again, the picture differs";
    const std::string y = second.dir + "/y.ppm";
    render_ok({"--recipe", second.dir + "/normalized.recipe", "-o", y});
    EXPECT_TRUE(read_file(y) == savedPicture) << "the second recipe paints another picture";
    ASSERT_TRUE(press_key(second, "Escape"));
    EXPECT_EQ(wait_exit_status(second), 0);
}

// painter --scene-file starts on the scene, its file name the last entry of
// the Scenes menu, with --surface-only and --background recorded too: the
// saved recipe carries the scene's text and re-makes the picture, in
// painter-render and in a new window, after the scene file is gone.
TEST_F(RecipeE2eTest, AWindowOnASceneFileSavesARecipeThatNeedsNoFile)
{
    const std::string scenePath = first.dir + "/ring.scene";
    ASSERT_TRUE(write_bytes(scenePath, std::string("painter-scene 1\n"
                                                   "torus centre 0 0 0 axis y major-radius 0.55 "
                                                   "minor-radius 0.2 colour 0.9 0.5 0.2 0.5\n"
                                                   "union expression \"x^2+y^2+z^2-0.04\"\n")));
    ASSERT_TRUE(start_painter(first, PAINTER_BINARY,
                              {"--scene-file", scenePath, "--surface-only", "--background",
                               "#204060"}))
        << "no painter window";
    ASSERT_TRUE(paint_for(first, 400)) << "painting the scene file";
    ASSERT_TRUE(choose_submenu_entry(first, scenesEntry, torusScene)) << "Scenes > Torus";
    ASSERT_TRUE(paint_for(first, 200)) << "painting the torus";
    ASSERT_TRUE(choose_submenu_entry(first, scenesEntry, 10)) << "Scenes > ring.scene";
    ASSERT_TRUE(paint_for(first, 300)) << "painting the scene file again";
    ASSERT_TRUE(save_image(first));
    ASSERT_TRUE(press_key(first, "Escape"));
    EXPECT_EQ(wait_exit_status(first), 0);
    ASSERT_EQ(unlink(scenePath.c_str()), 0);

    const std::string savedPicture = read_file(first.dir + "/normalized.ppm");
    const std::string recipePath = first.dir + "/normalized.recipe";
    const std::string recipe = read_file(recipePath);
    SCOPED_TRACE(recipe);
    const std::string top = "painter-recipe 2 size=800x800 brushes=100 seed=1 "
                            "background=#204060\nscene-file ring.scene\n";
    EXPECT_EQ(recipe.compare(0, top.size(), top), 0);
    EXPECT_NE(recipe.find("\n| union expression \"x^2+y^2+z^2-0.04\"\n"), std::string::npos);
    EXPECT_EQ(lines_starting(recipe, "menu"),
              (std::vector<std::string>{"menu ring.scene", "menu Torus", "menu ring.scene"}));
    EXPECT_EQ(lines_starting(recipe, "set"), std::vector<std::string>{"set surface-only 1"});

    const std::string x = first.dir + "/x.ppm";
    render_ok({"--recipe", recipePath, "-o", x});
    EXPECT_TRUE(read_file(x) == savedPicture) << "replay differs from the window";

    ASSERT_TRUE(start_painter(second, PAINTER_BINARY, {"--recipe", recipePath}));
    const Picture picture = ppm_picture(savedPicture);
    EXPECT_TRUE(wait_for([&] { return window_shows(second, picture); }))
        << "the window does not show the saved picture";
    ASSERT_TRUE(press_key(second, "Escape"));
    EXPECT_EQ(wait_exit_status(second), 0);
}

// painter --fit --zoom --turn frames the scene as painter-render does: the
// saved recipe starts with the events painter-render's options make (the
// turn in the rotate view, the zoom and shift), and painter-render replays
// it to the window's bytes; the picture is framed (larger than the
// window's own view of the sphere) and the turn shows.
TEST_F(RecipeE2eTest, TheWindowsFramingOptionsAreRecordedAsPainterRenderRecordsThem)
{
    const std::vector<std::string> framing = {"--surface-only", "--fit", "--zoom", "0.9",
                                              "--turn", "250", "-120"};
    ASSERT_TRUE(start_painter(first, PAINTER_BINARY, framing)) << "no painter window";
    ASSERT_TRUE(paint_for(first, 500)) << "painting";
    ASSERT_TRUE(save_image(first));
    ASSERT_TRUE(press_key(first, "Escape"));
    EXPECT_EQ(wait_exit_status(first), 0);

    const std::string savedPicture = read_file(first.dir + "/normalized.ppm");
    const std::string recipePath = first.dir + "/normalized.recipe";
    const std::string recipe = read_file(recipePath);
    SCOPED_TRACE(recipe);
    const std::vector<std::string> paints = lines_starting(recipe, "paint ");
    ASSERT_EQ(paints.size(), 1u);
    std::vector<std::string> args = framing;
    args.insert(args.end(), {"--frames", paints[0].substr(6), "-o", first.dir + "/r.png"});
    render_ok(args);
    EXPECT_EQ(recipe, png_recipe(first.dir + "/r.png")) << "painter-render's recipe of the options";
    EXPECT_EQ(lines_starting(recipe, "turn"), std::vector<std::string>{"turn 250 -120"});
    EXPECT_EQ(lines_starting(recipe, "zoom").size(), 1u);
    EXPECT_EQ(lines_starting(recipe, "shift").size(), 1u);
    const std::string x = first.dir + "/x.ppm";
    render_ok({"--recipe", recipePath, "-o", x});
    EXPECT_TRUE(read_file(x) == savedPicture) << "replay differs from the window";

    // The window's own view, for the same frames: the framed sphere covers more.
    args = {"--surface-only", "--frames", paints[0].substr(6), "-o", first.dir + "/plain.ppm"};
    render_ok(args);
    const Picture framed = ppm_picture(savedPicture);
    const Picture plain = load_ppm_picture(first.dir + "/plain.ppm");
    const auto painted = [](const Picture& p) {
        int n = 0;
        for (size_t i = 0; i < p.rgb.size(); i += 3) {
            n += p.rgb.compare(i, 3, p.rgb, 0, 3) != 0 ? 1 : 0;
        }
        return n;
    };
    EXPECT_GT(painted(framed), 2 * painted(plain));
}

// Grey pixels of the replay's progress line in the prompt's box (the
// prompt itself is black).
int progress_pixels(const std::vector<Rgb>& pixels)
{
    int grey = 0;
    for (int y = 8; y <= 36 && !pixels.empty(); y++) {
        for (int x = 20; x < 360; x++) {
            const Rgb& p = pixels[y * painterWidth + x];
            grey += p.r == 51 && p.g == 51 && p.b == 51;
        }
    }
    return grey;
}

// painter --recipe replays a long recipe in view: its progress shows in the
// prompt's place, the space bar waits meanwhile, and then the finished
// picture shows, paused, with the prompt; saved, it is the recipe's.
TEST_F(RecipeE2eTest, ALongReplayShowsItsProgressAndThenThePausedPicture)
{
    const std::string recipePath = first.dir + "/long.recipe";
    ASSERT_TRUE(write_bytes(recipePath, "painter-recipe 1 size=800x800 brushes=3000 seed=5\n"
                                        "menu Torus\nresume\npaint 900\npause\n"));
    ASSERT_TRUE(start_window_program(first, {PAINTER_BINARY, "--recipe", recipePath},
                                     "VOLUME PAINTING"));
    // The space bar pressed as soon as the progress shows, long before the
    // replay's end: it waits, and nothing is painted or recorded for it.
    bool progressSeen = false;
    ASSERT_TRUE(wait_for(
        [&] {
            const std::vector<Rgb> shown = grab_painter(first);
            if (!progressSeen && progress_pixels(shown) > 100 && !prompt_in(shown)) {
                progressSeen = true;
                press_key(first, "space");
            }
            return prompt_in(shown);
        },
        120000));
    EXPECT_TRUE(progressSeen) << "no progress line while replaying";
    ASSERT_TRUE(save_image(first));
    const std::string x = first.dir + "/x.ppm";
    render_ok({"--recipe", recipePath, "-o", x});
    EXPECT_TRUE(read_file(first.dir + "/normalized.ppm") == read_file(x))
        << "the replayed window shows another picture";
    EXPECT_EQ(read_file(first.dir + "/normalized.recipe"), read_file(recipePath)) << "saved";
    ASSERT_TRUE(press_key(first, "Escape"));
    EXPECT_EQ(wait_exit_status(first), 0);
}

}  // namespace
