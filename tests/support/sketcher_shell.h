// flowsketch's window opened in the test process, as flowsketch's main
// opens it (window, menus, OpenGL state, field parameters and trace clock),
// with its first events let through; a real resize waited for; and the
// picture its display callback draws, read back before the swap. Link
// vp_flow.
#ifndef TESTS_SUPPORT_SKETCHER_SHELL_H
#define TESTS_SUPPORT_SKETCHER_SHELL_H

#include <GL/freeglut.h>

#include <vector>

#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"
#include "tests/support/glut_window.h"

const int sketcherPumpRounds = 20;  // event-loop passes that show a new window
const int sketcherPumpPauseMs = 5;
const int resizeRounds = 400;       // passes a real resize may take, at most

// name is the command line GLUT sees.
inline void open_sketcher_window(const char* name)
{
    init_glut_as(name);
    open_window();
    create_menus();
    init_gl_state();
    set_field_parameters();
    start_trace_clock();
    pump_events(sketcherPumpRounds, sketcherPumpPauseMs);
}

// Asks the window system for a width x height window and lets events
// through until the reshape callback has taken that size (windowWidth,
// windowHeight) or resizeRounds passes have gone; the test checks the size.
inline void resize_sketcher_window(int width, int height)
{
    glutReshapeWindow(width, height);
    for (int i = 0; i < resizeRounds && (windowWidth != width || windowHeight != height); i++) {
        pump_events(1, sketcherPumpPauseMs);
    }
}

// Draws the picture as the display callback does and reads the back
// buffer before any swap: windowWidth x windowHeight, bottom row first.
inline std::vector<unsigned char> sketch_pixels()
{
    draw_sketch();
    glFinish();
    glReadBuffer(GL_BACK);
    return read_window_rgb(windowWidth, windowHeight);
}

#endif
