// The parts of flowsketch's window that need no GLUT; see sketch_window.h.
#include "flowsketch/sketch_window.h"

// Paces the tracing by the caller's clock and fills the caller's array with the field menu's
// entries.
const char windowTitle[] = "STATIC";

bool trace_when_due(SketchWindow& window, int now)
{
    if (now - window.lastTraceTime < traceInterval) {
        return false;
    }
    // Set to now, not advanced by traceInterval: a tick at 95 after one at 20 traces once, without
    // catching up.
    window.lastTraceTime = now;
    trace_trajectory(*window.sketch);
    return true;
}

int function_entries(const Sketch& sketch, FunctionEntry entries[maxFunctionEntries])
{
    int count = 0;
    for (int field = 0; field < flowFieldCount; field++) {
        entries[count++] = {flowFieldLabels[field], field};
    }
    if (formula_compiled(sketch.curve)) {
        entries[count++] = {curveFieldLabel, curveField};
    }
    return count;
}
