// The canvas's pixel transfers in WebGL; see canvas_transfer.h.
#include "painter/web/canvas_transfer.h"

#include "common/web/gl_gaps.h"

#include <GL/gl.h>

#include <cstdlib>


static const int rgbaBytes = 4;

static unsigned char* readBuffer = nullptr;
static GLuint canvasTexture = 0;

static size_t canvas_pixels(int width, int height)
{
    return static_cast<size_t>(width) * static_cast<size_t>(height);
}

bool init_canvas_transfer(int width, int height)
{
    if (readBuffer == nullptr) {
        readBuffer = static_cast<unsigned char*>(malloc(canvas_pixels(width, height) * rgbaBytes));
    }
    return readBuffer != nullptr;
}

void snapshot_canvas_rgba(Canvas& canvas)
{
    read_pixels_rgb(canvas.width, canvas.height, readBuffer, canvas.pixels);
}

static void upload_canvas(const Canvas& canvas)
{
    if (canvasTexture == 0) {
        glGenTextures(1, &canvasTexture);
    }
    glBindTexture(GL_TEXTURE_2D, canvasTexture);
    // WebGL samples a texture of any size only without mipmaps and clamped.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, canvas.width, canvas.height, 0, GL_RGB,
                 GL_UNSIGNED_BYTE, canvas.pixels);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

void draw_canvas_texture(const Canvas& canvas)
{
    upload_canvas(canvas);
    draw_texture_over_overlay(canvasTexture, canvas.width, canvas.height);
}

// Texture row 0 (t = 0) is the bottom row: at the overlay's bottom edge, y =
// height.
void draw_texture_over_overlay(unsigned int texture, int width, int height)
{
    const float w = static_cast<float>(width);
    const float h = static_cast<float>(height);
    // Corners of the two triangles: texture s, t, then overlay x, y.
    const float corners[6][4] = {
        {0.0f, 0.0f, 0.0f, h}, {1.0f, 0.0f, w, h}, {1.0f, 1.0f, w, 0.0f},
        {0.0f, 0.0f, 0.0f, h}, {1.0f, 1.0f, w, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
    };
    glBindTexture(GL_TEXTURE_2D, texture);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBegin(GL_TRIANGLES);
    for (const float* c : corners) {
        glTexCoord2f(c[0], c[1]);
        glVertex2f(c[2], c[3]);
    }
    glEnd();
    glDisable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, 0);
}
