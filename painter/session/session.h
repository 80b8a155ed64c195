// The painting session: one painting and everything it changes, its state
// machine and its drawing, for every front end (the GLUT window, the
// headless renderer, the web page); replay.h plays a recipe through it.
//
// A Session is one value: the brushes, parameters and random source
// (Painting), the frame's working arrays (FrameState), the view, the state
// machine (AppState), the canvas, the record of its events and its painted
// frame count. Every function takes the session it works on; two sessions
// in one process paint side by side, each through whatever OpenGL context
// its caller has made current. The session knows no window system: text,
// the canvas's pixel transfers and the menu's attachment are the front
// end's business, told through the session's hooks and
// appState.menuAttached.
//
// The session takes events (pause and resume, menu commands through
// commands.h, entering and leaving the rotate view, turns of the view, a
// resized drawable, a display). The picture lives in the drawable's colour
// buffer, never cleared between painting frames. While paused the display
// shows the canvas (canvas.h) under a prompt; the rotate view shows the
// orientation cage. A display in the painting view is one painting frame.
// session.cpp makes the session and takes its events; session_display.cpp
// draws its views.
#ifndef PAINTER_SESSION_SESSION_H
#define PAINTER_SESSION_SESSION_H

#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
#include "painter/shading/view.h"
#include "painter/session/canvas.h"
#include "painter/session/commands.h"
#include "painter/session/recipe.h"

struct AppState {
    bool paused;                // painting stopped
    bool rotateMode;            // rotate view shown
    bool clearPending;          // next painting frame first clears the buffers
    bool canvasRestorePending;  // next painting frame first draws the canvas back
    int mainMenu;               // window system id of the main pop-up menu
    int lastButton;             // button of the latest mouse press or release
    int lastX;                  // position of the latest mouse event
    int lastY;
    bool menuAttached;          // the main menu is (to be) on the right button
    bool depthClearPending;     // next painting frame first clears the depth buffer
};

const AppState initialAppState = {true, false, true, false, 0, 0, 0, 0, true, false};

// Derived from appState, never stored; rotateMode takes precedence.
enum ViewMode {
    rotateView,
    pausedView,
    paintingView
};

extern const char pausePrompt[];
extern const char rotateLabel[];

// What a front end lends its session. Every member may be null.
struct SessionHooks {
    // Draws text at (x, y), the start of its baseline in overlay pixels, in
    // the current colour.
    void (*draw_text)(int x, int y, const char* text);
    // Bracket every glDrawPixels of the canvas (a drawable drawn with its
    // origin flipped switches the origin back here).
    void (*begin_canvas_pixels)();
    void (*end_canvas_pixels)();
    // Stand-ins for the canvas's own pixel transfers (canvas.h), for a
    // context that cannot read or draw RGB pixels (WebGL): the snapshot fills
    // the canvas from the colour buffer, the draw draws the canvas over the
    // whole overlay (called between begin_overlay and end_overlay).
    void (*snapshot_canvas)(Canvas& canvas);
    void (*draw_canvas)(const Canvas& canvas);
};

// The record of a session: its events so far, and the painting frames drawn
// since the last recorded event.
struct SessionRecord {
    Recipe recipe;
    long unrecordedFrames;
    bool full;            // an event did not fit: the recipe holds only the beginning
    Recipe canvasRecipe;  // canvas_recipe's copy, made while painting
};

// About 2.4 MB, most of it room for the record's recipe events: made by
// create_session, ended by destroy_session. Its storage comes zeroed, and
// what a painting does not use is never touched; the arrays of its brushes
// are sized for them by begin_session.
struct Session {
    Painting painting;
    FrameState frame;
    ViewParams view = defaultViewParams;
    AppState appState = initialAppState;
    Canvas canvas = {nullptr, 0, 0, 0, bottomRowFirst};
    SessionHooks hooks = {nullptr, nullptr, nullptr, nullptr, nullptr};
    SessionRecord record = {};
    long paintedFrames = 0;  // painting frames drawn since the session began
};

