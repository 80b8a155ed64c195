// The real flowsketch program in the virtual X server, driven from outside as
// a person would: xdotool finds the window, moves the pointer, clicks the
// pop-up menu and types; ImageMagick's import reads the window's pixels.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pixels.h"
#include "tests/support/shell_command.h"

#ifndef FLOWSKETCH_BINARY
#error "FLOWSKETCH_BINARY must name the flowsketch program"
#endif

namespace {

// Limits for what the program shows: at a load average of 100 under the
// sanitizers it traces about 40 trajectories in 30 s, and each look (a
// screen capture) takes seconds of its own.
const int windowTimeoutMs = 60000;
const int pictureTimeoutMs = 300000;
const int menuBorder = 2;        // pixels above the first entry of a freeglut menu
const int functionsEntries = 9;  // entries of the "Functions" sub-menu
const int curveEntries = 10;     // the same with "Curve" last, after --curve
const int mainEntries = 2;       // "Functions" and "[Esc] Exit"
const int squareEntry = 6;       // "Square" in the sub-menu
const int exitEntry = 1;         // "[Esc] Exit" in the main menu

const int colourTolerance = 2;   // 8-bit steps a captured colour may be off

// The program's colours as 8-bit values.
const Rgb background = {178, 204, 204};
const Rgb trajectory = {102, 153, 153};
const Rgb marker = {178, 26, 26};

struct Geometry {
    long id;
    int x;
    int y;
    int width;
    int height;
};

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  // rows top-down
};

// Every visible window with its place on the screen, from
// "xdotool ... getwindowgeometry --shell".
std::vector<Geometry> visible_windows()
{
    std::istringstream in(command_output("xdotool search --onlyvisible --name '' getwindowgeometry --shell %@ 2>/dev/null"));
    std::vector<Geometry> windows;
    std::string line;
    Geometry g = {0, 0, 0, 0, 0};
    while (std::getline(in, line)) {
        size_t eq = line.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        std::string key = line.substr(0, eq);
        long value = std::atol(line.c_str() + eq + 1);
        if (key == "WINDOW") {
            g = {value, 0, 0, 0, 0};
        } else if (key == "X") {
            g.x = static_cast<int>(value);
        } else if (key == "Y") {
            g.y = static_cast<int>(value);
        } else if (key == "WIDTH") {
            g.width = static_cast<int>(value);
        } else if (key == "HEIGHT") {
            g.height = static_cast<int>(value);
        } else if (key == "SCREEN") {
            windows.push_back(g);
        }
    }
    return windows;
}

bool find_visible(long id, Geometry& found)
{
    for (const Geometry& g : visible_windows()) {
        if (g.id == id) {
            found = g;
            return true;
        }
    }
    return false;
}

