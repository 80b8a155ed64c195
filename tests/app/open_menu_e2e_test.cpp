// Keys and buttons while a pop-up menu is open, in the real painter and
// flowsketch in the virtual X server, with real events (xdotool). GLUT
// refuses any change to the menus while one is open and ends the process
// with "Menu manipulation not allowed while menus in use.", so space, which
// detaches or attaches the painter's menu, must have that change wait until
// the menu closes. Every key but Esc leaves the program running with the
// menu open; a press of any button outside the menu closes it; Esc quits
// with status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>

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
#ifndef FLOWSKETCH_BINARY
#error "FLOWSKETCH_BINARY must name the flowsketch executable"
#endif

namespace {

// Keys other than space and Esc, as xdotool names them: none may end the
// program or close the menu.
const char* const otherKeys[] = {"Return", "a",  "shift+a", "1",      "Tab", "BackSpace",
                                 "Delete", "F1", "Up",      "ctrl+c", "Menu"};
// X buttons: left, middle, right, the wheel's four directions, and two more.
const int buttons[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};

// Where the pointer rests over the painter's picture, clear of the menu
// that a right click at (300, 300) opens.
const int clearX = 700;
const int clearY = 100;

// Whether the process still runs; reaps it when it has ended.
bool running(WindowProgram& program)
{
    int status = 0;
    if (program.pid > 0 && waitpid(program.pid, &status, WNOHANG) == program.pid) {
        program.pid = -1;
    }
    return program.pid > 0;
}

bool menu_open(const WindowProgram& program)
{
    return !visible_menus(program.display).empty();
}

// A key with the pointer over the window, clear of the menu.
bool key_clear_of_menu(const WindowProgram& program, const char* name)
{
    return xdotool(pointer_at(program, clearX, clearY)) && xdotool(std::string("key ") + name);
}

// Space with a menu open: the painting view comes (or the paused one goes
// back), the menu stays open, the program runs on.
::testing::AssertionResult space_toggles_under_open_menu(WindowProgram& painter, bool toPainting)
{
    if (!key_clear_of_menu(painter, "space")) {
        return ::testing::AssertionFailure() << "xdotool";
    }
    const bool shown = wait_for([&] {
        return !running(painter) ||
               (toPainting ? painting_shown(painter) : prompt_shown(painter));
    });
    if (!running(painter)) {
        return ::testing::AssertionFailure() << "painter ended";
    }
    if (!shown) {
        return ::testing::AssertionFailure() << (toPainting ? "no painting" : "no pause");
    }
    if (!menu_open(painter)) {
        return ::testing::AssertionFailure() << "the menu closed";
    }
    return ::testing::AssertionSuccess();
}

class OpenMenuE2eTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prepare_window_program(program, "open_menu_e2e"), ""); }

    void TearDown() override { close_window_program(program); }

    void start_painter_window()
    {
        ASSERT_TRUE(start_painter(program, PAINTER_BINARY)) << "no painter window";
    }

    void open_menu()
    {
        MenuGeometry main;
        ASSERT_TRUE(open_main_menu(program, main)) << "no menu";
    }

    // Opens the menu and its Styles submenu beside it.
    void open_menu_and_submenu()
    {
        MenuGeometry main;
        ASSERT_TRUE(open_main_menu(program, main)) << "no menu";
        ASSERT_TRUE(point_at_entry(main, stylesEntry));
        MenuGeometry sub;
        ASSERT_TRUE(wait_for([&] { return submenu_beside(program.display, main, sub); }))
            << "no submenu";
    }

    WindowProgram program;
};

// Every key with the main menu open, and again with a submenu open: space
// paints and pauses behind the menu, the others change nothing, and the
// program runs on with the menu open. Each key is followed by a space whose
// effect shows that the key before it was handled.
TEST_F(OpenMenuE2eTest, KeysWhileAPainterMenuIsOpenLeaveItRunning)
{
    start_painter_window();
    for (bool submenu : {false, true}) {
        SCOPED_TRACE(submenu ? "submenu open" : "main menu open");
        if (submenu) {
            open_menu_and_submenu();
        } else {
            open_menu();
        }
        for (const char* key : otherKeys) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(key_clear_of_menu(program, key));
            ASSERT_TRUE(space_toggles_under_open_menu(program, true));
            ASSERT_TRUE(key_clear_of_menu(program, key));
            ASSERT_TRUE(space_toggles_under_open_menu(program, false));
        }
        // Keys with the pointer over the menu go to the menu's own window,
        // which takes none.
        ASSERT_TRUE(xdotool(pointer_at(program, 310, 310)) && xdotool("key space"));
        ASSERT_TRUE(space_toggles_under_open_menu(program, true));
        ASSERT_TRUE(space_toggles_under_open_menu(program, false));
        // Paused again: a click beside the menu closes it, and the menu
        // opens again.
        ASSERT_TRUE(xdotool(pointer_at(program, clearX, clearY) + " click 1"));
        ASSERT_TRUE(wait_for([&] { return !menu_open(program); })) << "menu stays open";
        ASSERT_TRUE(running(program));
    }
    open_menu();
    ASSERT_TRUE(key_clear_of_menu(program, "Escape"));
    EXPECT_EQ(wait_exit_status(program), 0);
}

