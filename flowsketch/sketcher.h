// flowsketch's shell: the window, its OpenGL state, the menus and the GLUT
// callbacks.
//
// The view maps the square -0.5 .. 0.5 on both axes onto the whole window,
// stretched when the window is not square. The idle callback traces one more
// trajectory and requests a redisplay at most once every traceInterval ms;
// the display callback redraws the whole store into the back buffer and
// swaps. The Esc key exits with status 0, the menu's exit entry with 1. The
// drawing itself, draw_sketch included, is flow_draw.h's, shared with the
// headless renderer.
#ifndef FLOWSKETCH_SKETCHER_H
#define FLOWSKETCH_SKETCHER_H

#include "flowsketch/flow_draw.h"

const int traceInterval = 20;    // ms between two traced trajectories, at least
const int exitMenuValue = 999;   // value of the "[Esc] Exit" entry

extern const char windowTitle[];

extern int windowWidth;    // pixels; requested at creation, kept by reshape
extern int windowHeight;
extern int lastTraceTime;  // GLUT elapsed ms of the last idle tick that traced

// Creates the centred double-buffered window and registers its callbacks.
void open_window();
// Builds the "Functions" sub-menu and the main menu on the right button.
void create_menus();
// The window's OpenGL state: set_sketch_gl_state.
void init_gl_state();
// Starts the trace clock: lastTraceTime = GLUT elapsed time.
void start_trace_clock();

// The idle tick at elapsed time now (ms): if at least traceInterval has
// passed since lastTraceTime, restarts the interval at now, traces one
// trajectory (none once the store is full) and returns true, meaning a
// redisplay is due; otherwise changes nothing and returns false.
bool trace_when_due(int now);

#endif
