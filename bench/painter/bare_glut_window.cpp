// A bare GLUT program with the painter's window, display mode and blending
// and depth state: the baselines for the painter's peak memory.
//
// Usage: bare_glut_window [milliseconds [clear|draw|paths]]; it exits by
// itself after the given time (default 3000). Every frame clears the window;
// "draw" also draws one Gouraud-coloured triangle; "paths" also has a pop-up
// menu on the right button, draws a window-sized pixel rectangle and a line
// of bitmap text and reads the window back: the GLUT and OpenGL operations
// the painter's shell uses, with no painting. Mesa's software rasterizer
// compiles code for each such path at run time, which costs memory that any
// program using the path pays.
#include <GL/freeglut.h>

#include <cstdlib>
#include <cstring>

enum BareMode { clearOnly, drawTriangle, glPaths };

static const int windowSize = 800;
static const int pixelBlock = windowSize;  // side of the drawn and read pixel block

static BareMode mode = clearOnly;
static unsigned char block[pixelBlock * pixelBlock * 3];

static void display()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (mode != clearOnly) {
        glBegin(GL_POLYGON);
        glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
        glVertex3f(-0.5f, -0.5f, 0.0f);
        glColor4f(0.0f, 1.0f, 0.0f, 0.5f);
        glVertex3f(0.5f, -0.5f, 0.0f);
        glColor4f(0.0f, 0.0f, 1.0f, 1.0f);
        glVertex3f(0.0f, 0.5f, 0.0f);
        glEnd();
    }
    if (mode == glPaths) {
        glRasterPos2f(-1.0f, -1.0f);
        glDrawPixels(pixelBlock, pixelBlock, GL_RGB, GL_UNSIGNED_BYTE, block);
        glRasterPos2f(0.0f, 0.0f);
        for (const char* c = "Press <SPACE>"; *c != '\0'; c++) {
            glutBitmapCharacter(GLUT_BITMAP_TIMES_ROMAN_24, static_cast<unsigned char>(*c));
        }
        glReadPixels(0, 0, pixelBlock, pixelBlock, GL_RGB, GL_UNSIGNED_BYTE, block);
    }
    glFlush();
}

static void menu(int)
{
}

static void idle()
{
    glutPostRedisplay();
}

static void quit(int)
{
    exit(0);
}

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    const int lifetimeMs = argc > 1 ? atoi(argv[1]) : 3000;
    if (argc > 2 && strcmp(argv[2], "draw") == 0) {
        mode = drawTriangle;
    } else if (argc > 2 && strcmp(argv[2], "paths") == 0) {
        mode = glPaths;
    }
    glutInitDisplayMode(GLUT_RGB | GLUT_SINGLE | GLUT_DEPTH);
    glutInitWindowSize(windowSize, windowSize);
    glutCreateWindow("bare");
    if (mode == glPaths) {
        glutCreateMenu(menu);
        glutAddMenuEntry("Entry", 1);
        glutAttachMenu(GLUT_RIGHT_BUTTON);
    }
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
    glutDisplayFunc(display);
    glutIdleFunc(idle);
    glutTimerFunc(static_cast<unsigned>(lifetimeMs), quit, 0);
    glutMainLoop();
    return 0;
}
