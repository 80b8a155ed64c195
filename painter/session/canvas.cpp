// Canvas snapshot, drawing and PPM export; see canvas.h.
#include "painter/session/canvas.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "painter/session/recipe.h"

const char imageFileName[] = "normalized.ppm";
const char recipeFileName[] = "normalized.recipe";

bool init_canvas(Canvas& canvas, int width, int height)
{
    const size_t bytes = static_cast<size_t>(width) * 3 * static_cast<size_t>(height);
    if (canvas.pixels == nullptr || bytes > canvas.capacity) {
        free(canvas.pixels);
        canvas.pixels = static_cast<unsigned char*>(malloc(bytes));
        canvas.capacity = canvas.pixels != nullptr ? bytes : 0;
    }
    canvas.width = width;
    canvas.height = height;
    return canvas.pixels != nullptr;
}

void free_canvas(Canvas& canvas)
{
    free(canvas.pixels);
    canvas.pixels = nullptr;
    canvas.capacity = 0;
}

RgbImage canvas_image(const Canvas& canvas)
{
    return RgbImage{canvas.pixels, canvas.width, canvas.height, canvas.rowOrder};
}

// Clamped as a float before the conversion, which is undefined for NaN and
// for values beyond int's range: NaN and everything below 0 give 0, from 256
// up 255; in between the truncation is the same as that of an int.
unsigned char colour_to_byte(float x)
{
    const float v = x * 255.0f;
    if (!(v >= 0.0f)) {
        return 0;
    }
    if (v >= 256.0f) {
        return 255;
    }
    const int truncated = static_cast<int>(v);
    return static_cast<unsigned char>(truncated > 255 ? 255 : truncated);
}

void background_colour(const unsigned char bytes[3], float colour[3])
{
    for (int k = 0; k < 3; k++) {
        colour[k] = (static_cast<float>(bytes[k]) + 0.25f) / 255.0f;
    }
}

void fill_canvas(Canvas& canvas, const float background[3])
{
    unsigned char rgb[3];
    for (int k = 0; k < 3; k++) {
        rgb[k] = colour_to_byte(background[k]);
    }
    const size_t pixels = static_cast<size_t>(canvas.width) * static_cast<size_t>(canvas.height);
    for (size_t i = 0; i < pixels; i++) {
        canvas.pixels[3 * i] = rgb[0];
        canvas.pixels[3 * i + 1] = rgb[1];
        canvas.pixels[3 * i + 2] = rgb[2];
    }
}

// Rows lie back to back: an alignment of 1 for any width (a row of 2,400
// bytes is a multiple of OpenGL's default 4, which is put back after).
void snapshot_canvas(Canvas& canvas)
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, canvas.width, canvas.height, GL_RGB, GL_UNSIGNED_BYTE, canvas.pixels);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void draw_canvas(const Canvas& canvas)
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(0.0f, static_cast<float>(canvas.height));
    glDrawPixels(canvas.width, canvas.height, GL_RGB, GL_UNSIGNED_BYTE, canvas.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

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
