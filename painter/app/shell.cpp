// The painter's window and its callbacks; see shell.h.
#include "painter/app/shell.h"

#include <GL/freeglut.h>

#include <cstdlib>

#include "common/window_place.h"
#include "painter/render/view.h"

static const unsigned char escapeKey = 27;
static const unsigned char spaceKey = 32;

const char windowTitle[] = "VOLUME PAINTING  (Press <SPACE> to start/pause)";

// True while GLUT runs a menu callback: attachment changes wait until then.
static bool inMenuCallback = false;
// What the right button really has, as far as this code has told GLUT.
static bool menuReallyAttached = false;

void apply_menu_attachment()
{
    if (inMenuCallback || appState.menuAttached == menuReallyAttached) {
        return;
    }
    if (appState.menuAttached) {
        glutSetMenu(appState.mainMenu);
        glutAttachMenu(GLUT_RIGHT_BUTTON);
    } else {
        glutDetachMenu(GLUT_RIGHT_BUTTON);
    }
    menuReallyAttached = appState.menuAttached;
}

void begin_menu_callback()
{
    inMenuCallback = true;
}

void end_menu_callback()
{
    inMenuCallback = false;
}

static void bitmap_text(int x, int y, const char* text)
{
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y));
    for (const char* c = text; *c != '\0'; c++) {
        glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(*c));
    }
}

void open_window()
{
    int x = 0;
    int y = 0;
    centred_window_position(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT),
                            viewParams.canvasWidth, viewParams.canvasHeight, x, y);
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowPosition(x, y);
    glutInitWindowSize(viewParams.canvasWidth, viewParams.canvasHeight);
    glutCreateWindow(windowTitle);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(idle);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
    sessionHooks.draw_text = bitmap_text;
}

// The recipe the first display replays, or null.
static const Recipe* pendingReplay = nullptr;

void replay_when_shown(const Recipe& recipe)
{
    pendingReplay = &recipe;
}

void display()
{
    if (pendingReplay != nullptr) {
        const Recipe* recipe = pendingReplay;
        pendingReplay = nullptr;
        replay_events(*recipe, nullptr, nullptr);
        session_pause();
    }
    apply_menu_attachment();
    session_display();
}

// The size GLUT passes is ignored: the viewport stays the canvas size.
void reshape(int w, int h)
{
    set_canvas_viewport();
    session_resized(w, h);
}

void idle()
{
    apply_menu_attachment();
    if (!appState.paused) {
        glutPostRedisplay();
    }
}

void keyboard(unsigned char key, int, int)
{
    if (key == escapeKey) {
        exit(0);
    }
    if (key == spaceKey) {
        session_toggle_pause();
        apply_menu_attachment();
    }
    glutPostRedisplay();
}

void mouse(int button, int state, int x, int y)
{
    if (state == GLUT_DOWN && appState.rotateMode && button == GLUT_RIGHT_BUTTON) {
        session_leave_rotate();
        apply_menu_attachment();
    }
    appState.lastButton = button;
    appState.lastX = x;
    appState.lastY = y;
    glutPostRedisplay();
}

// One pixel of left drag turns the view by a tenth of a degree.
void motion(int x, int y)
{
    if (appState.lastButton == GLUT_LEFT_BUTTON) {
        session_turn(x - appState.lastX, y - appState.lastY);
    }
    appState.lastX = x;
    appState.lastY = y;
    glutPostRedisplay();
}
