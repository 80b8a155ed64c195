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
};

extern SessionHooks sessionHooks;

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

// 2-D overlay in canvas pixels, y growing downward from the top edge.
void begin_overlay();
void draw_text(int x, int y, const char* text);
void end_overlay();

#endif
