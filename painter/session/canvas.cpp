// Canvas snapshot, drawing and PPM export; see canvas.h.
#include "painter/session/canvas.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "painter/render/view.h"

unsigned char* canvas = nullptr;
RowOrder canvasRowOrder = bottomRowFirst;

const char imageFileName[] = "normalized.ppm";
const char recipeFileName[] = "normalized.recipe";

static size_t canvas_row_bytes()
{
    return static_cast<size_t>(viewParams.canvasWidth) * 3;
}

// Bytes the canvas holds: it is allocated again only for a larger view.
static size_t canvasCapacity = 0;

bool init_canvas()
{
    const size_t bytes = canvas_row_bytes() * static_cast<size_t>(viewParams.canvasHeight);
    if (canvas == nullptr || bytes > canvasCapacity) {
        free(canvas);
        canvas = static_cast<unsigned char*>(malloc(bytes));
        canvasCapacity = canvas != nullptr ? bytes : 0;
    }
    return canvas != nullptr;
}

RgbImage canvas_image()
{
    return RgbImage{canvas, viewParams.canvasWidth, viewParams.canvasHeight, canvasRowOrder};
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

void fill_canvas()
{
    unsigned char rgb[3];
    for (int k = 0; k < 3; k++) {
        rgb[k] = colour_to_byte(viewParams.background[k]);
    }
    const size_t pixels =
        static_cast<size_t>(viewParams.canvasWidth) * static_cast<size_t>(viewParams.canvasHeight);
    for (size_t i = 0; i < pixels; i++) {
        canvas[3 * i] = rgb[0];
        canvas[3 * i + 1] = rgb[1];
        canvas[3 * i + 2] = rgb[2];
    }
}

// Rows lie back to back: an alignment of 1 for any width (a row of 2,400
// bytes is a multiple of OpenGL's default 4, which is put back after).
void snapshot_canvas()
{
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, viewParams.canvasWidth, viewParams.canvasHeight, GL_RGB,
                 GL_UNSIGNED_BYTE, canvas);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void draw_canvas()
{
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glRasterPos2f(0.0f, static_cast<float>(viewParams.canvasHeight));
    glDrawPixels(viewParams.canvasWidth, viewParams.canvasHeight, GL_RGB, GL_UNSIGNED_BYTE,
                 canvas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Unlike a plain fopen and fwrite, which would skip a file that cannot be
// written without a word and could leave half a picture behind, the save
// goes through the atomic writer and says why it failed on standard error:
// the picture is the user's work, and losing it silently is the worse fault.
bool save_canvas()
{
    FileError error;
    if (!save_ppm(imageFileName, canvas_image(), &error)) {
        fprintf(stderr, "painter: cannot save %s: %s\n", imageFileName, error.reason);
        return false;
    }
    return true;
}
