// The real painter (or another window program) in the test's virtual X
// server, driven from outside as a person would: started as a process in a
// directory of its own, keys, clicks and drags through xdotool, the freeglut
// pop-up menus found as X windows and chosen by position, and the window's
// pixels read back with XGetImage.
//
// Helpers give false (or an empty result) when something did not happen in
// time and leave the assertion to the test. Window pixels are rows top row
// first, (0, 0) the window's top-left corner.
#ifndef TESTS_SUPPORT_PAINTER_WINDOW_H
#define TESTS_SUPPORT_PAINTER_WINDOW_H

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/pixels.h"
#include "tests/support/run_program.h"
#include "tests/support/shell_command.h"

// A window program started by the test.
struct WindowProgram {
    Display* display = nullptr;  // the test's own connection, for grabs
    pid_t pid = -1;
    Window window = 0;
    std::string dir;             // its working directory; standard output goes to stdout.txt
};

// Opens the test's own X connection and a temporary working directory named
// after prefix; gives "" or what is missing.
inline std::string prepare_window_program(WindowProgram& program, const char* prefix)
{
    program.display = XOpenDisplay(nullptr);
    if (program.display == nullptr) {
        return "no X display";
    }
    program.dir = make_temp_dir(prefix);
    return program.dir.empty() ? "no temporary directory" : "";
}

// The first visible window whose name holds name, or 0.
inline Window find_window(const char* name)
{
    const std::string id = shell_output(std::string("xdotool search --onlyvisible --name '") +
                                        name + "' 2>/dev/null | head -n 1");
    return id.empty() ? 0 : std::stoul(id);
}

// Forks and runs args[0] in program.dir, standard output into stdout.txt
// there (standard error stays the test's), without the DISPLAY variable
// when unsetDisplay; then waits for its visible window named windowName.
// A window of that name left by an earlier process must be gone first.
inline bool start_window_program(WindowProgram& program, const std::vector<std::string>& args,
                                 const char* windowName, bool unsetDisplay = false)
{
    if (!wait_for([&] { return find_window(windowName) == 0; })) {
        return false;
    }
    program.pid = fork();
    if (program.pid == 0) {
        if (chdir(program.dir.c_str()) != 0) {
            _exit(120);
        }
        if (freopen("stdout.txt", "w", stdout) == nullptr) {
            _exit(121);
        }
        if (unsetDisplay) {
            unsetenv("DISPLAY");
        }
        exec_program(args);
        _exit(122);
    }
    if (program.pid < 0) {
        return false;
    }
    return wait_for([&] {
        program.window = find_window(windowName);
        return program.window != 0;
    });
}

// The exit status once the process has ended; -1 when it does not end in
// time or ends by a signal.
inline int wait_exit_status(WindowProgram& program, int timeoutMs = programExitTimeoutMs)
{
    int status = -1;
    if (!wait_for([&] { return waitpid(program.pid, &status, WNOHANG) == program.pid; },
                  timeoutMs)) {
        return -1;
    }
    program.pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Ends the process if it still runs.
inline void kill_window_program(WindowProgram& program)
{
    if (program.pid > 0) {
        kill(program.pid, SIGKILL);
        waitpid(program.pid, nullptr, 0);
        program.pid = -1;
    }
}

// Ends the process if it still runs, closes the X connection and removes
// the working directory: undoes prepare_window_program and the start.
inline void close_window_program(WindowProgram& program)
{
    kill_window_program(program);
    if (program.display != nullptr) {
        XCloseDisplay(program.display);
        program.display = nullptr;
    }
    if (!program.dir.empty()) {
        remove_dir(program.dir);
    }
}

inline bool window_size(const WindowProgram& program, int& width, int& height)
{
    XWindowAttributes a;
    if (XGetWindowAttributes(program.display, program.window, &a) == 0) {
        return false;
    }
    width = a.width;
    height = a.height;
    return true;
}

// The window's top-left width x height pixels; empty when they cannot be
// read.
inline std::vector<Rgb> grab_window(const WindowProgram& program, int width, int height)
{
    std::vector<Rgb> pixels;
    XImage* image =
        XGetImage(program.display, program.window, 0, 0, width, height, AllPlanes, ZPixmap);
    if (image == nullptr) {
        return pixels;
    }
    pixels.resize(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const unsigned long p = XGetPixel(image, x, y);
            pixels[y * width + x] = Rgb{static_cast<int>((p >> 16) & 0xFF),
                                        static_cast<int>((p >> 8) & 0xFF),
                                        static_cast<int>(p & 0xFF)};
        }
    }
    XDestroyImage(image);
    return pixels;
}

struct MenuGeometry {
    int x, y, width, height;  // on the screen
};

