// The painter's window opened in the test process, as the painter's main
// opens it: GLUT started with the test's command line, the window at the
// canvas size with the shell's callbacks, the menus, and the session's
// OpenGL state. No session is begun and nothing is drawn; pump_events
// (glut_window.h) then lets the window show. Link vp_app.
#ifndef TESTS_SUPPORT_PAINTER_SHELL_H
#define TESTS_SUPPORT_PAINTER_SHELL_H

#include <GL/freeglut.h>

#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/session/session.h"
#include "tests/support/glut_window.h"

inline void open_painter_window(int* argc, char** argv)
{
    glutInit(argc, argv);
    open_window();
    create_menus();
    init_gl_state();
}

#endif
