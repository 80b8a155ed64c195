// OpenGL entry points the emulation lacks; see gl_gaps.h.
#include "common/web/gl_gaps.h"

#include <cmath>
#include <cstdio>

// The position in this list is also the second index of savedEnables, so push and pop have to walk
// it in the same order.
static const GLenum clientArrays[] = {GL_VERTEX_ARRAY, GL_NORMAL_ARRAY, GL_COLOR_ARRAY,
                                      GL_TEXTURE_COORD_ARRAY};
static const int clientArrayCount = sizeof clientArrays / sizeof clientArrays[0];

static const int rgbaBytes = 4;  // a pixel as WebGL reads it
static const int rgbBytes = 3;   // a pixel as kept

// One row for each push: rows 0 to depth - 1 hold saved states, and row depth is the next to be
// written.
static GLboolean savedEnables[maxClientAttribDepth][clientArrayCount];
static int depth = 0;

void glPushClientAttrib(GLbitfield)
{
    // Tested before the row is written: at depth 16 the last row, 15, is taken.
    if (depth == maxClientAttribDepth) {
        return;
    }
    for (int i = 0; i < clientArrayCount; i++) {
        glGetBooleanv(clientArrays[i], &savedEnables[depth][i]);
    }
    depth++;
}

void glPopClientAttrib()
{
    if (depth == 0) {
        return;
    }
    // Decremented first because depth names the free row: after one push it is 1, and the saved
    // row is 0.
    depth--;
    for (int i = 0; i < clientArrayCount; i++) {
        if (savedEnables[depth][i]) {
            glEnableClientState(clientArrays[i]);
        } else {
            glDisableClientState(clientArrays[i]);
        }
    }
}

void glRasterPos2f(GLfloat, GLfloat)
{
    fprintf(stderr, "painter: glRasterPos2f is not available in WebGL\n");
}

void glDrawPixels(GLsizei, GLsizei, GLenum, GLenum, const GLvoid*)
{
    fprintf(stderr, "painter: glDrawPixels is not available in WebGL\n");
}

// The matrix of GLU's definition, f the cotangent of half the field of
// view: columns (f / aspect, 0, 0, 0), (0, f, 0, 0), (0, 0, (far + near) /
// (near - far), -1), (0, 0, 2 far near / (near - far), 0).
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar)
{
    const double radians = fovy / 2.0 * M_PI / 180.0;
    // Negative in the usual case of zNear < zFar, and it hides the stack's depth here. With zNear
    // 1 and zFar 3 it is -2, and the two entries divided by it are -2 and -3.
    const double depth = zNear - zFar;
    const double sine = sin(radians);
    // Each of the three is a divisor below; when one is zero the current matrix stays as it was.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) {
        return;
    }
    const double f = cos(radians) / sine;
    const GLdouble m[16] = {
        f / aspect, 0.0, 0.0, 0.0,
        0.0, f, 0.0, 0.0,
        0.0, 0.0, (zFar + zNear) / depth, -1.0,
        0.0, 0.0, 2.0 * zFar * zNear / depth, 0.0,
    };
    glMultMatrixd(m);
}

void read_pixels_rgb(int width, int height, unsigned char* rgba, unsigned char* rgb)
{
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    // Widened before multiplying, so that the product is not computed in int.
    const size_t pixels = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < pixels; i++) {
        for (int k = 0; k < rgbBytes; k++) {
            // Pixel 2 goes from bytes 8 to 10 of rgba to bytes 6 to 8 of rgb; its alpha, byte 11,
            // is passed over.
            rgb[rgbBytes * i + k] = rgba[rgbaBytes * i + k];
        }
    }
}