// The freeglut pop-up menus now on the screen, in stacking order.
inline std::vector<MenuGeometry> visible_menus(Display* display)
{
    std::vector<MenuGeometry> menus;
    Window root = DefaultRootWindow(display);
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count) == 0) {
        return menus;
    }
    for (unsigned int i = 0; i < count; i++) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(display, children[i], &name) && name != nullptr &&
            strcmp(name, "freeglut menu") == 0 && XGetWindowAttributes(display, children[i], &a) &&
            a.map_state == IsViewable) {
            menus.push_back(MenuGeometry{a.x, a.y, a.width, a.height});
        }
        if (name != nullptr) {
            XFree(name);
        }
    }
    XFree(children);
    return menus;
}

// The painter's window: its title, size, background and prompt.
const char painterTitle[] = "VOLUME PAINTING  (Press <SPACE> to start/pause)";
const int painterWidth = 800;
const int painterHeight = 800;
const Rgb canvasBackground = {127, 102, 76};
// Black pixels of the prompt text (about 1240): at least, and at most, for
// a window not drawn yet is black all over.
const int promptMinimumPixels = 300;
const int promptMaximumPixels = 4000;
// Save Image's picture, normalized.ppm, at the window's size:
// "P6 800 800\n255\n" and 800 x 800 x 3 bytes.
const long painterSavedBytes = 1920015;

// Main menu entries from the top: the six submenus, then the commands.
enum PainterMenuEntry {
    scenesEntry = 0,
    speedEntry = 1,
    primitivesEntry = 2,
    stylesEntry = 3,
    startAgainEntry = 4,
    transparencyEntry = 5,
    rotateEntry = 6,
    cleanEntry = 7,
    saveEntry = 8,
    exitEntry = 9
};

// Every entry of a freeglut menu is entryHeight pixels tall, below a border
// of menuBorder pixels.
const int menuEntryHeight = 25;
const int menuBorder = 2;
const int menuEntryInset = 30;  // where the pointer goes across an entry

// The prompt's box, the only place the paused view differs from the canvas.
inline bool in_prompt_area(int x, int y)
{
    return x >= 20 && x < 360 && y >= 8 && y <= 36;
}

// Black pixels in the prompt's box of a painter-sized grab.
inline int prompt_pixels(const std::vector<Rgb>& pixels)
{
    int black = 0;
    for (int y = 8; y <= 36 && !pixels.empty(); y++) {
        for (int x = 20; x < 360; x++) {
            const Rgb& p = pixels[y * painterWidth + x];
            black += p.r == 0 && p.g == 0 && p.b == 0;
        }
    }
    return black;
}

inline std::vector<Rgb> grab_painter(const WindowProgram& program)
{
    return grab_window(program, painterWidth, painterHeight);
}

inline bool prompt_in(const std::vector<Rgb>& pixels)
{
    const int black = prompt_pixels(pixels);
    return black > promptMinimumPixels && black < promptMaximumPixels;
}

inline bool prompt_shown(const WindowProgram& program)
{
    return prompt_in(grab_painter(program));
}

// The start-up paused view: the background away from the prompt (the
// window clear may convert it a step away from the canvas bytes), and the
// black prompt.
inline bool paused_view_shown(const WindowProgram& program)
{
    const std::vector<Rgb> pixels = grab_painter(program);
    if (pixels.empty()) {
        return false;
    }
    const Rgb& corner = pixels[(painterHeight - 1) * painterWidth + painterWidth - 1];
    const bool background = std::abs(corner.r - canvasBackground.r) <= 1 &&
                            std::abs(corner.g - canvasBackground.g) <= 1 &&
                            std::abs(corner.b - canvasBackground.b) <= 1;
    return background && prompt_in(pixels);
}

// Starts the painter at binary with extra arguments and waits for its
// window and its prompt.
inline bool start_painter(WindowProgram& program, const char* binary,
                          const std::vector<std::string>& extra = {})
{
    std::vector<std::string> args = {binary};
    args.insert(args.end(), extra.begin(), extra.end());
    return start_window_program(program, args, "VOLUME PAINTING") &&
           wait_for([&] { return prompt_shown(program); });
}

// The painting view shows: the first painting frame has drawn the canvas
// over the prompt.
inline bool painting_shown(const WindowProgram& program)
{
    return prompt_pixels(grab_painter(program)) < promptMinimumPixels / 10;
}

// Pixels outside the prompt's box that differ between two grabs of width x
// height by more than the step a window clear may add to the background.
inline int changed_pixels_in(const std::vector<Rgb>& a, const std::vector<Rgb>& b, int width,
                             int height)
{
    const int clearStep = 1;
    if (a.size() != b.size() || a.empty() || a.size() != static_cast<size_t>(width) * height) {
        return -1;
    }
    int changed = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            const Rgb& p = a[y * width + x];
            const Rgb& q = b[y * width + x];
            changed += !in_prompt_area(x, y) &&
                       (std::abs(p.r - q.r) > clearStep || std::abs(p.g - q.g) > clearStep ||
                        std::abs(p.b - q.b) > clearStep);
        }
    }
    return changed;
}