// Space starts painting behind the open menu; then a press of any button
// beside it closes it, and the detachment waits until then: the program
// runs on, painting, with no menu on the right button until space pauses.
TEST_F(OpenMenuE2eTest, ButtonsCloseAMenuThatSpaceDetachedWhileOpen)
{
    start_painter_window();
    for (int button : buttons) {
        SCOPED_TRACE("button " + std::to_string(button));
        open_menu();
        ASSERT_TRUE(space_toggles_under_open_menu(program, true));
        ASSERT_TRUE(xdotool(pointer_at(program, clearX, clearY) + " click " +
                            std::to_string(button)));
        ASSERT_TRUE(wait_for([&] { return !menu_open(program) || !running(program); }));
        ASSERT_TRUE(running(program)) << "painter ended";
        ASSERT_FALSE(menu_open(program));
        // Painting: the right button is the program's, and opens nothing.
        ASSERT_TRUE(right_click(program));
        ASSERT_TRUE(press_key(program, "space"));
        ASSERT_TRUE(wait_for([&] { return prompt_shown(program); })) << "no pause";
        EXPECT_FALSE(menu_open(program)) << "a menu opened while painting";
    }
    ASSERT_TRUE(press_key(program, "Escape"));
    EXPECT_EQ(wait_exit_status(program), 0);
}

// Entries of a menu left open when space started painting take effect
// while painting, as a recipe may give them: "Clean" pauses on a clean
// canvas; "Rotate", chosen only while paused, does nothing. The saved
// recipe replays to the saved picture; "[Esc] Exit" from such a menu quits
// with status 1.
TEST_F(OpenMenuE2eTest, EntriesOfAMenuLeftOpenWhilePaintingAreRecordable)
{
    start_painter_window();
    open_menu();
    ASSERT_TRUE(space_toggles_under_open_menu(program, true));
    MenuGeometry main = visible_menus(program.display)[0];
    ASSERT_TRUE(point_at_entry(main, cleanEntry) && click_entry(program));
    ASSERT_TRUE(wait_for([&] { return paused_view_shown(program); })) << "no clean pause";

    open_menu();
    ASSERT_TRUE(space_toggles_under_open_menu(program, true));
    main = visible_menus(program.display)[0];
    ASSERT_TRUE(point_at_entry(main, rotateEntry) && click_entry(program));
    // Still painting: space pauses on the strokes, and no cage shows.
    ASSERT_TRUE(press_key(program, "space"));
    ASSERT_TRUE(wait_for([&] { return prompt_shown(program); })) << "no pause";
    const std::vector<Rgb> paused = grab_painter(program);
    EXPECT_LT(count_rgb(paused, canvasBackground), painterWidth * painterHeight * 99 / 100)
        << "no strokes";
    EXPECT_FALSE(cage_shown(program));

    ASSERT_TRUE(choose_menu_entry(program, saveEntry));
    ASSERT_TRUE(saved_files_written(program));
    const std::string recipe = read_file(program.dir + "/normalized.recipe");
    EXPECT_NE(recipe.find("menu Clean"), std::string::npos) << recipe;
    EXPECT_EQ(recipe.find("Rotate"), std::string::npos) << recipe;
    const std::string replayed = program.dir + "/replayed.ppm";
    const ProgramRun run = run_program({PAINTER_RENDER_BINARY, "--quiet", "--recipe",
                                        program.dir + "/normalized.recipe", "-o", replayed});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(read_file(replayed) == read_file(program.dir + "/normalized.ppm"))
        << "replay differs from the window";

    open_menu();
    ASSERT_TRUE(space_toggles_under_open_menu(program, true));
    main = visible_menus(program.display)[0];
    ASSERT_TRUE(point_at_entry(main, exitEntry) && xdotool("click 1"));
    EXPECT_EQ(wait_exit_status(program), 1);
}

// flowsketch's menu changes nothing on a key: every key but Esc, then
// every button, with its menu open, leaves it running; Esc quits with 0.
// The right button, which keeps its menu, opens it again where it pressed.
TEST_F(OpenMenuE2eTest, KeysAndButtonsWhileTheFlowsketchMenuIsOpenLeaveItRunning)
{
    ASSERT_TRUE(start_window_program(program, {FLOWSKETCH_BINARY}, "STATIC"))
        << "no flowsketch window";
    std::vector<std::string> keys(std::begin(otherKeys), std::end(otherKeys));
    keys.push_back("space");
    for (int button : buttons) {
        SCOPED_TRACE("button " + std::to_string(button));
        MenuGeometry opened;
        ASSERT_TRUE(open_main_menu(program, opened)) << "no menu";
        for (const std::string& key : keys) {
            ASSERT_TRUE(key_clear_of_menu(program, key.c_str()));
        }
        ASSERT_TRUE(xdotool(pointer_at(program, clearX, clearY) + " click " +
                            std::to_string(button)));
        ASSERT_TRUE(wait_for([&] {
            const std::vector<MenuGeometry> menus = visible_menus(program.display);
            const bool moved = menus.size() == 1 && menus[0].x != opened.x;
            return !running(program) || (button == 3 ? moved : menus.empty());
        }));
        ASSERT_TRUE(running(program)) << "flowsketch ended";
        if (button == 3) {
            ASSERT_TRUE(xdotool(pointer_at(program, 100, 700) + " click 1"));
            ASSERT_TRUE(wait_for([&] { return !menu_open(program); }));
        }
    }
    open_menu();
    ASSERT_TRUE(key_clear_of_menu(program, "Escape"));
    EXPECT_EQ(wait_exit_status(program), 0);
}

}  // namespace
