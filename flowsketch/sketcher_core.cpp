// The part of flowsketch's shell that needs no GLUT: the window's title, the
// trace clock and the "Functions" sub-menu's entries, shared by the window
// and the web page; see sketcher.h.
#include "flowsketch/sketcher.h"

const char windowTitle[] = "STATIC";

bool trace_when_due(SketchWindow& window, int now)
{
    if (now - window.lastTraceTime < traceInterval) {
        return false;
    }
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
