// flowsketch's window, menus and callbacks; see sketcher.h.
#include "flowsketch/sketcher.h"

#include <GL/freeglut.h>

#include <cstdlib>

#include "common/window_place.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"

static const unsigned char escapeKey = 27;
static const char functionsLabel[] = "Functions";
static const char exitLabel[] = "[Esc] Exit";

// The window's state for the callbacks, which GLUT calls with no argument of
// the program's.
static SketchWindow* shown = nullptr;

static void display()
{
    draw_sketch(*shown->sketch);
    glutSwapBuffers();
}

static void reshape(int w, int h)
{
    shown->width = w;
    shown->height = h;
    set_sketch_view(w, h);
}

static void idle()
{
    // Between traces nothing is posted, so an idle window is not redrawn on every tick.
    if (trace_when_due(*shown, glutGet(GLUT_ELAPSED_TIME))) {
        glutPostRedisplay();
    }
}

static void keyboard(unsigned char key, int, int)
{
    if (key == escapeKey) {
        // GLUT's main loop does not return by itself, so the program ends from inside the
        // callback.
        exit(0);
    }
    glutPostRedisplay();
}

static void mouse(int, int, int, int)
{
    glutPostRedisplay();
}

static void motion(int, int)
{
    glutPostRedisplay();
}

static void menu(int value)
{
    // Both menus share this callback. The exit value must be tested first, or 999 would be cast to
    // a field.
    if (value == exitMenuValue) {
        exit(1);
    }
    select_flow_field(*shown->sketch, static_cast<FlowFieldId>(value));
    glutPostRedisplay();
}

void open_window(SketchWindow& window)
{
    // Set before the callbacks are registered, since they use shown without a null test. GLUT must
    // already be initialised for the glutGet calls below.
    shown = &window;
    int x = 0;
    int y = 0;
    centred_window_position(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT), window.width,
                            window.height, x, y);
    // Mode, position and size apply to the next window created, and callbacks attach to the
    // current window, so glutCreateWindow stands between the two groups.
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowPosition(x, y);
    glutInitWindowSize(window.width, window.height);
    glutCreateWindow(windowTitle);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(idle);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
}

void create_menus(const Sketch& sketch)
{
    FunctionEntry entries[maxFunctionEntries];
    const int count = function_entries(sketch, entries);
    // Each glutCreateMenu makes its menu the current one, so the sub-menu is filled before the
    // main menu is created.
    int functionsMenu = glutCreateMenu(menu);
    for (int i = 0; i < count; i++) {
        glutAddMenuEntry(entries[i].label, entries[i].value);
    }
    glutCreateMenu(menu);
    glutAddSubMenu(functionsLabel, functionsMenu);
    glutAddMenuEntry(exitLabel, exitMenuValue);
    // Attaches to the current window, so open_window must have run.
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void init_gl_state()
{
    set_sketch_gl_state();
}

void start_trace_clock(SketchWindow& window)
{
    // Without this the clock would count from 0, and the first tick could trace at once.
    window.lastTraceTime = glutGet(GLUT_ELAPSED_TIME);
}
