// flowsketch: traces trajectories of a planar flow field, one every 20 ms.
#include <GL/freeglut.h>

#include "common/window_options.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/sketcher.h"

int main(int argc, char** argv)
{
    WindowOptions options = {"flowsketch",
                             "flowsketch: traces trajectories of a planar flow field, one every "
                             "20 ms, in a window.",
                             false, ""};
    const int status = parse_window_options(argc, argv, options);
    if (status >= 0) {
        return status;
    }
    glutInit(&argc, argv);
    open_window();
    create_menus();
    init_gl_state();
    set_field_parameters();
    start_trace_clock();
    glutMainLoop();
    return 0;
}