// A session as a window process starts: paused, the default parameters and
// view, no canvas yet. Null when the memory cannot be had.
Session* create_session();
void destroy_session(Session* session);

// Puts the session at a recipe's start: the brush count (the painting's and
// the frame's arrays sized for it), the random source at the seed, freshly
// seeded brushes, the canvas (allocated at the view's canvas size) filled
// with the background, and a new record under that header, no scene file.
// The view's canvas size is the caller's. False when the memory for the
// brushes or the canvas cannot be had; message, when given, then says which
// ("not enough memory for 65536 brushes", "not enough memory for a
// 800x800 canvas").
bool begin_session(Session& session, const RecipeHeader& header, char* message = nullptr,
                   size_t messageSize = 0);

// Gives the session a scene file after begin_session (which takes any
// away): parsed into the painting (Painting::sceneFile), painted while the
// scene is sceneFileSceneId, and carried in the record's recipe. False with
// the parse's message (naming scene.name) when the text is not a scene.
bool session_use_scene(Session& session, const SceneText& scene, char* message,
                       size_t messageSize);

ViewMode current_view_mode(const Session& session);

// Fixed OpenGL state: clear colour, depth test, no lighting, blending.
void init_gl_state(const ViewParams& view);
// The viewport at the canvas size from the lower-left corner, and the
// start-up matrices. Each painting frame's camera replaces both matrices.
void set_canvas_viewport(const ViewParams& view);

// Draws the current view: cage, canvas and prompt, or one painting frame.
void session_display(Session& session);

void set_paused(Session& session, bool pause, bool snapshot);
// Space: set_paused(!paused, true).
void toggle_pause(Session& session);
void enter_rotate_mode(Session& session);
void leave_rotate_mode(Session& session);
// A drag of (dx, dy) pixels in the rotate view turns the view by a tenth of
// a degree a pixel; outside the rotate view it changes nothing.
void turn_view(Session& session, int dx, int dy);
// The drawable got new buffers: the next painting frame clears the depth
// buffer (and only that), so strokes are not tested against stale depth.
void drawable_resized(Session& session);
// "Clean": paused without a snapshot, canvas refilled, next frame clears.
void clean_canvas(Session& session);
// Applies one menu command (commands.h) to the session, unrecorded, and
// says what remains for the front end.
CommandOutcome run_menu_command(Session& session, int value);

// Events as front ends give them: each is recorded into the session's
// recipe, then applied. Painting frames drawn by session_display are counted
// into the record before the next event.
void session_toggle_pause(Session& session);         // the space bar; nothing in the rotate view
void session_pause(Session& session);                // pauses with a snapshot when painting
void session_resume(Session& session);               // resumes when paused
CommandOutcome session_menu(Session& session, int value);
// A setting (settings.h) by its index, to a value in its range.
void session_set(Session& session, int setting, float value);
// The view's zoom and shift (view.h), while paused.
void session_zoom(Session& session, float zoom);
void session_shift(Session& session, float across, float up);
// "Clean" onto a new background: the colour of the bytes (background_colour)
// from now on, the canvas filled with it; not in the rotate view.
void session_background(Session& session, const unsigned char bytes[3]);
void session_leave_rotate(Session& session);         // the right press in the rotate view
void session_turn(Session& session, int dx, int dy); // a left drag in the rotate view
void session_resized(Session& session, int width, int height);

// Everything recorded since begin_session, frames so far included. When the
// record filled up (maxRecipeEvents), recording_complete() is false and the
// record holds only its beginning.
const Recipe& session_recipe(Session& session);
bool recording_complete(const Session& session);

// The recipe of the canvas as it is now: session_recipe() while paused;
// while painting, its events up to the last pause or "Clean", which made the
// canvas (the frames since would paint a later picture).
const Recipe& canvas_recipe(Session& session);

// 2-D overlay in canvas pixels, y growing downward from the top edge.
void begin_overlay(const ViewParams& view);
void draw_text(const Session& session, int x, int y, const char* text);
void end_overlay();

#endif
