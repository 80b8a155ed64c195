// flowsketch's window opened in the test process, as flowsketch's main
// opens it (window, menus, OpenGL state and trace clock), with its first
// events let through; a real resize waited for; and the picture its display
// callback draws, read back before the swap. The test owns the SketchWindow
// and the sketch it shows, and draws its own sketches into the window's
// drawable. Link vp_flow.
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

// name is the command line GLUT sees; window must outlive the GLUT window,
// and window.sketch must be set before the call (its curve decides the
// "Functions" menu).
inline void open_sketcher_window(const char* name, SketchWindow& window)
{
    init_glut_as(name);
    open_window(window);
    create_menus(*window.sketch);
    init_gl_state();
    start_trace_clock(window);
    pump_events(sketcherPumpRounds, sketcherPumpPauseMs);
}

// Asks the window system for a width x height window and lets events
// through until the reshape callback has taken that size (window.width,
// window.height) or resizeRounds passes have gone; the test checks the size.
inline void resize_sketcher_window(const SketchWindow& window, int width, int height)
{
    glutReshapeWindow(width, height);
    for (int i = 0; i < resizeRounds && (window.width != width || window.height != height); i++) {
        pump_events(1, sketcherPumpPauseMs);
    }
}

// Draws sketch as the display callback draws the window's sketch and reads the
// back buffer before any swap: window.width x window.height, bottom row
// first.
inline std::vector<unsigned char> sketch_pixels(const SketchWindow& window, const Sketch& sketch)
{
    draw_sketch(sketch);
    glFinish();
    glReadBuffer(GL_BACK);
    return read_window_rgb(window.width, window.height);
}

#endif
