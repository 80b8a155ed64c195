// painter's web front end: the painting session in a browser page.
//
// The page's script (painter.js) owns the page's events and its menu. It
// calls the functions below, each the session event a window callback gives
// (painter/app/shell.cpp) or one of the page's own controls (a setting by
// value, the background colour, the wheel's zoom in the rotate view), each
// recorded in the recipe as such, and web_frame once an animation frame: one
// painting frame while painting, otherwise a display only after an event
// changed what is shown. The context is the page canvas's WebGL context,
// made through Emscripten's GLUT for its OpenGL emulation. The painting
// draws into a buffer of its own (page_buffer.h), never cleared between
// frames so that the picture accumulates, and every display shows it on the
// canvas. The canvas's pixel transfers go through canvas_transfer.h; the
// text the session draws is collected for the page to show as HTML over the
// canvas. The frame step runs in this one thread: the page has no worker
// threads.
//
// Open recipe replays the recipe into a painting and a buffer of their own,
// a slice at a time (web_open_slice), while the page's painting waits,
// untouched; at the end the opened painting becomes the page's, and a
// cancelled one is dropped, leaving the page's painting and its buffer as
// they were.
//
// PNG files are read and written by the picture-file module
// (common/image_file.h) with libspng, as the native programs do. Strings and
// bytes returned point into static buffers, good until the next call.
#include <GL/glut.h>
#include <emscripten.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "painter/scenes/builtin_scene_file.h"
#include "painter/scenes/scene_file.h"
#include "painter/scenes/scenes.h"
#include "painter/shading/framing.h"
#include "painter/session/painting_start.h"
#include "painter/session/painting_start.h"
#include "painter/session/replay.h"
#include "painter/session/session.h"
#include "painter/session/settings.h"
#include "painter/web/canvas_transfer.h"
#include "painter/web/menu_json.h"
#include "painter/web/page_buffer.h"

// Text the latest display drew: where its baseline starts, in overlay pixels.
struct ShownText {
    int x;
    int y;
    char text[96];
};

const int maxShownTexts = 4;
const size_t menuJsonSize = 8192;
const float wheelZoomStep = 1.1f;  // the zoom's factor for one wheel notch toward the picture

static ShownText shownTexts[maxShownTexts];
static int shownTextCount = 0;
static bool displayPending = true;

static char menuJson[menuJsonSize];
static char recipeText[maxRecipeText + 1];
static char message[maxSceneMessage];
static char valueText[96];           // the latest setting value, range or colour asked for
static char sceneShown[maxSceneFileBytes + 1];  // the latest web_scene_text
static Recipe openedRecipe;          // the recipe Open recipe replays
static Recipe nextRecipe;            // the painting web_start or web_paint_scene starts
static Session* session = nullptr;   // the page's painting
static PageBuffer pageBuffer = noPageBuffer;  // what it draws into
static Session* opened = nullptr;    // the painting Open recipe replays, until it ends
static PageBuffer openedBuffer = noPageBuffer;
static ReplayPosition openedAt = replayStart;
static long openedFrames = 0;        // its painting frames replayed so far
static float clearBeforeOpen[4];     // the clear colour the page's painting had
static unsigned char* savedPng = nullptr;  // the latest web_save_png, from malloc
static size_t savedPngSize = 0;
static bool savedPngRecipe = false;  // whether it has the painter-recipe chunk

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

// A new session started from recipe, for the page's canvas, with its
// hooks; its events are the caller's to play. Null after a line on
// standard error.
static Session* open_session(Recipe& recipe)
{
    Session* next = create_session();
    if (next == nullptr) {
        fprintf(stderr, "painter: not enough memory for a painting\n");
        return nullptr;
    }
    next->hooks.draw_text = collect_text;
    next->hooks.snapshot_canvas = snapshot_canvas_rgba;
    next->hooks.draw_canvas = draw_canvas_texture;
    recipe.header.width = next->view.canvasWidth;
    recipe.header.height = next->view.canvasHeight;
    char refusal[maxSceneMessage];
    if (start_painting(*next, recipe, refusal, sizeof refusal) != paintingStarted) {
        fprintf(stderr, "painter: %s\n", refusal);
        destroy_session(next);
        return nullptr;
    }
    return next;
}

