// An event storm through the painter's real GLUT callbacks on a real window:
// a fixed-seed sequence of keys (every byte but Esc), presses and releases of
// the three buttons, drags, menu choices (every entry but "[Esc] Exit", with
// Save Image writing into a temporary directory), window resizes, real
// window-system events through glutMainLoopEvent, and painting frames between
// them. After every callback the session is compared with a small model of
// the window's state table written here from the table itself: paused,
// rotate view, menu attachment, the pending clears and restore, the view
// angles, the mouse record and the frames painted. The process must neither
// exit nor hang (CTest's TIMEOUT).
//
// VP_STORM_EVENTS sets the number of events (default 3000), VP_STORM_SEED
// the seed; scripts/soak.sh runs a long storm. The figures (events, frames,
// peak memory at start and end) are printed at the end.
#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"
#include "painter/session/save_image.h"
#include "painter/shading/view.h"
#include "painter/scenes/scenes.h"
#include "painter/session/canvas.h"
#include "painter/session/recipe.h"
#include "tests/support/files.h"
#include "tests/support/glut_window.h"
#include "tests/support/painter_shell.h"

namespace {

const int defaultEvents = 3000;
const unsigned int defaultSeed = 1;
const unsigned char escapeKey = 27;
const unsigned char spaceKey = ' ';
const long savedImageBytes = 1920015;  // "P6 800 800\n255\n" and 800 x 800 x 3
const int maxWindowSide = 1600;        // real resizes, pixels
const int maxReshapeSide = 4096;       // sizes handed to reshape directly
const int pumpPasses = 4;              // glutMainLoopEvent calls that let events through
const int pumpEvery = 16;              // storm steps between pumps

// The window's state as the state table describes it.
struct Model {
    bool paused;
    bool rotate;
    bool menuAttached;
    bool clearPending;
    bool restorePending;
    bool depthClearPending;
    int lastButton;
    int lastX;
    int lastY;
    int angleX;
    int angleY;
    long frames;
};

Model model;

// What the storm did, for the report and for the failure messages.
struct Figures {
    long events;      // callbacks the storm called
    long displays;    // display callbacks, the storm's and GLUT's
    long reshapes;    // reshape callbacks, the storm's and GLUT's
    long realResizes; // glutReshapeWindow requests
    long menus;       // menu commands chosen
    long saves;
    long states[4];   // events ending in each state of the table (state_index)
    long rightPressesInRunningRotate;
};

Figures figures;
std::string lastEvent = "start";
bool diverged = false;  // stops the storm after the first mismatch
bool inStorm = false;   // an exit while this is set is a failure

ViewMode model_view()
{
    if (model.rotate) {
        return rotateView;
    }
    return model.paused ? pausedView : paintingView;
}

// In the rotate view the space bar does nothing.
void model_space()
{
    if (model.rotate) {
        return;
    }
    model.paused = !model.paused;
    if (model.paused) {
        model.restorePending = true;
        model.menuAttached = true;
    } else {
        model.menuAttached = false;
    }
}

void model_menu(int value)
{
    if (value == rotateCommand) {
        model.rotate = true;
        model.menuAttached = false;
    } else if (value == cleanCommand) {
        model.clearPending = true;
        model.paused = true;
        model.menuAttached = true;
        model.restorePending = false;
    }
}

// Paused, Painting, Rotate paused, Rotate running.
int state_index()
{
    return (model.rotate ? 2 : 0) + (model.paused ? 0 : 1);
}

void model_mouse(int button, int state, int x, int y)
{
    if (state == GLUT_DOWN && model.rotate && button == GLUT_RIGHT_BUTTON) {
        if (!model.paused) {
            figures.rightPressesInRunningRotate++;
        }
        model.rotate = false;
        model.menuAttached = true;
    }
    model.lastButton = button;
    model.lastX = x;
    model.lastY = y;
}

void model_motion(int x, int y)
{
    if (model.lastButton == GLUT_LEFT_BUTTON && model.rotate) {
        model.angleY += x - model.lastX;
        model.angleX += y - model.lastY;
    }
    model.lastX = x;
    model.lastY = y;
}

void model_display()
{
    if (model_view() == paintingView) {
        model.clearPending = false;
        model.depthClearPending = false;
        model.restorePending = false;
        model.frames++;
    }
}

// Compares the session with the model; the first mismatch fails the test.
void check(const char* what)
{
    if (diverged) {
        return;
    }
    const struct {
        const char* name;
        long actual;
        long expected;
    } fields[] = {
        {"paused", window_session().appState.paused, model.paused},
        {"rotateMode", window_session().appState.rotateMode, model.rotate},
        {"menuAttached", window_session().appState.menuAttached, model.menuAttached},
        {"clearPending", window_session().appState.clearPending, model.clearPending},
        {"canvasRestorePending", window_session().appState.canvasRestorePending, model.restorePending},
        {"depthClearPending", window_session().appState.depthClearPending, model.depthClearPending},
        {"view mode", current_view_mode(window_session()), model_view()},
        {"lastButton", window_session().appState.lastButton, model.lastButton},
        {"lastX", window_session().appState.lastX, model.lastX},
        {"lastY", window_session().appState.lastY, model.lastY},
        {"angleX", window_session().view.angleX, model.angleX},
        {"angleY", window_session().view.angleY, model.angleY},
        {"painted frames", window_session().paintedFrames, model.frames},
    };
    figures.states[state_index()]++;
    for (const auto& f : fields) {
        if (f.actual != f.expected) {
            ADD_FAILURE() << f.name << " is " << f.actual << ", the table says " << f.expected
                          << ", after " << what << " (event " << figures.events << ", "
                          << lastEvent << ")";
            diverged = true;
            return;
        }
    }
}

// The callbacks GLUT calls, wrapped: the model follows, then the check.
void storm_display()
{
    model_display();
    display();
    figures.displays++;
    check("display");
}

// The window's picture keeps its size and its depth: a reshape changes
// nothing of the session.
void storm_reshape(int w, int h)
{
    reshape(w, h);
    figures.reshapes++;
    check("reshape");
}

void storm_keyboard(unsigned char key, int x, int y)
{
    if (key == spaceKey) {
        model_space();
    }
    keyboard(key, x, y);
    check("keyboard");
}

void storm_mouse(int button, int state, int x, int y)
{
    model_mouse(button, state, x, y);
    mouse(button, state, x, y);
    check("mouse");
}

void storm_motion(int x, int y)
{
    model_motion(x, y);
    motion(x, y);
    check("motion");
}

void storm_idle()
{
    idle();
    check("idle");
}

void register_storm_callbacks()
{
    glutDisplayFunc(storm_display);
    glutReshapeFunc(storm_reshape);
    glutIdleFunc(nullptr);  // the storm calls idle itself, between events
    glutKeyboardFunc(storm_keyboard);
    glutMouseFunc(storm_mouse);
    glutMotionFunc(storm_motion);
}

// What Save Image left: the picture at its size, and a recipe that loads
// into the record of the canvas (the session's record, while painting cut
// at the last pause or Clean).
void check_saved_files()
{
    static Recipe loaded;
    if (diverged) {
        return;
    }
    EXPECT_EQ(file_size(imageFileName), savedImageBytes) << "event " << figures.events;
    if (!recording_complete(window_session())) {
        return;
    }
    char message[512];
    if (!load_recipe(recipeFileName, loaded, message, sizeof message)) {
        ADD_FAILURE() << "saved recipe does not load: " << message << " (event "
                      << figures.events << ")";
        diverged = true;
        return;
    }
    const Recipe& record = canvas_recipe(window_session());
    bool same = loaded.eventCount == record.eventCount;
    for (int i = 0; same && i < record.eventCount; i++) {
        const RecipeEvent& a = loaded.events[i];
        const RecipeEvent& b = record.events[i];
        same = same_event(a, b);
    }
    if (!same) {
        ADD_FAILURE() << "saved recipe differs from the record (event " << figures.events << ")";
        diverged = true;
    }
}

// A menu command chosen: the model follows, the session runs it, the
// check; after Save Image, the files it left.
void choose_menu_value(int value)
{
    figures.events++;
    figures.menus++;
    model_menu(value);
    menu_command(value);
    check("menu_command");
    if (value == saveImageCommand) {
        figures.saves++;
        check_saved_files();
    }
}

// A right press: with the menu attached it opens the menu (and does not reach
// mouse), whose choice is a command or nothing; without, it goes to mouse.
void right_press(std::mt19937& rng, const std::vector<int>& menuValues, int x, int y)
{
    if (!model.menuAttached) {
        figures.events++;
        storm_mouse(GLUT_RIGHT_BUTTON, GLUT_DOWN, x, y);
        return;
    }
    if (rng() % 10 == 0) {
        return;  // the menu closed without a choice
    }
    const int value = menuValues[rng() % menuValues.size()];
    lastEvent = "menu " + std::to_string(value);
    choose_menu_value(value);
}

int random_coordinate(std::mt19937& rng)
{
    return static_cast<int>(rng() % 900) - 50;  // a little outside the window too
}

unsigned char random_key(std::mt19937& rng)
{
    if (rng() % 2 == 0) {
        return spaceKey;
    }
    unsigned char key = escapeKey;
    while (key == escapeKey) {
        key = static_cast<unsigned char>(rng());
    }
    return key;
}

const int buttons[] = {GLUT_LEFT_BUTTON, GLUT_MIDDLE_BUTTON, GLUT_RIGHT_BUTTON};

// Press, a few moves, release; a right press may open the menu instead.
void drag(std::mt19937& rng, const std::vector<int>& menuValues)
{
    const int button = buttons[rng() % 3];
    int x = random_coordinate(rng);
    int y = random_coordinate(rng);
    lastEvent = "drag with button " + std::to_string(button);
    if (button == GLUT_RIGHT_BUTTON && model.menuAttached) {
        right_press(rng, menuValues, x, y);
        return;
    }
    figures.events++;
    storm_mouse(button, GLUT_DOWN, x, y);
    const int moves = 1 + static_cast<int>(rng() % 10);
    for (int i = 0; i < moves && !diverged; i++) {
        x += static_cast<int>(rng() % 61) - 30;
        y += static_cast<int>(rng() % 61) - 30;
        figures.events++;
        storm_motion(x, y);
    }
    figures.events++;
    storm_mouse(button, GLUT_UP, x, y);
}

void one_step(std::mt19937& rng, const std::vector<int>& menuValues)
{
    const unsigned int kind = rng() % 100;
    const int x = random_coordinate(rng);
    const int y = random_coordinate(rng);
    if (kind < 20) {
        const unsigned char key = random_key(rng);
        lastEvent = "key " + std::to_string(key);
        figures.events++;
        storm_keyboard(key, x, y);
    } else if (kind < 35) {
        const int button = buttons[rng() % 3];
        const int state = rng() % 2 == 0 ? GLUT_DOWN : GLUT_UP;
        lastEvent = "button " + std::to_string(button) + " state " + std::to_string(state);
        if (button == GLUT_RIGHT_BUTTON && state == GLUT_DOWN) {
            right_press(rng, menuValues, x, y);
        } else {
            figures.events++;
            storm_mouse(button, state, x, y);
        }
    } else if (kind < 50) {
        drag(rng, menuValues);
    } else if (kind < 65) {
        lastEvent = "right press";
        right_press(rng, menuValues, x, y);
    } else if (kind < 70) {
        // A command in any state a recipe's replay may give it in: not in
        // the rotate view, and Rotate only while paused.
        const int value = menuValues[rng() % menuValues.size()];
        if (!model.rotate && (value != rotateCommand || model.paused)) {
            lastEvent = "menu while the menu is away " + std::to_string(value);
            choose_menu_value(value);
        }
    } else if (kind < 75) {
        const int w = 1 + static_cast<int>(rng() % maxWindowSide);
        const int h = 1 + static_cast<int>(rng() % maxWindowSide);
        lastEvent = "window resized to " + std::to_string(w) + "x" + std::to_string(h);
        figures.realResizes++;
        glutReshapeWindow(w, h);
        pump_events(pumpPasses);
    } else if (kind < 80) {
        const int w = 1 + static_cast<int>(rng() % maxReshapeSide);
        const int h = 1 + static_cast<int>(rng() % maxReshapeSide);
        lastEvent = "reshape " + std::to_string(w) + "x" + std::to_string(h);
        figures.events++;
        storm_reshape(w, h);
    } else {
        lastEvent = "frames";
        const int frames = 1 + static_cast<int>(rng() % 5);
        for (int i = 0; i < frames && !diverged; i++) {
            storm_idle();
            storm_display();
        }
    }
}

// Every value the menu tree offers, but "[Esc] Exit".
std::vector<int> menu_values()
{
    std::vector<int> values;
    for (int i = 0; i < commandCount; i++) {
        if (commandTable[i].value != exitCommand) {
            values.push_back(commandTable[i].value);
        }
    }
    for (int i = 0; i < sceneCount; i++) {
        values.push_back(scene_entry(i).id);
    }
    return values;
}

// The model starts where the session starts: the table's start-up state.
void start_model()
{
    model = Model{true, false, true, true, false, false, 0, 0, 0, window_session().view.angleX,
                  window_session().view.angleY, window_session().paintedFrames};
}

long peak_memory_kb()
{
    FILE* f = fopen("/proc/self/status", "r");
    if (f == nullptr) {
        return -1;
    }
    char line[256];
    long kb = -1;
    while (fgets(line, sizeof line, f) != nullptr) {
        if (strncmp(line, "VmHWM:", 6) == 0) {
            kb = atol(line + 6);
        }
    }
    fclose(f);
    return kb;
}

long environment_number(const char* name, long fallback)
{
    const char* text = getenv(name);
    return text != nullptr && text[0] != '\0' ? atol(text) : fallback;
}

void exit_during_storm()
{
    if (inStorm) {
        fprintf(stderr, "storm_test: the program exited during the storm, after %s\n",
                lastEvent.c_str());
        _exit(3);
    }
}

TEST(EventStorm, EveryCallbackKeepsTheStateTable)
{
    TempWorkDir work;
    ASSERT_TRUE(enter_temp_dir("vp_storm", work));  // Save Image writes here

    const long events = environment_number("VP_STORM_EVENTS", defaultEvents);
    std::mt19937 rng(static_cast<unsigned int>(environment_number("VP_STORM_SEED", defaultSeed)));
    const std::vector<int> menuValues = menu_values();
    check("start");
    const long peakAtStart = peak_memory_kb();
    inStorm = true;
    long step = 0;
    while (figures.events < events && !diverged) {
        one_step(rng, menuValues);
        if (diverged) {
            break;
        }
        storm_idle();
        storm_display();
        if (++step % pumpEvery == 0) {
            pump_events(pumpPasses);
        }
    }
    glutReshapeWindow(defaultViewParams.canvasWidth, defaultViewParams.canvasHeight);
    pump_events(pumpPasses);
    inStorm = false;
    const long peakAtEnd = peak_memory_kb();

    EXPECT_FALSE(diverged);
    EXPECT_GE(figures.events, events);
    if (events >= defaultEvents) {
        // The storm reached every state (a shorter one may not) but the
        // running rotate view, which the space bar no longer leads to.
        EXPECT_GT(model.frames, 0);
        EXPECT_GT(figures.saves, 0);
        for (int state = 0; state < 3; state++) {
            EXPECT_GT(figures.states[state], 0) << "state " << state;
        }
        EXPECT_EQ(figures.states[3], 0);
        EXPECT_EQ(figures.rightPressesInRunningRotate, 0);
    }
    if (recording_complete(window_session())) {
        static char text[maxRecipeText + 1];
        static Recipe again;
        char message[512];
        const long length = format_recipe(session_recipe(window_session()), text, sizeof text);
        ASSERT_GE(length, 0);
        EXPECT_TRUE(parse_recipe(text, static_cast<size_t>(length), "storm.recipe", again,
                                 message, sizeof message))
            << message;
    }
    printf("storm: %ld events, %ld painting frames, %ld displays, %ld reshapes "
           "(%ld window resizes), %ld menu commands, %ld saves; VmHWM %ld kB at start, "
           "%ld kB at end\n"
           "storm: callbacks ending paused %ld, painting %ld, rotate paused %ld, rotate running "
           "%ld; right presses in the running rotate view %ld\n",
           figures.events, model.frames, figures.displays, figures.reshapes, figures.realResizes,
           figures.menus, figures.saves, peakAtStart, peakAtEnd, figures.states[0],
           figures.states[1], figures.states[2], figures.states[3],
           figures.rightPressesInRunningRotate);

    ASSERT_TRUE(leave_temp_dir(work));
}

}  // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    Session* session = create_session();
    open_painter_window(&argc, argv, *session);
    const RecipeHeader header = {session->view.canvasWidth, session->view.canvasHeight,
                                 defaultPaintParams.brushCount, 1};
    if (!begin_session(*session, header)) {
        fprintf(stderr, "storm_test: no memory for the canvas\n");
        return 1;
    }
    register_storm_callbacks();
    start_model();
    atexit(exit_during_storm);
    pump_events(pumpPasses);
    return RUN_ALL_TESTS();
}
