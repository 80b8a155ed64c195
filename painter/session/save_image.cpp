// Save Image's pair of files; see save_image.h.
#include "painter/session/save_image.h"

#include <cstdio>

const char imageFileName[] = "normalized.ppm";
const char recipeFileName[] = "normalized.recipe";

// Unlike a plain fopen and fwrite, which would skip a file that cannot be
// written without a word and could leave half a picture behind, the save
// goes through the atomic writer and says why it failed on standard error:
// the picture is the user's work, and losing it silently is the worse fault.
bool save_canvas(const Canvas& canvas)
{
    FileError error;
    if (!save_ppm(imageFileName, canvas_image(canvas), &error)) {
        fprintf(stderr, "painter: cannot save %s: %s\n", imageFileName, error.reason);
        return false;
    }
    return true;
}

bool save_canvas_and_recipe(const Canvas& canvas, const Recipe* recipe)
{
    const char* const names[2] = {imageFileName, recipeFileName};
    const int count = recipe != nullptr ? 2 : 1;
    AtomicFile files[2];
    FileError error;
    int opened = 0;
    int failed = -1;
    while (failed < 0 && opened < count) {
        if (open_atomic_file(names[opened], &files[opened], &error)) {
            opened++;
        } else {
            failed = opened;
        }
    }
    if (failed < 0 && !write_ppm_stream(files[0].file, canvas_image(canvas), &error)) {
        failed = 0;
    }
    if (failed < 0 && recipe != nullptr && !write_recipe_stream(files[1].file, *recipe, &error)) {
        failed = 1;
    }
    if (failed >= 0) {
        for (int i = 0; i < opened; i++) {
            abandon_atomic_file(&files[i]);
        }
    } else {
        AtomicFile* const list[2] = {&files[0], &files[1]};
        commit_atomic_files(list, count, &failed, &error);
    }
    if (failed >= 0) {
        fprintf(stderr, "painter: cannot save %s: %s\n", names[failed], error.reason);
        return false;
    }
    return true;
}
