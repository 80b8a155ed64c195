// flowsketch: traces trajectories of a planar flow field, one every 20 ms.
// main holds the one sketch and the window's state; the GLUT callbacks reach
// them through open_window. With --curve F the sketch has that curve and
// starts on it; a bad formula is one line and exit status 2, before the
// window opens.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "common/window_errors.h"
#include "common/window_options.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"

static const int failureStatus = 1;  // exit status of a failure at run time
static const int usageStatus = 2;    // exit status of a bad option

int main(int argc, char** argv)
{
    WindowOptions options = {"flowsketch",
                             "flowsketch: traces trajectories of a planar flow field, one every "
                             "20 ms, in a window.",
                             false, ""};
    options.takesCurve = true;
    const int status = parse_window_options(argc, argv, options);
    if (status >= 0) {
        return status;
    }
    report_window_errors_in_one_line("flowsketch");
    Sketch* sketch = new_sketch();
    if (sketch == nullptr) {
        fprintf(stderr, "flowsketch: no memory for the trajectory store\n");
        return failureStatus;
    }
    char message[maxCurveMessage];
    if (options.curveGiven) {
        if (!compile_curve(options.curve, strlen(options.curve), sketch->curve, message, sizeof message)) {
            fprintf(stderr, "flowsketch: %s\n", message);
            free_sketch(sketch);
            return usageStatus;
        }
        select_flow_field(*sketch, curveField);
    }
    SketchWindow window;
    window.sketch = sketch;
    glutInit(&argc, argv);
    open_window(window);
    create_menus(*sketch);
    init_gl_state();
    start_trace_clock(window);
    glutMainLoop();
    free_sketch(sketch);
    return 0;
}