// A visible pop-up window (narrower than the program's) whose top-left
// corner is at (x, y); waits up to timeoutMs for it.
bool wait_for_window_at(int x, int y, int timeoutMs, Geometry& found)
{
    return wait_until(
        [&] {
            for (const Geometry& g : visible_windows()) {
                if (g.x == x && g.y == y && g.width < 400) {
                    found = g;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
}

bool capture(long id, Image& image)
{
    FILE* pipe = popen(("import -window " + std::to_string(id) + " -depth 8 ppm:- 2>/dev/null").c_str(), "r");
    if (pipe == nullptr) {
        return false;
    }
    int maxValue = 0;
    bool ok = fscanf(pipe, "P6 %d %d %d", &image.width, &image.height, &maxValue) == 3 &&
              maxValue == 255 && fgetc(pipe) != EOF;
    if (ok) {
        image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
        ok = fread(image.rgb.data(), 1, image.rgb.size(), pipe) == image.rgb.size();
    }
    pclose(pipe);
    return ok;
}

int count_colour(const Image& image, const Rgb& c)
{
    return count_near(image.rgb, c, colourTolerance);
}

// Pixels of colour c in the column band x0 .. x1, rows y0 .. y1 (top-down).
int count_colour_in(const Image& image, const Rgb& c, int x0, int x1, int y0, int y1)
{
    int count = 0;
    for (int y = y0; y <= y1; y++) {
        for (int x = x0; x <= x1; x++) {
            const unsigned char* p = &image.rgb[(static_cast<size_t>(y) * image.width + x) * 3];
            count += near_rgb(p, c, colourTolerance) ? 1 : 0;
        }
    }
    return count;
}

class FlowsketchProgram : public ::testing::Test {
protected:
    pid_t pid = -1;
    Geometry window = {0, 0, 0, 0, 0};
    std::vector<std::string> arguments;  // after the program's name; set by a derived fixture

    void SetUp() override
    {
        std::vector<char*> argv = {const_cast<char*>("flowsketch")};
        for (std::string& argument : arguments) {
            argv.push_back(&argument[0]);
        }
        argv.push_back(nullptr);
        pid = fork();
        if (pid == 0) {
            execv(FLOWSKETCH_BINARY, argv.data());
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(find_program_window()) << "no window titled STATIC appeared";
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }

    bool find_program_window()
    {
        return wait_until(
            [&] {
                long id = std::atol(command_output("xdotool search --name '^STATIC$' 2>/dev/null").c_str());
                return id != 0 && find_visible(id, window);
            },
            windowTimeoutMs);
    }

    // The exit status, or -1 if the program has not ended within timeoutMs.
    int wait_exit(int timeoutMs)
    {
        int status = 0;
        if (!wait_until([&] { return waitpid(pid, &status, WNOHANG) == pid; }, timeoutMs)) {
            return -1;
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

    // Captures the window until accept likes the picture or timeoutMs passes.
    template <typename Accept>
    bool wait_for_picture(int timeoutMs, Image& image, Accept accept)
    {
        return wait_until([&] { return capture(window.id, image) && accept(image); }, timeoutMs);
    }

    void xdotool(const std::string& arguments)
    {
        command_output("xdotool " + arguments + " 2>/dev/null");
    }

    // Opens the pop-up menu with a right click inside the window and returns
    // its geometry.
    bool open_menu(Geometry& menu)
    {
        const int clickX = 100;
        const int clickY = 100;
        xdotool("mousemove --window " + std::to_string(window.id) + " " + std::to_string(clickX) + " " +
                std::to_string(clickY) + " click 3");
        return wait_for_window_at(window.x + clickX, window.y + clickY, windowTimeoutMs, menu);
    }

    static int entry_centre_y(const Geometry& menu, int entries, int entry)
    {
        int entryHeight = (menu.height - 2 * menuBorder) / entries;
        return menu.y + menuBorder + entry * entryHeight + entryHeight / 2;
    }

    void point_at(int x, int y)
    {
        xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
    }

    void click_entry(const Geometry& menu, int entries, int entry)
    {
        point_at(menu.x + menu.width / 3, entry_centre_y(menu, entries, entry));
        xdotool("click 1");
    }

    // Opens the menu and hovers "Functions"; the sub-menu's geometry.
    bool open_functions(Geometry& menu, Geometry& functions)
    {
        if (!open_menu(menu)) {
            return false;
        }
        point_at(menu.x + menu.width / 3, entry_centre_y(menu, mainEntries, 0));
        return wait_for_window_at(menu.x + menu.width, menu.y, windowTimeoutMs, functions);
    }

    // Opens the menu, hovers "Functions" and picks entry of the sub-menu of
    // entries entries.
    bool choose_function(int entry, int entries = functionsEntries)
    {
        Geometry menu;
        Geometry functions;
        if (!open_functions(menu, functions)) {
            return false;
        }
        click_entry(functions, entries, entry);
        return true;
    }
};

TEST_F(FlowsketchProgram, CentredStaticWindowFillsWithTrajectoriesAndEscExitsWithZero)
{
    EXPECT_EQ(command_output("xdotool getwindowname " + std::to_string(window.id)), "STATIC\n");
    EXPECT_EQ(window.width, 800);
    EXPECT_EQ(window.height, 800);
    int screenWidth = 0;
    int screenHeight = 0;
    ASSERT_EQ(sscanf(command_output("xdotool getdisplaygeometry").c_str(), "%d %d", &screenWidth, &screenHeight), 2);
    EXPECT_EQ(window.x, (screenWidth - 800) / 2);
    EXPECT_EQ(window.y, (screenHeight - 800) / 2);

    // About 30 trajectories with their start markers.
    Image image;
    EXPECT_TRUE(wait_for_picture(pictureTimeoutMs, image, [](const Image& i) {
        return count_colour(i, trajectory) > 5000 && count_colour(i, marker) > 300;
    })) << "trajectory pixels " << count_colour(image, trajectory) << ", marker pixels "
        << count_colour(image, marker);
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 800);
    // Nothing but the three colours of the picture.
    int known = count_colour(image, background) + count_colour(image, trajectory) + count_colour(image, marker);
    EXPECT_EQ(known, image.width * image.height);

    xdotool("mousemove --window " + std::to_string(window.id) + " 400 400 key Escape");
    EXPECT_EQ(wait_exit(programExitTimeoutMs), 0);
}

TEST_F(FlowsketchProgram, ChoosingAFieldFromTheMenuEmptiesThePicture)
{
    // Wait for about 80 trajectories of the start-up field, Four Circles: on
    // a loaded machine the redraws of a full store slow the tracing down.
    Image image;
    ASSERT_TRUE(wait_for_picture(pictureTimeoutMs, image, [](const Image& i) {
        return count_colour(i, marker) > 1000;
    })) << "marker pixels " << count_colour(image, marker);
    int markersBefore = count_colour(image, marker);

    ASSERT_TRUE(choose_function(squareEntry)) << "the menu did not open";
    // The picture empties as soon as the program has taken the click, which
    // on a loaded machine may be a moment after the click was sent; new
    // trajectories come no faster than one every 20 ms, far too slowly to
    // reach half the old count in that time.
    EXPECT_TRUE(wait_for_picture(windowTimeoutMs, image, [markersBefore](const Image& i) {
        return count_colour(i, marker) < markersBefore / 2;
    })) << "markers before " << markersBefore << ", after " << count_colour(image, marker);

    // The new field gathers its trajectories on the square of half side 0.21:
    // its left and right sides are the columns 232 and 568.
    EXPECT_TRUE(wait_for_picture(pictureTimeoutMs, image, [](const Image& i) {
        int sides = count_colour_in(i, trajectory, 230, 234, 260, 540) +
                    count_colour_in(i, trajectory, 566, 570, 260, 540);
        return sides > 2 * 280;
    })) << "the square's sides are not drawn";
}

// flowsketch --curve with an ellipse of half axes 0.4 and 0.2.
class FlowsketchCurveProgram : public FlowsketchProgram {
protected:
    FlowsketchCurveProgram() { arguments = {"--curve", "x^2/0.16+y^2/0.04-1"}; }

    // Trajectory pixels where the ellipse meets the x axis, columns 80 and
    // 720, over rows 380 .. 420. The trajectories of Four Circles and Square
    // pass there only now and then, and a Square trajectory crossing a band
    // adds 7 of them.
    static const int drawnEnds = 2 * 30;
    static const int emptiedEnds = drawnEnds / 2;
    static int ends_of_the_ellipse(const Image& i)
    {
        return count_colour_in(i, trajectory, 76, 82, 380, 420) + count_colour_in(i, trajectory, 718, 724, 380, 420);
    }
};

TEST_F(FlowsketchCurveProgram, StartsOnTheCurveWhichTheMenuListsLast)
{
    Image image;
    EXPECT_TRUE(wait_for_picture(pictureTimeoutMs, image, [](const Image& i) { return ends_of_the_ellipse(i) > drawnEnds; }))
        << "the ellipse is not drawn: " << ends_of_the_ellipse(image);

    // The sub-menu has one entry more than the main menu's entries make
    // nine: "Curve", below the nine fields.
    Geometry menu;
    Geometry functions;
    ASSERT_TRUE(open_functions(menu, functions)) << "the menu did not open";
    const int entryHeight = (menu.height - 2 * menuBorder) / mainEntries;
    EXPECT_EQ(functions.height, curveEntries * entryHeight + 2 * menuBorder);
    click_entry(functions, curveEntries, squareEntry);
    EXPECT_TRUE(wait_for_picture(windowTimeoutMs, image, [](const Image& i) { return ends_of_the_ellipse(i) < emptiedEnds; }))
        << "Square did not replace the curve";

    // The last entry brings the curve back.
    ASSERT_TRUE(choose_function(curveEntries - 1, curveEntries)) << "the menu did not open";
    EXPECT_TRUE(wait_for_picture(pictureTimeoutMs, image, [](const Image& i) { return ends_of_the_ellipse(i) > drawnEnds; }))
        << "the ellipse is not drawn again: " << ends_of_the_ellipse(image);
}

TEST_F(FlowsketchProgram, ExitEntryOfTheMenuExitsWithOne)
{
    Geometry menu;
    ASSERT_TRUE(open_menu(menu)) << "the menu did not open";
    click_entry(menu, mainEntries, exitEntry);
    EXPECT_EQ(wait_exit(programExitTimeoutMs), 1);
}

}  // namespace
