// painter: paints a 3-D implicit surface with a population of brushes.
#include <GL/freeglut.h>

#include <cstdio>

#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"
#include "painter/session/canvas.h"

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    open_window();
    create_menus();
    init_gl_state();
    seed_brushes(true);
    if (!init_canvas()) {
        fprintf(stderr, "painter: not enough memory for the canvas\n");
        return 1;
    }
    fill_canvas();
    glutMainLoop();
    return 0;
}
