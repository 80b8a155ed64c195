// The canvas's pixel transfers in WebGL; see canvas_transfer.h.
#include "painter/web/canvas_transfer.h"

#include <GL/gl.h>

#include <cstdlib>

#include "painter/render/view.h"
#include "painter/session/canvas.h"

static const int rgbaBytes = 4;
static const int rgbBytes = 3;

static unsigned char* readBuffer = nullptr;
static GLuint canvasTexture = 0;

static size_t canvas_pixels()
{
    return static_cast<size_t>(viewParams.canvasWidth) * static_cast<size_t>(viewParams.canvasHeight);
}

bool init_canvas_transfer()
{
    if (readBuffer == nullptr) {
        readBuffer = static_cast<unsigned char*>(malloc(canvas_pixels() * rgbaBytes));
    }
    return readBuffer != nullptr;
}

void snapshot_canvas_rgba()
{
    glReadPixels(0, 0, viewParams.canvasWidth, viewParams.canvasHeight, GL_RGBA, GL_UNSIGNED_BYTE,
                 readBuffer);
    const size_t pixels = canvas_pixels();
    for (size_t i = 0; i < pixels; i++) {
        for (int k = 0; k < rgbBytes; k++) {
            canvas[rgbBytes * i + k] = readBuffer[rgbaBytes * i + k];
        }
    }
}

static void upload_canvas()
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
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, viewParams.canvasWidth, viewParams.canvasHeight, 0,
                 GL_RGB, GL_UNSIGNED_BYTE, canvas);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
}

// Texture row 0 (t = 0) is canvas row 0, the bottom row: at the overlay's
// bottom edge, y = canvasHeight.
void draw_canvas_texture()
{
    upload_canvas();
    const float w = static_cast<float>(viewParams.canvasWidth);
    const float h = static_cast<float>(viewParams.canvasHeight);
    // Corners of the two triangles: texture s, t, then overlay x, y.
    const float corners[6][4] = {
        {0.0f, 0.0f, 0.0f, h}, {1.0f, 0.0f, w, h}, {1.0f, 1.0f, w, 0.0f},
        {0.0f, 0.0f, 0.0f, h}, {1.0f, 1.0f, w, 0.0f}, {0.0f, 1.0f, 0.0f, 0.0f},
    };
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
