// flowsketch's shell: the window, its OpenGL state, the menus and the GLUT
// callbacks.
//
// The front end holds one SketchWindow (sketch_window.h); open_window makes
// it the window's, and the callbacks reach it through that one pointer, the
// only state of this file, which nothing below the shell knows. The sketch may be swapped for another while the
// window is open: the callbacks read the pointer each time.
//
// The view maps the square -0.5 .. 0.5 on both axes onto the whole window,
// stretched when the window is not square. The idle callback traces one more
// trajectory and requests a redisplay at most once every traceInterval ms;
// the display callback redraws the whole store into the back buffer and
// swaps. The Esc key exits with status 0, the menu's exit entry with 1. The
// drawing itself, draw_sketch included, is flow_draw.h's, shared with the
// headless renderer. The window's state and its parts that need no GLUT are
// sketch_window.h's, shared with the web page.
#ifndef FLOWSKETCH_SKETCHER_H
#define FLOWSKETCH_SKETCHER_H

#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketch_window.h"

const int exitMenuValue = 999;     // value of the "[Esc] Exit" entry

// Creates the centred double-buffered window of window.width x
// window.height and registers its callbacks, which work on window from now
// on; window must outlive the GLUT window.
void open_window(SketchWindow& window);

// Builds the "Functions" sub-menu of sketch's function_entries and the main
// menu on the right button.
void create_menus(const Sketch& sketch);
// The window's OpenGL state: set_sketch_gl_state.
void init_gl_state();
// Starts the trace clock: window.lastTraceTime = GLUT elapsed time.
void start_trace_clock(SketchWindow& window);

#endif