// Puts next, just begun, in the state the window's first reshape leaves
// it in: the fixed GL state and viewport, then the reshape (not recorded: a
// clear is pending, so its first painting frame paints on the background).
static void set_up_session(Session& next)
{
    init_gl_state(next.view);
    set_canvas_viewport(next.view);
    session_resized(next, next.view.canvasWidth, next.view.canvasHeight);
}

// next becomes the page's painting in place of the one before, in the
// page's buffer, set up as set_up_session does.
static void show_session(Session* next)
{
    destroy_session(session);
    session = next;
    set_up_session(*session);
    displayPending = true;
}

// The window and the canvas's transfers, made once a page.
static bool windowOpen = false;

static bool open_page_window()
{
    if (windowOpen) {
        return true;
    }
    const ViewParams& view = defaultViewParams;
    int argc = 1;
    char name[] = "painter";
    char* argv[] = {name, nullptr};
    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowSize(view.canvasWidth, view.canvasHeight);
    if (glutCreateWindow(name) == 0) {
        fprintf(stderr, "painter: no WebGL context\n");
        return false;
    }
    set_frame_threads(1);
    if (!init_canvas_transfer(view.canvasWidth, view.canvasHeight)) {
        fprintf(stderr, "painter: not enough memory for the canvas\n");
        return false;
    }
    if (!make_page_buffer(pageBuffer, view.canvasWidth, view.canvasHeight)) {
        fprintf(stderr, "painter: WebGL cannot make a buffer for the painting\n");
        return false;
    }
    windowOpen = true;
    return true;
}

// The window's start-up: the window, the GL state, the session started
// from recipe, then the first reshape.
static bool start(Recipe& recipe)
{
    if (!open_page_window()) {
        return false;
    }
    Session* next = open_session(recipe);
    if (next == nullptr) {
        return false;
    }
    show_session(next);
    return true;
}

static void display()
{
    shownTextCount = 0;
    session_display(*session);
    show_page_buffer(pageBuffer);
}

// Text i of the latest display (0 .. web_text_count() - 1); an empty text
// at (0, 0) for any other i.
static const ShownText& shown_text(int i)
{
    static const ShownText none = {0, 0, ""};
    return i >= 0 && i < shownTextCount ? shownTexts[i] : none;
}

// A colour as #rrggbb of the bytes the canvas stores for it.
static const char* colour_text(const float colour[3])
{
    snprintf(valueText, sizeof valueText, "#%02x%02x%02x", colour_to_byte(colour[0]),
             colour_to_byte(colour[1]), colour_to_byte(colour[2]));
    return valueText;
}

