// Save Image: the canvas written to "normalized.ppm" in the current
// directory, with the recipe that paints it again beside it.
//
// The file "normalized.ppm" is binary PPM: the header "P6 %d %d\n255\n", then
// the rows top row first (canvas row canvasHeight - 1) down to canvas row 0,
// nothing after. The default file is 1,920,015 bytes.
#ifndef PAINTER_SESSION_SAVE_IMAGE_H
#define PAINTER_SESSION_SAVE_IMAGE_H

#include "painter/session/canvas.h"
#include "painter/session/recipe.h"

extern const char imageFileName[];   // "normalized.ppm", in the current directory
extern const char recipeFileName[];  // "normalized.recipe", beside it

// Writes the canvas to imageFileName in the current directory through the
// atomic writer (common/atomic_file.h): on failure the old file is left as it
// was and one line naming the file and the reason goes to standard error.
// Returns success.
bool save_canvas(const Canvas& canvas);

// Save Image: the canvas to imageFileName and, when recipe is not null,
// the recipe to recipeFileName beside it, as a pair: both are written in
// full before either replaces its file (commit_atomic_files, which names
// its one exception), so on a failure neither file changes, and one line
// naming the file that failed and the reason goes to standard error.
// Returns success.
bool save_canvas_and_recipe(const Canvas& canvas, const Recipe* recipe);

#endif
