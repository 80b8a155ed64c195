// painter: paints a 3-D implicit surface with a population of brushes.
#include <GL/freeglut.h>

#include "painter/app/canvas.h"
#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"

int main(int argc, char** argv)
{
    glutInit(&argc, argv);
    open_window();
    create_menus();
    init_gl_state();
    seed_brushes(true);
    fill_canvas();
    glutMainLoop();
    return 0;
}
