// The real painter binary in the virtual X server, driven with xdotool:
// window, prompt, pause and resume, the real pop-up menu, the saved file and
// both exit statuses.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/read_file.h"

#ifndef PAINTER_BINARY
#error "PAINTER_BINARY must name the painter executable"
#endif

namespace {

const char title[] = "VOLUME PAINTING  (Press <SPACE> to start/pause)";
const int width = 800;
const int height = 800;
const long fileBytes = 1920015;
const char header[] = "P6 800 800\n255\n";

// Main menu entries from the top; each is entryHeight pixels tall below a
// border of menuBorder pixels.
enum MainEntry { scenesEntry = 0, rotateEntry = 6, cleanEntry = 7, saveEntry = 8, exitEntry = 9 };
const int entryHeight = 25;
const int menuBorder = 2;

void pause_ms(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string run(const std::string& command)
{
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr) {
        return out;
    }
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p) != nullptr) {
        out += buffer;
    }
    pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) {
        out.pop_back();
    }
    return out;
}

// Polls until done() holds or the time runs out.
template <typename Done>
bool wait_for(Done done, int timeoutMs = 10000)
{
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        if (done()) {
            return true;
        }
        pause_ms(50);
    }
    return done();
}

struct Rgb {
    int r, g, b;
};

// A running painter in its own temporary directory.
class PainterE2eTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "no X display";
        char pattern[] = "/tmp/painter_e2e.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        XCloseDisplay(display);
        std::string command = "rm -rf '" + dir + "'";
        ASSERT_EQ(system(command.c_str()), 0);
    }

    void start()
    {
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) {
                _exit(120);
            }
            std::string out = dir + "/stdout.txt";
            if (freopen(out.c_str(), "w", stdout) == nullptr) {
                _exit(121);
            }
            execl(PAINTER_BINARY, PAINTER_BINARY, static_cast<char*>(nullptr));
            _exit(122);
        }
        ASSERT_GT(pid, 0);
        std::string id;
        ASSERT_TRUE(wait_for([&] {
            id = run("xdotool search --onlyvisible --name 'VOLUME PAINTING' 2>/dev/null | head -n 1");
            return !id.empty();
        })) << "no painter window";
        window = std::stoul(id);
        // Wait until the first paused frame is on the screen.
        ASSERT_TRUE(wait_for([&] { return paused_view_shown(); })) << "no paused view";
    }

    // Waits for the process to end and gives its exit status.
    int exit_status()
    {
        int status = -1;
        bool ended = wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; });
        if (!ended) {
            return -1;
        }
        pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void xdotool(const std::string& args)
    {
        std::string command = "xdotool " + args;
        ASSERT_EQ(system(command.c_str()), 0) << command;
    }

    void key(const char* name)
    {
        xdotool("mousemove --window " + std::to_string(window) + " 400 400");
        xdotool(std::string("key ") + name);
    }

    // The window's pixels, row 0 at the top.
    std::vector<Rgb> grab()
    {
        std::vector<Rgb> pixels;
        XImage* image = XGetImage(display, window, 0, 0, width, height, AllPlanes, ZPixmap);
        if (image == nullptr) {
            return pixels;
        }
        pixels.resize(width * height);
        for (int y = 0; y < height; y++) {
            for (int x = 0; x < width; x++) {
                unsigned long p = XGetPixel(image, x, y);
                pixels[y * width + x] = Rgb{static_cast<int>((p >> 16) & 0xFF),
                                            static_cast<int>((p >> 8) & 0xFF),
                                            static_cast<int>(p & 0xFF)};
            }
        }
        XDestroyImage(image);
        return pixels;
    }

    static bool in_prompt_area(int x, int y) { return x >= 20 && x < 360 && y >= 8 && y <= 36; }

    int prompt_pixels()
    {
        std::vector<Rgb> pixels = grab();
        int black = 0;
        for (int y = 8; y <= 36 && !pixels.empty(); y++) {
            for (int x = 20; x < 360; x++) {
                const Rgb& p = pixels[y * width + x];
                black += p.r == 0 && p.g == 0 && p.b == 0;
            }
        }
        return black;
    }

    // The background away from the prompt, and the black prompt.
    bool paused_view_shown()
    {
        std::vector<Rgb> pixels = grab();
        if (pixels.empty()) {
            return false;
        }
        // The window clear may convert the background a step away from the
        // canvas bytes.
        const Rgb& corner = pixels[(height - 1) * width + width - 1];
        bool background = std::abs(corner.r - 127) <= 1 && std::abs(corner.g - 102) <= 1 &&
                          std::abs(corner.b - 76) <= 1;
        return background && prompt_pixels() > 300;
    }

    int count_colour(int r, int g, int b)
    {
        int n = 0;
        for (const Rgb& p : grab()) {
            n += p.r == r && p.g == g && p.b == b;
        }
        return n;
    }

    // The pop-up menu window that is showing, if any.
    bool find_menu(int* x, int* y, int* w, int* h)
    {
        Window root = DefaultRootWindow(display);
        Window parent = 0;
        Window* children = nullptr;
        unsigned int count = 0;
        bool found = false;
        if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
            return false;
        }
        for (unsigned int i = 0; i < count && !found; i++) {
            char* name = nullptr;
            XWindowAttributes a;
            if (XFetchName(display, children[i], &name) && name != nullptr &&
                strcmp(name, "freeglut menu") == 0 &&
                XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) {
                *x = a.x;
                *y = a.y;
                *w = a.width;
                *h = a.height;
                found = true;
            }
            if (name != nullptr) {
                XFree(name);
            }
        }
        XFree(children);
        return found;
    }

    // Opens the real menu with a right click and clicks one main entry.
    void choose(MainEntry entry)
    {
        xdotool("mousemove --window " + std::to_string(window) + " 300 300 click 3");
        int x = 0, y = 0, w = 0, h = 0;
        ASSERT_TRUE(wait_for([&] { return find_menu(&x, &y, &w, &h); })) << "no menu";
        int ex = x + 30;
        int ey = y + menuBorder + entry * entryHeight + entryHeight / 2;
        xdotool("mousemove " + std::to_string(ex) + " " + std::to_string(ey));
        pause_ms(200);
        xdotool("click 1");
        ASSERT_TRUE(wait_for([&] { return !find_menu(&x, &y, &w, &h); })) << "menu stays";
    }

    std::string read_output(const std::string& name) { return read_file(dir + "/" + name); }

    long file_size(const std::string& name)
    {
        struct stat st;
        return stat((dir + "/" + name).c_str(), &st) == 0 ? st.st_size : -1;
    }

    Display* display = nullptr;
    std::string dir;
    pid_t pid = -1;
    Window window = 0;
};

TEST_F(PainterE2eTest, OpensPausedWithTitleSizeAndPrompt)
{
    start();
    EXPECT_EQ(run("xdotool getwindowname " + std::to_string(window)), title);
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(display, window, &a));
    EXPECT_EQ(a.width, width);
    EXPECT_EQ(a.height, height);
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
    ASSERT_TRUE(wait_for([&] { return file_size("normalized.ppm") == fileBytes; }));
    std::string data = read_output("normalized.ppm");
    ASSERT_EQ(static_cast<long>(data.size()), fileBytes);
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
    EXPECT_EQ(run("ls " + dir), "normalized.ppm\nnormalized.recipe\nstdout.txt");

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
    int x = 0, y = 0, w = 0, h = 0;
    EXPECT_FALSE(find_menu(&x, &y, &w, &h));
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
