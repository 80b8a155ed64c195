// The painter's window, callbacks and view modes; see shell.h.
#include "painter/app/shell.h"

#include <GL/freeglut.h>

#include <cstdlib>

#include "common/window_place.h"
#include "painter/app/cage.h"
#include "painter/app/canvas.h"
#include "painter/app/menu.h"
#include "painter/brush/brush.h"
#include "painter/render/view.h"

static const unsigned char escapeKey = 27;
static const unsigned char spaceKey = 32;

const char windowTitle[] = "VOLUME PAINTING  (Press <SPACE> to start/pause)";
const char pausePrompt[] = "Press <SPACE> to start/pause.";
const char rotateLabel[] = "Rotate";

AppState appState = initialAppState;

// True while GLUT runs a menu callback: attachment changes wait until then.
static bool inMenuCallback = false;
// What the right button really has, as far as this code has told GLUT.
static bool menuReallyAttached = false;

ViewMode current_view_mode()
{
    if (appState.rotateMode) {
        return rotateView;
    }
    return appState.paused ? pausedView : paintingView;
}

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

static void want_menu(bool attached)
{
    appState.menuAttached = attached;
    apply_menu_attachment();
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
}

void init_gl_state()
{
    const float* bg = viewParams.background;
    glClearColor(bg[0], bg[1], bg[2], 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

static void display_rotate()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    apply_view_camera(viewParams.rotateFar);
    draw_orientation_cage();
    glPopMatrix();
    begin_overlay();
    glColor3f(0.0f, 0.0f, 0.0f);
    draw_text(10, 30, rotateLabel);
    end_overlay();
    glFlush();
}

// Nothing is cleared here: the canvas covers the whole viewport.
static void display_paused()
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    begin_overlay();
    draw_canvas();
    glColor3f(0.0f, 0.0f, 0.0f);
    draw_text(20, 30, pausePrompt);
    end_overlay();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glFlush();
}

// The depth buffer is cleared only on a pending clear, so strokes are
// depth-tested against everything painted since; the canvas writes no depth.
static void display_painting()
{
    if (appState.clearPending) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        appState.clearPending = false;
    }
    if (appState.canvasRestorePending) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        begin_overlay();
        draw_canvas();
        end_overlay();
        glDepthMask(GL_TRUE);
        appState.canvasRestorePending = false;
    }
    glPushMatrix();
    frame_step();
    glPopMatrix();
    glFlush();
}

void display()
{
    apply_menu_attachment();
    switch (current_view_mode()) {
    case rotateView:
        display_rotate();
        break;
    case pausedView:
        display_paused();
        break;
    case paintingView:
        display_painting();
        break;
    }
}

// The size GLUT passes is ignored: the viewport stays the canvas size.
void reshape(int, int)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, viewParams.canvasWidth, viewParams.canvasHeight);
    gluPerspective(60.0, viewParams.canvasWidth / viewParams.canvasHeight, 1.0, 10000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -100.0f);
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
        set_paused(!appState.paused, true);
    }
    glutPostRedisplay();
}

void mouse(int button, int state, int x, int y)
{
    if (state == GLUT_DOWN && appState.rotateMode && button == GLUT_RIGHT_BUTTON) {
        leave_rotate_mode();
    }
    appState.lastButton = button;
    appState.lastX = x;
    appState.lastY = y;
    glutPostRedisplay();
}

// One pixel of left drag turns the view by a tenth of a degree.
void motion(int x, int y)
{
    if (appState.lastButton == GLUT_LEFT_BUTTON && appState.rotateMode) {
        viewParams.angleY += x - appState.lastX;
        viewParams.angleX += y - appState.lastY;
    }
    appState.lastX = x;
    appState.lastY = y;
    glutPostRedisplay();
}

// The snapshot is taken before the paused display draws the prompt, so the
// canvas never holds the prompt text.
void set_paused(bool pause, bool snapshot)
{
    appState.paused = pause;
    if (pause) {
        if (snapshot) {
            snapshot_canvas();
            appState.canvasRestorePending = true;
        }
        want_menu(true);
    } else {
        want_menu(false);
    }
}

void enter_rotate_mode()
{
    want_menu(false);
    appState.rotateMode = true;
}

void leave_rotate_mode()
{
    want_menu(true);
    appState.rotateMode = false;
}

void begin_overlay()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, viewParams.canvasWidth, viewParams.canvasHeight, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void draw_text(int x, int y, const char* text)
{
    glRasterPos2f(static_cast<float>(x), static_cast<float>(y));
    for (const char* c = text; *c != '\0'; c++) {
        glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(*c));
    }
}

void end_overlay()
{
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
}
