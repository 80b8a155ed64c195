// The painting session: the painter's state machine and its drawing, for
// every front end (the GLUT window, the headless renderer, replay).
//
// The session takes events (pause and resume, menu commands through
// commands.h, entering and leaving the rotate view, turns of the view, a
// resized drawable, a display) and draws through whatever OpenGL context
// its caller has made current. It knows no window system: text, the canvas's
// pixel transfers and the menu's attachment are the front end's business,
// told through SessionHooks and appState.menuAttached.
//
// The picture lives in the drawable's colour buffer, never cleared between
// painting frames. While paused the display shows the canvas (canvas.h)
// under a prompt; the rotate view shows the orientation cage. A display in
// the painting view is one painting frame.
#ifndef PAINTER_SESSION_SESSION_H
#define PAINTER_SESSION_SESSION_H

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

extern AppState appState;

// Painting frames drawn since start-up.
extern long paintedFrames;

// Derived from appState, never stored; rotateMode takes precedence.
enum ViewMode {
    rotateView,
    pausedView,
    paintingView
};

ViewMode current_view_mode();

extern const char pausePrompt[];
extern const char rotateLabel[];

// What a front end lends the session. Every member may be null.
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
    void (*snapshot_canvas)();
    void (*draw_canvas)();
};

extern SessionHooks sessionHooks;

// Puts the session at a recipe's start: the random source at the seed, the
// brush count, freshly seeded brushes, the canvas (allocated at the view's
// canvas size on the first call) filled with the background, and a new
// record under that header. The view's canvas size is the caller's. False
// when the canvas cannot be allocated.
bool begin_session(const RecipeHeader& header);

// Fixed OpenGL state: clear colour, depth test, no lighting, blending.
void init_gl_state();
// The viewport at the canvas size from the lower-left corner, and the
// start-up matrices. Each painting frame's camera replaces both matrices.
void set_canvas_viewport();

// Draws the current view: cage, canvas and prompt, or one painting frame.
void session_display();

void set_paused(bool pause, bool snapshot);
// Space: set_paused(!paused, true).
void toggle_pause();
void enter_rotate_mode();
void leave_rotate_mode();
// A drag of (dx, dy) pixels in the rotate view turns the view by a tenth of
// a degree a pixel; outside the rotate view it changes nothing.
void turn_view(int dx, int dy);
// The drawable got new buffers: the next painting frame clears the depth
// buffer (and only that), so strokes are not tested against stale depth.
void drawable_resized();
// "Clean": paused without a snapshot, canvas refilled, next frame clears.
void clean_canvas();

// Events as front ends give them: each is recorded into the session's
// recipe, then applied. Painting frames drawn by session_display are counted
// into the record before the next event.
void session_toggle_pause();         // the space bar
void session_pause();                // pauses with a snapshot when painting
void session_resume();               // resumes when paused
CommandOutcome session_menu(int value);
void session_leave_rotate();         // the right press in the rotate view
void session_turn(int dx, int dy);   // a left drag in the rotate view
void session_resized(int width, int height);

// Everything recorded since begin_session, frames so far included. When the
// record filled up (maxRecipeEvents), recording_complete() is false and the
// record holds only its beginning.
const Recipe& session_recipe();
bool recording_complete();

// The recipe of the canvas as it is now: session_recipe() while paused;
// while painting, its events up to the last pause or "Clean", which made the
// canvas (the frames since would paint a later picture).
const Recipe& canvas_recipe();

// Replays a recipe's events through the session, which begin_session has
// put at the recipe's start. The rotate view is drawn after every event
// that shows it, as a window redraws it; frame_done (may be null) is called
// after every painting frame with the frames painted by the replay so far.
void replay_events(const Recipe& recipe, void (*frame_done)(long frames, void* context),
                   void* context);

// 2-D overlay in canvas pixels, y growing downward from the top edge.
void begin_overlay();
void draw_text(int x, int y, const char* text);
void end_overlay();

#endif
