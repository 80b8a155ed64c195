// Canvas snapshot, filling and drawing; see canvas.h.
#include "painter/session/canvas.h"

#include <GL/gl.h>

#include <cstdlib>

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
