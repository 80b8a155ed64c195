// painter's web front end: the painting session in a browser page.
//
// The page's script (painter.js) owns the page's events and its menu. It
// calls the functions below, each the session event a window callback gives
// (painter/app/shell.cpp), and web_frame once an animation frame: one
// painting frame while painting, otherwise a display only after an event
// changed what is shown. The context is the page canvas's WebGL context,
// made through Emscripten's GLUT for its OpenGL emulation, with the drawing
// buffer preserved between frames so that the picture accumulates. The
// canvas's pixel transfers go through canvas_transfer.h; the text the session
// draws is collected for the page to show as HTML over the canvas. The frame
// step runs in this one thread: the page has no worker threads.
//
// Strings returned point into static buffers, good until the next call.
#include <GL/glut.h>
#include <emscripten.h>

#include <cstdio>
#include <cstring>

#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/render/view.h"
#include "painter/session/canvas.h"
#include "painter/session/session.h"
#include "painter/web/canvas_transfer.h"
#include "painter/web/menu_json.h"

// Text the latest display drew: where its baseline starts, in overlay pixels.
struct ShownText {
    int x;
    int y;
    char text[96];
};

const int maxShownTexts = 4;
const size_t menuJsonSize = 8192;

static ShownText shownTexts[maxShownTexts];
static int shownTextCount = 0;
static bool displayPending = true;

static char menuJson[menuJsonSize];
static char recipeText[maxRecipeText + 1];
static char message[512];
static Recipe startRecipe;  // the recipe a page opened, while it replays

static void collect_text(int x, int y, const char* text)
{
    if (shownTextCount == maxShownTexts) {
        return;
    }
    ShownText& shown = shownTexts[shownTextCount++];
    shown.x = x;
    shown.y = y;
    snprintf(shown.text, sizeof shown.text, "%s", text);
}

// The window's start-up: the window, the GL state, the session, then the
// first reshape (not recorded: a clear is pending).
static bool start(const RecipeHeader& header)
{
    int argc = 1;
    char name[] = "painter";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowSize(viewParams.canvasWidth, viewParams.canvasHeight);
    if (glutCreateWindow(name) == 0) {
        fprintf(stderr, "painter: no WebGL context\n");
        return false;
    }
    sessionHooks.draw_text = collect_text;
    sessionHooks.snapshot_canvas = snapshot_canvas_rgba;
    sessionHooks.draw_canvas = draw_canvas_texture;
    set_frame_threads(1);
    init_gl_state();
    if (!begin_session(header) || !init_canvas_transfer()) {
        fprintf(stderr, "painter: not enough memory for the canvas\n");
        return false;
    }
    set_canvas_viewport();
    session_resized(viewParams.canvasWidth, viewParams.canvasHeight);
    displayPending = true;
    return true;
}

static void display()
{
    shownTextCount = 0;
    session_display();
}

// Text i of the latest display (0 .. web_text_count() - 1); an empty text
// at (0, 0) for any other i.
static const ShownText& shown_text(int i)
{
    static const ShownText none = {0, 0, ""};
    return i >= 0 && i < shownTextCount ? shownTexts[i] : none;
}