extern "C" {

// Starts a session of brushes brushes, seed 1: 1 to maxBrushes, or 0 for
// the default, which it also falls back to when the page's memory cannot
// hold as many (after a line saying so); on the background colour text
// gives (?background=), or the
// window's for null. A text that is not a colour is refused as the window
// refuses --background, in web_message() ("?background: "red" is not ..."),
// and the session starts on the window's background; web_message() is
// empty otherwise. Returns 1, or 0 after a line on standard error.
EMSCRIPTEN_KEEPALIVE int web_start(int brushes, const char* background)
{
    if (brushes < 1 || brushes > maxBrushes) {
        brushes = defaultPaintParams.brushCount;
    }
    Recipe& recipe = nextRecipe;
    recipe.header = RecipeHeader{defaultViewParams.canvasWidth, defaultViewParams.canvasHeight,
                                 brushes, startRandom.state};
    recipe.sceneGiven = false;
    recipe.sceneDefinition.reset();
    recipe.eventCount = 0;
    message[0] = '\0';
    if (background != nullptr) {
        read_background_text(recipe.header, "?background:", background, message, sizeof message);
    }
    if (start(recipe)) {
        return 1;
    }
    if (!windowOpen || brushes == defaultPaintParams.brushCount) {
        return 0;
    }
    // The page paints as many brushes as its memory holds: beyond that, the
    // default count, as for a ?brushes= it refuses.
    fprintf(stderr, "painter: not enough memory for %d brushes; painting with %d brushes\n",
            brushes, defaultPaintParams.brushCount);
    recipe.header.brushes = defaultPaintParams.brushCount;
    return start(recipe) ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int web_max_brushes()
{
    return maxBrushes;
}

EMSCRIPTEN_KEEPALIVE int web_default_brushes()
{
    return defaultPaintParams.brushCount;
}

// Drops the painting Open recipe replays, and its buffer; the page's
// painting draws again, with its clear colour.
static void drop_opened()
{
    destroy_session(opened);
    opened = nullptr;
    delete_page_buffer(openedBuffer);
    bind_page_buffer(pageBuffer);
    glClearColor(clearBeforeOpen[0], clearBeforeOpen[1], clearBeforeOpen[2], clearBeforeOpen[3]);
}

// Open recipe: reads length bytes of a file the page opened, as painter
// --recipe reads a file (recipe text, or a PNG with its recipe in the
// painter-recipe text chunk), and starts its painting as painter --recipe
// does: a session with the recipe's brushes and seed, at the canvas's size,
// in a buffer of its own; web_open_slice replays it. Null when it began,
// else the one-line message naming fileName, the page as it was.
EMSCRIPTEN_KEEPALIVE const char* web_open_recipe(const unsigned char* bytes, int length,
                                                 const char* fileName)
{
    if (opened != nullptr) {
        snprintf(message, sizeof message, "%s: another recipe is being opened", fileName);
        return message;
    }
    if (!read_recipe_bytes(bytes, static_cast<size_t>(length), fileName, openedRecipe, message,
                           sizeof message)) {
        return message;
    }
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearBeforeOpen);
    if (!make_page_buffer(openedBuffer, defaultViewParams.canvasWidth,
                          defaultViewParams.canvasHeight)) {
        drop_opened();
        snprintf(message, sizeof message, "%s: WebGL cannot make a buffer for the painting", fileName);
        return message;
    }
    opened = open_session(openedRecipe);
    if (opened == nullptr) {
        drop_opened();
        snprintf(message, sizeof message, "%s: the session cannot start", fileName);
        return message;
    }
    // Nothing of the replay is shown: the page shows its painting meanwhile.
    opened->hooks.draw_text = nullptr;
    set_up_session(*opened);
    openedAt = replayStart;
    openedFrames = 0;
    return nullptr;
}

// Replays the opened recipe for about milliseconds (at least one painting
// frame). 1 while more remains; 0 when it has ended: paused with its canvas
// shown, the opened painting is the page's, in place of the one before.
EMSCRIPTEN_KEEPALIVE int web_open_slice(double milliseconds)
{
    if (opened == nullptr) {
        return 0;
    }
    bind_page_buffer(openedBuffer);
    const double start = emscripten_get_now();
    bool going = true;
    do {
        going = replay_next(*opened, openedRecipe, openedAt);
        openedFrames += going ? 1 : 0;
    } while (going && emscripten_get_now() - start < milliseconds);
    if (going) {
        return 1;
    }
    session_pause(*opened);
    opened->hooks.draw_text = collect_text;
    destroy_session(session);
    delete_page_buffer(pageBuffer);
    session = opened;
    pageBuffer = openedBuffer;
    opened = nullptr;
    openedBuffer = noPageBuffer;
    bind_page_buffer(pageBuffer);
    displayPending = true;
    return 0;
}

// Cancel: the opened painting is dropped, and the page's goes on as it was.
EMSCRIPTEN_KEEPALIVE void web_cancel_open()
{
    if (opened != nullptr) {
        drop_opened();
    }
}

// The opened recipe's painting frames replayed so far, and in all.
EMSCRIPTEN_KEEPALIVE double web_open_frames()
{
    return static_cast<double>(openedFrames);
}

EMSCRIPTEN_KEEPALIVE double web_open_total()
{
    return static_cast<double>(recipe_frames(openedRecipe));
}

// Paints the scene file text of length bytes, named name in messages, the
// recipe and the Scenes menu ("scene" for the page's editor, an example's
// file name): a new painting under the page's brushes and seed, on the
// background shown, with the settings and style of the painting before, the
// scene file's scene chosen and painting. Null when done; else the message
// as a scene file's reader words it ("scene:3:14: ..."), the painting left
// as it was.
EMSCRIPTEN_KEEPALIVE const char* web_paint_scene(const char* text, int length, const char* name)
{
    Recipe& recipe = nextRecipe;
    if (!set_recipe_scene(recipe, text, static_cast<size_t>(length), name, message,
                          sizeof message)) {
        return message;
    }
    const Session& before = *session;
    recipe.header = before.record.recipe.header;
    for (int c = 0; c < 3; c++) {
        recipe.header.background[c] = colour_to_byte(before.view.background[c]);
    }
    recipe.header.backgroundGiven = true;
    recipe.eventCount = 0;
    Session* next = open_session(recipe);
    if (next == nullptr) {
        snprintf(message, sizeof message, "%s: the painting cannot start", name);
        return message;
    }
    for (int i = 0; i < settingCount; i++) {
        const float value = setting_value(settingTable[i], before.painting.params);
        if (value != setting_value(settingTable[i], next->painting.params)) {
            session_set(*next, i, value);
        }
    }
    if (before.painting.params.style != next->painting.params.style) {
        session_menu(*next, before.painting.params.style == paint ? paintCommand : ribbonCommand);
    }
    session_menu(*next, sceneFileSceneId);
    show_session(next);
    session_resume(*session);
    return nullptr;
}

// The scene's file text: the scene file's as given, or a built-in scene's
// as painter-render --print-scene writes it; "" for neither.
EMSCRIPTEN_KEEPALIVE const char* web_scene_text()
{
    const Painting& painting = session->painting;
    if (painting.params.sceneId == sceneFileSceneId && painting.sceneFile != nullptr) {
        const SceneText& source = painting.sceneFile->source;
        snprintf(sceneShown, sizeof sceneShown, "%.*s", static_cast<int>(source.length), source.text);
    } else if (builtin_scene_text(painting.params.sceneId, sceneShown, sizeof sceneShown) < 0) {
        sceneShown[0] = '\0';
    }
    return sceneShown;
}

// The scene's catalogue number, or sceneFileSceneId.
EMSCRIPTEN_KEEPALIVE int web_scene_id()
{
    return session->painting.params.sceneId;
}

// One animation frame: 1 when it displayed.
EMSCRIPTEN_KEEPALIVE int web_frame()
{
    if (current_view_mode(*session) != paintingView && !displayPending) {
        return 0;
    }
    displayPending = false;
    display();
    return 1;
}

EMSCRIPTEN_KEEPALIVE void web_toggle_pause()
{
    session_toggle_pause(*session);
    displayPending = true;
}

// Runs one menu command; returns its CommandOutcome.
EMSCRIPTEN_KEEPALIVE int web_menu(int value)
{
    const CommandOutcome outcome = session_menu(*session, value);
    displayPending = true;
    return outcome;
}

// The right press: leaves the rotate view, if shown.
EMSCRIPTEN_KEEPALIVE void web_leave_rotate()
{
    if (session->appState.rotateMode) {
        session_leave_rotate(*session);
        displayPending = true;
    }
}

// A left drag of (dx, dy) pixels.
EMSCRIPTEN_KEEPALIVE void web_turn(int dx, int dy)
{
    if (session->appState.rotateMode) {
        session_turn(*session, dx, dy);
        displayPending = true;
    }
}

// ---------------------------------------------------------------- the settings

EMSCRIPTEN_KEEPALIVE int web_setting_count()
{
    return settingCount;
}

// Setting i's name, meaning, range ("0 to 1", "a whole number 0 to 1") and
// current value as a recipe writes it; i from 0 to web_setting_count() - 1.
EMSCRIPTEN_KEEPALIVE const char* web_setting_name(int i)
{
    return settingTable[i].name;
}

EMSCRIPTEN_KEEPALIVE const char* web_setting_meaning(int i)
{
    return settingTable[i].meaning;
}

EMSCRIPTEN_KEEPALIVE const char* web_setting_range(int i)
{
    format_setting_range(settingTable[i], valueText, sizeof valueText);
    return valueText;
}

EMSCRIPTEN_KEEPALIVE const char* web_setting_value(int i)
{
    format_setting_value(setting_value(settingTable[i], session->painting.params), valueText,
                         sizeof valueText);
    return valueText;
}

// Sets setting i to the value text gives, recorded as the recipe's "set
// NAME VALUE". Null when done; else the one-line refusal (the value not in
// range, or the rotate view, where no setting changes), the value as it was.
EMSCRIPTEN_KEEPALIVE const char* web_set_setting(int i, const char* text)
{
    const SettingEntry& setting = settingTable[i];
    if (session->appState.rotateMode) {
        snprintf(message, sizeof message, "%s: not set in the rotate view", setting.name);
        return message;
    }
    float value = 0.0f;
    if (!read_setting_value(setting, text, value, message, sizeof message)) {
        return message;
    }
    session_set(*session, i, value);
    displayPending = true;
    return nullptr;
}

// ---------------------------------------------------------------- the view

// The background colour as #rrggbb, the bytes the canvas is filled with;
// the window's, without a session's choice.
EMSCRIPTEN_KEEPALIVE const char* web_background()
{
    return colour_text(session->view.background);
}

EMSCRIPTEN_KEEPALIVE const char* web_default_background()
{
    return colour_text(defaultViewParams.background);
}

// 1 when the canvas holds nothing but the background: not painting, and
// every pixel of the canvas the background's bytes.
EMSCRIPTEN_KEEPALIVE int web_canvas_blank()
{
    if (current_view_mode(*session) == paintingView) {
        return 0;
    }
    const Canvas& canvas = session->canvas;
    const float* c = session->view.background;
    const unsigned char fill[3] = {colour_to_byte(c[0]), colour_to_byte(c[1]), colour_to_byte(c[2])};
    const size_t bytes = static_cast<size_t>(canvas.width) * canvas.height * 3;
    for (size_t at = 0; at < bytes; at += 3) {
        if (memcmp(canvas.pixels + at, fill, sizeof fill) != 0) {
            return 0;
        }
    }
    return 1;
}

// "Clean" onto the background colour text gives (#rrggbb or R,G,B),
// recorded as the recipe's "background #rrggbb". Null when done; else the
// one-line refusal (not a colour, or the rotate view).
EMSCRIPTEN_KEEPALIVE const char* web_set_background(const char* text)
{
    unsigned char bytes[3];
    if (!read_colour_bytes(text, bytes)) {
        snprintf(message, sizeof message, "%s", colour_refusal("background", text).c_str());
        return message;
    }
    if (session->appState.rotateMode) {
        snprintf(message, sizeof message, "%s", "background: not changed in the rotate view");
        return message;
    }
    session_background(*session, bytes);
    displayPending = true;
    return nullptr;
}

// The view's zoom, as a recipe writes it.
EMSCRIPTEN_KEEPALIVE const char* web_zoom()
{
    format_setting_value(session->view.zoom, valueText, sizeof valueText);
    return valueText;
}

// The wheel in the rotate view: notches toward the picture (negative away)
// multiply the zoom by wheelZoomStep each, kept within minZoom to maxZoom,
// recorded as the recipe's "zoom F". 1 when the zoom changed; outside the
// rotate view, or at the end of the range, nothing happens and 0.
EMSCRIPTEN_KEEPALIVE int web_wheel_zoom(int notches)
{
    if (!session->appState.rotateMode || notches == 0) {
        return 0;
    }
    const float asked = session->view.zoom * std::pow(wheelZoomStep, static_cast<float>(notches));
    const float zoom = asked < minZoom ? minZoom : (asked > maxZoom ? maxZoom : asked);
    if (zoom == session->view.zoom) {
        return 0;
    }
    session_zoom(*session, zoom);
    displayPending = true;
    return 1;
}

// Fit, beside the zoom: the zoom and shift that frame the scene's surface
// under the view's angles, as painter-render --fit frames it, recorded as
// the recipe's "zoom F" and "shift X Y". While paused or in the rotate view
// (the view is set while paused); 1 when the view changed, 0 while painting
// or when it is framed so already.
EMSCRIPTEN_KEEPALIVE int web_fit()
{
    if (current_view_mode(*session) == paintingView) {
        return 0;
    }
    const Painting& painting = session->painting;
    const int sceneId = painting.params.sceneId;
    const bool sceneFile = sceneId == sceneFileSceneId && painting.sceneFile != nullptr;
    ViewParams view = session->view;
    fit_view(view, sceneId, sceneFile ? &painting.sceneFile->definition : nullptr);
    limit_framing(view);
    int changed = 0;
    if (view.zoom != session->view.zoom) {
        session_zoom(*session, view.zoom);
        changed = 1;
    }
    if (view.shiftX != session->view.shiftX || view.shiftY != session->view.shiftY) {
        session_shift(*session, view.shiftX, view.shiftY);
        changed = 1;
    }
    displayPending = true;
    return changed;
}

EMSCRIPTEN_KEEPALIVE int web_view_mode()
{
    return current_view_mode(*session);
}

EMSCRIPTEN_KEEPALIVE int web_menu_attached()
{
    return session->appState.menuAttached ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE int web_frames()
{
    return static_cast<int>(session->paintedFrames);
}

// The scene's menu label: a catalogue scene's, the scene file's, or "".
EMSCRIPTEN_KEEPALIVE const char* web_scene_label()
{
    static char sceneLabel[maxSceneName + 16];
    const Painting& painting = session->painting;
    if (painting.params.sceneId == sceneFileSceneId && painting.sceneFile != nullptr) {
        scene_file_label(painting.sceneFile->source.name, sceneLabel, sizeof sceneLabel);
        return sceneLabel;
    }
    const char* label = command_label(painting.params.sceneId);
    return label != nullptr ? label : "";
}

EMSCRIPTEN_KEEPALIVE const char* web_style_label()
{
    return command_label(session->painting.params.style == paint ? paintCommand : ribbonCommand);
}

EMSCRIPTEN_KEEPALIVE const char* web_menu_json()
{
    char label[maxSceneName + 16];
    const LoadedScene* scene = session->painting.sceneFile.get();
    if (scene != nullptr) {
        scene_file_label(scene->source.name, label, sizeof label);
    }
    return format_menu_json(menuJson, sizeof menuJson, scene != nullptr ? label : nullptr) < 0
               ? nullptr
               : menuJson;
}

// The recipe of the canvas (canvas_recipe), as Save Image writes it; null
// when the record filled up.
EMSCRIPTEN_KEEPALIVE const char* web_recipe()
{
    if (!recording_complete(*session) ||
        format_recipe(canvas_recipe(*session), recipeText, sizeof recipeText) < 0) {
        return nullptr;
    }
    return recipeText;
}

// Save Image: the canvas at the last pause as the PNG file painter-render
// writes, with the canvas's recipe (web_recipe) in its painter-recipe text
// chunk, or no chunk when web_recipe is null (web_png_has_recipe tells).
// Gives web_png_size() bytes, or null with the reason in web_message().
EMSCRIPTEN_KEEPALIVE const unsigned char* web_save_png()
{
    free(savedPng);
    savedPng = nullptr;
    savedPngSize = 0;
    const char* recipe = web_recipe();
    savedPngRecipe = recipe != nullptr;
    FileError error;
    if (!encode_png_memory(canvas_image(session->canvas),
                           recipe != nullptr ? recipeTextKey : nullptr, recipe, &savedPng,
                           &savedPngSize, &error)) {
        snprintf(message, sizeof message, "cannot make the PNG file: %s", error.reason);
        return nullptr;
    }
    return savedPng;
}

EMSCRIPTEN_KEEPALIVE int web_png_size()
{
    return static_cast<int>(savedPngSize);
}

// 1 when the latest web_save_png put the recipe in, 0 when the record had
// filled up.
EMSCRIPTEN_KEEPALIVE int web_png_has_recipe()
{
    return savedPngRecipe ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE const char* web_message()
{
    return message;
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