// The same for two painter-sized grabs.
inline int changed_pixels(const std::vector<Rgb>& a, const std::vector<Rgb>& b)
{
    return changed_pixels_in(a, b, painterWidth, painterHeight);
}

// Save Image has written both its files in program.dir: normalized.ppm
// whole, and normalized.recipe.
inline bool saved_files_written(const WindowProgram& program)
{
    return wait_for([&] {
        return file_size(program.dir + "/normalized.ppm") == painterSavedBytes &&
               file_size(program.dir + "/normalized.recipe") > 0;
    });
}

// "mousemove --window <window> x y", the start of most input.
inline std::string pointer_at(const WindowProgram& program, int x, int y)
{
    return "mousemove --window " + std::to_string(program.window) + " " + std::to_string(x) +
           " " + std::to_string(y);
}

// A key press (an X keysym name such as "space") with the pointer inside.
inline bool press_key(const WindowProgram& program, const char* name)
{
    return xdotool(pointer_at(program, 400, 400)) && xdotool(std::string("key ") + name);
}

// A right click inside the window: leaves the rotate view there.
inline bool right_click(const WindowProgram& program)
{
    return xdotool(pointer_at(program, 300, 300) + " click 3");
}

// The rotate view's orientation cage is on the screen.
inline bool cage_shown(const WindowProgram& program)
{
    const Rgb cage = {51, 51, 51};
    const int cageMinimumPixels = 2000;
    return count_rgb(grab_painter(program), cage) > cageMinimumPixels;
}

// Space, the painting view, ms of painting, space, and the prompt back.
inline bool paint_for(const WindowProgram& program, int ms)
{
    if (!press_key(program, "space") || !wait_for([&] { return painting_shown(program); })) {
        return false;
    }
    pause_ms(ms);
    return press_key(program, "space") && wait_for([&] { return prompt_shown(program); });
}

// A drag with button 1 from (x0, y0) to (x1, y1) in steps motion events.
inline bool left_drag(const WindowProgram& program, int x0, int y0, int x1, int y1, int steps)
{
    if (!xdotool(pointer_at(program, x0, y0) + " mousedown 1")) {
        return false;
    }
    for (int i = 1; i <= steps; i++) {
        pause_ms(pollMs);
        if (!xdotool(pointer_at(program, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps))) {
            return false;
        }
    }
    return xdotool("mouseup 1");
}

// A visible menu other than main, the submenu that opened beside it.
inline bool submenu_beside(Display* display, const MenuGeometry& main, MenuGeometry& menu)
{
    for (const MenuGeometry& m : visible_menus(display)) {
        if (m.x != main.x || m.y != main.y) {
            menu = m;
            return true;
        }
    }
    return false;
}

// Moves the pointer over entry of menu.
inline bool point_at_entry(const MenuGeometry& menu, int entry)
{
    const int x = menu.x + menuEntryInset;
    const int y = menu.y + menuBorder + entry * menuEntryHeight + menuEntryHeight / 2;
    return xdotool("mousemove " + std::to_string(x) + " " + std::to_string(y));
}

// Opens the real main menu with a right click inside the window.
inline bool open_main_menu(const WindowProgram& program, MenuGeometry& menu)
{
    if (!xdotool(pointer_at(program, 300, 300) + " click 3")) {
        return false;
    }
    return wait_for([&] {
        const std::vector<MenuGeometry> menus = visible_menus(program.display);
        if (menus.size() != 1) {
            return false;
        }
        menu = menus[0];
        return true;
    });
}

// Clicks the entry under the pointer and waits for every menu to close. The
// X server hands the program the pointer's move before the click, so the
// menu has taken the entry under it when the click comes.
inline bool click_entry(const WindowProgram& program)
{
    return xdotool("click 1") &&
           wait_for([&] { return visible_menus(program.display).empty(); });
}

// Chooses one command of the main menu.
inline bool choose_menu_entry(const WindowProgram& program, PainterMenuEntry entry)
{
    MenuGeometry main;
    return open_main_menu(program, main) && point_at_entry(main, entry) && click_entry(program);
}

// Chooses the index-th entry of the submenu under the main menu's entry:
// the pointer rests on the submenu's entry until the submenu opens beside
// the main menu.
inline bool choose_submenu_entry(const WindowProgram& program, PainterMenuEntry submenu, int index)
{
    MenuGeometry main;
    if (!open_main_menu(program, main) || !point_at_entry(main, submenu)) {
        return false;
    }
    MenuGeometry sub;
    if (!wait_for([&] { return submenu_beside(program.display, main, sub); })) {
        return false;
    }
    return point_at_entry(sub, index) && click_entry(program);
}

#endif
