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

const char windowTitle[] = "STATIC";

int windowWidth = 800;
int windowHeight = 800;
int lastTraceTime = 0;

static void display()
{
    draw_sketch();
    glutSwapBuffers();
}

static void reshape(int w, int h)
{
    windowWidth = w;
    windowHeight = h;
    set_sketch_view(w, h);
}

bool trace_when_due(int now)
{
    if (now - lastTraceTime < traceInterval) {
        return false;
    }
    lastTraceTime = now;
    trace_trajectory();
    return true;
}

static void idle()
{
    if (trace_when_due(glutGet(GLUT_ELAPSED_TIME))) {
        glutPostRedisplay();
    }
}

static void keyboard(unsigned char key, int, int)
{
    if (key == escapeKey) {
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
    if (value == exitMenuValue) {
        exit(1);
    }
    select_flow_field(static_cast<FlowFieldId>(value));
    glutPostRedisplay();
}

void open_window()
{
    int x = 0;
    int y = 0;
    centred_window_position(glutGet(GLUT_SCREEN_WIDTH), glutGet(GLUT_SCREEN_HEIGHT), windowWidth,
                            windowHeight, x, y);
    glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
    glutInitWindowPosition(x, y);
    glutInitWindowSize(windowWidth, windowHeight);
    glutCreateWindow(windowTitle);
    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutIdleFunc(idle);
    glutKeyboardFunc(keyboard);
    glutMouseFunc(mouse);
    glutMotionFunc(motion);
}

void create_menus()
{
    int functionsMenu = glutCreateMenu(menu);
    for (int field = 0; field < flowFieldCount; field++) {
        glutAddMenuEntry(flowFieldLabels[field], field);
    }
    glutCreateMenu(menu);
    glutAddSubMenu(functionsLabel, functionsMenu);
    glutAddMenuEntry(exitLabel, exitMenuValue);
    glutAttachMenu(GLUT_RIGHT_BUTTON);
}

void init_gl_state()
{
    set_sketch_gl_state();
}

void start_trace_clock()
{
    lastTraceTime = glutGet(GLUT_ELAPSED_TIME);
}
