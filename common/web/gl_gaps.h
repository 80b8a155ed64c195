// OpenGL 1.x and GLU entry points that Emscripten's emulation lacks or gets
// wrong and that the libraries under the two web front ends call or link,
// and the RGB
// read-back that WebGL lacks, for both pages.
//
// glPushClientAttrib and glPopClientAttrib work: their stack keeps only the
// enables of the client arrays (vertex, normal, colour, texture
// coordinates), not the array pointers. That is all the pages need: their
// pushes are GL_CLIENT_VERTEX_ARRAY_BIT around painter's batch emission
// (painter/shading/stroke_arrays.h) and around flowsketch's drawing of the
// trajectory store (flowsketch/flow_draw.h), each of which sets its own
// pointers. One stack for the process, as a page has one GL context; at most
// maxClientAttribDepth pushes deep, OpenGL's own minimum; a push beyond it,
// or a pop of an empty stack, changes nothing.
//
// gluPerspective multiplies the current matrix by the perspective matrix,
// as GLU defines it: the emulation's own loads the matrix instead, which
// drops what the matrix held before (the view's shift in the frame, put
// on the projection first).
//
// glRasterPos2f and glDrawPixels are linked from painter's canvas drawing
// (painter/session/canvas.h), which painter's web front end replaces
// (painter/web/canvas_transfer.h); called all the same, each writes one line
// to standard error and draws nothing.
#ifndef COMMON_WEB_GL_GAPS_H
#define COMMON_WEB_GL_GAPS_H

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
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar);
}

#endif