extern "C" {

// Starts a session of brushes brushes (the default for 0 or less, at most
// maxBrushes), seed 1. Returns 1, or 0 after a line on standard error.
EMSCRIPTEN_KEEPALIVE int web_start(int brushes)
{
    if (brushes < 1) {
        brushes = defaultPaintParams.brushCount;
    }
    if (brushes > maxBrushes) {
        brushes = maxBrushes;
    }
    const RecipeHeader header = {viewParams.canvasWidth, viewParams.canvasHeight, brushes, 1};
    return start(header) ? 1 : 0;
}

// Parses length bytes of recipe text; null when it is good, else the
// one-line message naming fileName.
EMSCRIPTEN_KEEPALIVE const char* web_check_recipe(const char* text, int length,
                                                  const char* fileName)
{
    if (!parse_recipe(text, static_cast<size_t>(length), fileName, startRecipe, message,
                      sizeof message)) {
        return message;
    }
    return nullptr;
}

// As painter --recipe: a session with the recipe's brushes and seed, its
// events replayed, then paused with its canvas shown. Null on success, else
// the message.
EMSCRIPTEN_KEEPALIVE const char* web_start_recipe(const char* text, int length,
                                                  const char* fileName)
{
    if (web_check_recipe(text, length, fileName) != nullptr) {
        return message;
    }
    const RecipeHeader header = {viewParams.canvasWidth, viewParams.canvasHeight,
                                 startRecipe.header.brushes, startRecipe.header.seed};
    if (!start(header)) {
        snprintf(message, sizeof message, "%s: the session cannot start", fileName);
        return message;
    }
    replay_events(startRecipe, nullptr, nullptr);
    session_pause();
    displayPending = true;
    return nullptr;
}

// One animation frame: 1 when it displayed.
EMSCRIPTEN_KEEPALIVE int web_frame()
{
    if (current_view_mode() != paintingView && !displayPending) {
        return 0;
    }
    displayPending = false;
    display();
    return 1;
}

EMSCRIPTEN_KEEPALIVE void web_toggle_pause()
{
    session_toggle_pause();
    displayPending = true;
}

// Runs one menu command; returns its CommandOutcome.
EMSCRIPTEN_KEEPALIVE int web_menu(int value)
{
    const CommandOutcome outcome = session_menu(value);
    displayPending = true;
    return outcome;
}

// The right press: leaves the rotate view, if shown.
EMSCRIPTEN_KEEPALIVE void web_leave_rotate()
{
    if (appState.rotateMode) {
        session_leave_rotate();
        displayPending = true;
    }
}

// A left drag of (dx, dy) pixels.
EMSCRIPTEN_KEEPALIVE void web_turn(int dx, int dy)
{
    if (appState.rotateMode) {
        session_turn(dx, dy);
        displayPending = true;
    }
}

EMSCRIPTEN_KEEPALIVE int web_view_mode()
{
    return current_view_mode();
}

EMSCRIPTEN_KEEPALIVE int web_menu_attached()
{
    return appState.menuAttached ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int web_frames()
{
    return static_cast<int>(paintedFrames);
}

EMSCRIPTEN_KEEPALIVE const char* web_scene_label()
{
    const char* label = command_label(paintParams.sceneId);
    return label != nullptr ? label : "";
}

EMSCRIPTEN_KEEPALIVE const char* web_style_label()
{
    return command_label(paintParams.style == paint ? paintCommand : ribbonCommand);
}

EMSCRIPTEN_KEEPALIVE const char* web_menu_json()
{
    return format_menu_json(menuJson, sizeof menuJson) < 0 ? nullptr : menuJson;
}

// The recipe of the canvas (canvas_recipe), as Save Image writes it; null
// when the record filled up.
EMSCRIPTEN_KEEPALIVE const char* web_recipe()
{
    if (!recording_complete() ||
        format_recipe(canvas_recipe(), recipeText, sizeof recipeText) < 0) {
        return nullptr;
    }
    return recipeText;
}

// The canvas: RGB, canvasWidth x canvasHeight, bottom row first.
EMSCRIPTEN_KEEPALIVE const unsigned char* web_canvas()
{
    return canvas;
}

EMSCRIPTEN_KEEPALIVE int web_canvas_width()
{
    return viewParams.canvasWidth;
}

EMSCRIPTEN_KEEPALIVE int web_canvas_height()
{
    return viewParams.canvasHeight;
}

EMSCRIPTEN_KEEPALIVE int web_text_count()
{
    return shownTextCount;
}

EMSCRIPTEN_KEEPALIVE const char* web_text(int i)
{
    return shown_text(i).text;
}

EMSCRIPTEN_KEEPALIVE int web_text_x(int i)
{
    return shown_text(i).x;
}

EMSCRIPTEN_KEEPALIVE int web_text_y(int i)
{
    return shown_text(i).y;
}

}  // extern "C"
