// OpenGL 1.x entry points that Emscripten's emulation lacks and that the
// libraries under the web front end call or link, and the RGB read-back that
// WebGL lacks, for both pages.
//
// glPushClientAttrib and glPopClientAttrib work: their stack keeps only the
// enables of the client arrays (vertex, normal, colour, texture
// coordinates), not the array pointers. That is all this program needs: its
// one push is GL_CLIENT_VERTEX_ARRAY_BIT around the batch emission
// (painter/render/stroke_arrays.h), which sets its own pointers. At most
// maxClientAttribDepth pushes deep, OpenGL's own minimum; a push beyond it,
// or a pop of an empty stack, changes nothing.
//
// glRasterPos2f and glDrawPixels are linked from the canvas's own drawing
// (painter/session/canvas.h), which the web front end replaces
// (canvas_transfer.h); called all the same, each writes one line to standard
// error and draws nothing.
#ifndef PAINTER_WEB_GL_GAPS_H
#define PAINTER_WEB_GL_GAPS_H

#include <GL/gl.h>

#include <cstddef>

const int maxClientAttribDepth = 16;

// WebGL reads pixels only as RGBA: reads the colour buffer's width x height
// pixels from the lower-left corner into rgba (4 bytes a pixel) and keeps
// their red, green and blue in rgb (3 bytes a pixel), bottom row first.
void read_pixels_rgb(int width, int height, unsigned char* rgba, unsigned char* rgb);

extern "C" {
void glPushClientAttrib(GLbitfield mask);
void glPopClientAttrib();
void glRasterPos2f(GLfloat x, GLfloat y);
void glDrawPixels(GLsizei width, GLsizei height, GLenum format, GLenum type, const GLvoid* pixels);
}

#endif
