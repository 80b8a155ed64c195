// The painter's application shell: window, fixed OpenGL state, the GLUT
// callbacks, the three view modes and the 2-D text overlay.
//
// The painting lives in the window's single colour buffer, which is never
// cleared between painting frames. While paused the window shows the canvas
// (canvas.h) under a prompt; the rotate view shows the orientation cage.
// The state changes are named functions so that tests can drive them.
#ifndef PAINTER_APP_SHELL_H
#define PAINTER_APP_SHELL_H

struct AppState {
    bool paused;                // painting stopped
    bool rotateMode;            // rotate view shown
    bool clearPending;          // next painting frame first clears the buffers
    bool canvasRestorePending;  // next painting frame first draws the canvas back
    int mainMenu;               // GLUT id of the main pop-up menu
    int lastButton;             // GLUT button of the latest press or release
    int lastX;                  // window position of the latest mouse event
    int lastY;
    bool menuAttached;          // the main menu is (to be) on the right button
};

const AppState initialAppState = {true, false, true, false, 0, 0, 0, 0, true};

extern AppState appState;

// Derived from appState, never stored; rotateMode takes precedence.
enum ViewMode {
    rotateView,
    pausedView,
    paintingView
};

ViewMode current_view_mode();

extern const char windowTitle[];
extern const char pausePrompt[];
extern const char rotateLabel[];

void open_window();
void init_gl_state();

void display();
void reshape(int w, int h);
void idle();
void keyboard(unsigned char key, int x, int y);
void mouse(int button, int state, int x, int y);
void motion(int x, int y);

void set_paused(bool pause, bool snapshot);
void enter_rotate_mode();
void leave_rotate_mode();

// Inside a menu callback GLUT does not let the menu be attached or detached;
// attachment changes made there wait until the next callback. The menu code
// brackets its callback with these.
void begin_menu_callback();
void end_menu_callback();
// Makes the right button's menu match appState.menuAttached.
void apply_menu_attachment();

// 2-D overlay in window pixels, y growing downward from the top edge.
void begin_overlay();
void draw_text(int x, int y, const char* text);
void end_overlay();

#endif
