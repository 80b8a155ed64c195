// flowsketch's window as a value, and the parts of the window that need no
// GLUT: its title, its trace clock and the "Functions" sub-menu's entries,
// shared by the GLUT shell (sketcher.h) and the web page (web/flow_web.cpp),
// which ticks and lists the fields through them as the window does.
//
// A SketchWindow is what the window shows and the window's own state: the
// sketch it traces into and draws, its size and its trace clock.
#ifndef FLOWSKETCH_SKETCH_WINDOW_H
#define FLOWSKETCH_SKETCH_WINDOW_H

#include "flowsketch/flow_field.h"

const int traceInterval = 20;      // ms between two traced trajectories, at least
const int startWindowSize = 800;   // pixels, both sides, of a new window

extern const char windowTitle[];

struct SketchWindow {
    Sketch* sketch = nullptr;      // traced into and drawn; the front end owns it
    int width = startWindowSize;   // pixels; requested at creation, kept by reshape
    int height = startWindowSize;
    int lastTraceTime = 0;         // GLUT elapsed ms of the last idle tick that traced
};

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

// The idle tick at elapsed time now (ms): if at least traceInterval has
// passed since window.lastTraceTime, restarts the interval at now, traces
// one trajectory into window.sketch (none once its store is full) and
// returns true, meaning a redisplay is due; otherwise changes nothing and
// returns false.
bool trace_when_due(SketchWindow& window, int now);

#endif
