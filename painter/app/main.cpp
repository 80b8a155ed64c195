// painter: paints a 3-D implicit surface with a population of brushes.
#include <GL/freeglut.h>

#include <cstdio>

#include "common/window_options.h"
#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/brush/brush.h"
#include "painter/render/view.h"
#include "painter/session/canvas.h"
#include "painter/session/recipe.h"

// The recipe to go on from, read before the window opens.
static Recipe startRecipe;

int main(int argc, char** argv)
{
    WindowOptions options = {"painter",
                             "painter: paints a 3-D implicit surface with a population of "
                             "brushes, in a window.",
                             true, ""};
    const int status = parse_window_options(argc, argv, options);
    if (status >= 0) {
        return status;
    }
    RecipeHeader header = {viewParams.canvasWidth, viewParams.canvasHeight,
                           defaultPaintParams.brushCount, 1};
    if (options.recipe[0] != '\0') {
        char message[512];
        if (!load_recipe(options.recipe, startRecipe, message, sizeof message)) {
            fprintf(stderr, "painter: %s\n", message);
            return 2;
        }
        header.brushes = startRecipe.header.brushes;
        header.seed = startRecipe.header.seed;
    }

    glutInit(&argc, argv);
    open_window();
    create_menus();
    init_gl_state();
    if (!begin_session(header)) {
        fprintf(stderr, "painter: not enough memory for the canvas\n");
        return 1;
    }
    if (options.recipe[0] != '\0') {
        replay_when_shown(startRecipe);
    }
    glutMainLoop();
    return 0;
}
