// painter-render against the real window: at 800 x 800 with the defaults,
// the rendered picture is the window's canvas after the same painting frames,
// byte for byte, and with --diagnostics the standard output is the window's.
// The window runs here, in a GLUT window of the virtual X server; the
// renderer runs as a subprocess with no display.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"
#include "painter/session/save_image.h"
#include "painter/shading/view.h"
#include "painter/session/canvas.h"
#include "tests/support/files.h"
#include "tests/support/glut_window.h"
#include "tests/support/painter_shell.h"
#include "tests/support/sessions.h"
#include "tests/support/run_program.h"

#ifndef PAINTER_RENDER_BINARY
#error "PAINTER_RENDER_BINARY must name the painter-render executable"
#endif

namespace {

const RecipeHeader windowHeader = {800, 800, 100, 1};

struct IdentityCase {
    const char* name;
    std::vector<const char*> menus;  // labels chosen while paused, before painting
    int frames;
    bool prints;                     // the window prints diagnostic lines
};

// A tube's first frame after seeding has no up or side vectors yet, so its
// facet normals have no length and every one prints "sqrt=..."; ribbons
// with unit normals print nothing.
const IdentityCase identityCases[] = {
    {"ribbon sphere", {}, 60, false},
    {"paint torus", {"Torus", "Paint"}, 40, true},
    {"ribbon face wider", {"Face", "Wider", "Width Changing"}, 50, false},
    {"paint cowboy", {"Cowboy", "Paint", "More Random"}, 30, true},
    {"ribbon house mosaic", {"House", "Mosaic Mode"}, 40, false},
};

// The session that opened the window, kept for the menus' ids; each case
// paints a fresh one of its own in the same window.
Session* windowOwner = nullptr;

// Runs a fresh window session: the menu commands while paused, space,
// frames, space. Returns standard output printed meanwhile.
std::string paint_in_window(Session& session, const IdentityCase& c)
{
    session.appState.mainMenu = windowOwner->appState.mainMenu;
    set_window_session(session);
    EXPECT_TRUE(begin_session(session, windowHeader));
    fflush(stdout);
    char outName[] = "/tmp/window_identity_out.XXXXXX";
    const int outFd = mkstemp(outName);
    const int savedOut = dup(STDOUT_FILENO);
    dup2(outFd, STDOUT_FILENO);
    for (const char* label : c.menus) {
        menu_command(find_command(label));
    }
    keyboard(' ', 0, 0);
    for (int i = 0; i < c.frames; i++) {
        display();
    }
    keyboard(' ', 0, 0);
    fflush(stdout);
    dup2(savedOut, STDOUT_FILENO);
    close(savedOut);
    close(outFd);
    std::string out = read_file(outName);
    unlink(outName);
    return out;
}

// The canvas as the PPM file save_canvas writes.
std::string canvas_as_ppm(const Session& session)
{
    const std::string dir = make_temp_dir("window_identity");
    EXPECT_FALSE(dir.empty());
    const std::string path = dir + "/canvas.ppm";
    FileError error;
    EXPECT_TRUE(save_ppm(path.c_str(), canvas_image(session.canvas), &error)) << error.reason;
    std::string bytes = read_file(path);
    remove_dir(dir);
    return bytes;
}

TEST(WindowIdentity, RenderAt800IsTheWindowsCanvas)
{
    for (const IdentityCase& c : identityCases) {
        SessionPtr session = new_session();
        const std::string windowOut = paint_in_window(*session, c);
        const std::string windowPicture = canvas_as_ppm(*session);
        ASSERT_EQ(windowPicture.size(), 1920015u) << c.name;

        const std::string dir = make_temp_dir("render_identity");
        ASSERT_FALSE(dir.empty());
        const std::string out = dir + "/render.ppm";
        std::vector<std::string> args = {PAINTER_RENDER_BINARY, "--frames",
                                         std::to_string(c.frames), "-o", out, "--quiet",
                                         "--diagnostics"};
        for (const char* label : c.menus) {
            args.push_back("--menu");
            args.push_back(label);
        }
        const ProgramRun run = run_program(args);
        ASSERT_EQ(run.status, 0) << c.name << ": " << run.err;
        EXPECT_TRUE(read_file(out) == windowPicture) << c.name << ": pictures differ";
        EXPECT_EQ(windowOut.empty(), !c.prints) << c.name;
        EXPECT_TRUE(run.out == windowOut) << c.name << ": standard output differs ("
                                          << run.out.size() << " and " << windowOut.size()
                                          << " bytes)";
        remove_dir(dir);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    windowOwner = create_session();
    open_painter_window(&argc, argv, *windowOwner);
    pump_events(20);
    return RUN_ALL_TESTS();
}
