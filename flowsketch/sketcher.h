// flowsketch's shell: the window, its OpenGL state, the menus and the GLUT
// callbacks.
//
// A SketchWindow is what the window shows and the window's own state: the
// sketch it traces into and draws, its size and its trace clock. The front
// end holds one; open_window makes it the window's, and the callbacks reach
// it through that one pointer, the only state of this file, which nothing
// below the shell knows. The sketch may be swapped for another while the
// window is open: the callbacks read the pointer each time.
//
// The view maps the square -0.5 .. 0.5 on both axes onto the whole window,
// stretched when the window is not square. The idle callback traces one more
// trajectory and requests a redisplay at most once every traceInterval ms;
// the display callback redraws the whole store into the back buffer and
// swaps. The Esc key exits with status 0, the menu's exit entry with 1. The
// drawing itself, draw_sketch included, is flow_draw.h's, shared with the
// headless renderer. windowTitle, trace_when_due and function_entries need
// no GLUT (sketcher_core.cpp, library vp_flow_shell): the web page ticks and
// lists the fields through them as the window does.
#ifndef FLOWSKETCH_SKETCHER_H
#define FLOWSKETCH_SKETCHER_H

#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"

const int traceInterval = 20;      // ms between two traced trajectories, at least
const int exitMenuValue = 999;     // value of the "[Esc] Exit" entry
const int startWindowSize = 800;   // pixels, both sides, of a new window

extern const char windowTitle[];

struct SketchWindow {
    Sketch* sketch = nullptr;      // traced into and drawn; the front end owns it
    int width = startWindowSize;   // pixels; requested at creation, kept by reshape
    int height = startWindowSize;
    int lastTraceTime = 0;         // GLUT elapsed ms of the last idle tick that traced
};

// Creates the centred double-buffered window of window.width x
// window.height and registers its callbacks, which work on window from now
// on; window must outlive the GLUT window.
void open_window(SketchWindow& window);
// One entry of the "Functions" sub-menu: its label and its value, a
// FlowFieldId.
struct FunctionEntry {
    const char* label;
    int value;
};

const int maxFunctionEntries = flowFieldCount + 1;  // the nine fields and Curve

// The "Functions" sub-menu's entries in menu order into entries: the nine
// fields by number and, when sketch has a curve, "Curve" (curveField) last.
// Returns their count.
int function_entries(const Sketch& sketch, FunctionEntry entries[maxFunctionEntries]);

// Builds the "Functions" sub-menu of sketch's function_entries and the main
// menu on the right button.
void create_menus(const Sketch& sketch);
// The window's OpenGL state: set_sketch_gl_state.
void init_gl_state();
// Starts the trace clock: window.lastTraceTime = GLUT elapsed time.
void start_trace_clock(SketchWindow& window);

// The idle tick at elapsed time now (ms): if at least traceInterval has
// passed since window.lastTraceTime, restarts the interval at now, traces
// one trajectory into window.sketch (none once its store is full) and
// returns true, meaning a redisplay is due; otherwise changes nothing and
// returns false.
bool trace_when_due(SketchWindow& window, int now);

#endif
