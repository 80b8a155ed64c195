// Headless OpenGL for the renderer front ends: an EGL context with no window
// and no X server, drawing into one framebuffer object.
//
// open_gl_context makes a compatibility-profile context current (asked for as
// OpenGL 2.1; Mesa gives 4.5 compatibility, where immediate mode, the matrix
// stack and feedback mode all work). It tries EGL's surfaceless platform
// (EGL_MESA_platform_surfaceless) first, then each device of
// EGL_EXT_platform_device, and needs no DISPLAY. The context has no window
// surface: nothing is drawn until create_framebuffer has made and bound the
// framebuffer object, whose colour is RGB8 (no alpha: destination alpha reads
// as 1) and whose depth has 32 bits where the driver takes it, else 24, with
// no stencil: the precision of a GLUT window with GLUT_RGB (| GLUT_DEPTH).
//
// Row order and the clip origin. Mesa draws a window upside down in memory and
// a framebuffer object the right way up, which moves viewport rounding by a
// fraction of a pixel, so a few hundred edge pixels of a picture differ. With
// the clip origin upper-left (glClipControl(GL_UPPER_LEFT,
// GL_NEGATIVE_ONE_TO_ONE)) the framebuffer object is drawn exactly as a
// window is: same pixels, the picture's top row at memory row 0; polygon
// winding keeps its sense, so culling and two-sided lighting are unchanged.
// The pitfall: glRasterPos goes through the flipped transform too, so a
// raster position at the picture's bottom becomes window row height and
// glDrawPixels there lands outside the buffer. Switch the origin to
// lower-left while pixels are drawn: glDrawPixels, glReadPixels and glScissor
// address memory rows, row 0 first, and do not flip.
//
// Every function that can fail returns false and puts a one-line reason in
// the GlContextError (no program name, no newline); the caller prints it.
// One context per process; every function but open_gl_context needs it open.
#ifndef HEADLESS_GL_CONTEXT_H
#define HEADLESS_GL_CONTEXT_H

#include "common/image_file.h"

// Which EGL paths open_gl_context may take.
enum EglPlatformChoice {
    anyEglPlatform,          // surfaceless first, then devices
    surfacelessEglPlatform,  // EGL_MESA_platform_surfaceless only
    deviceEglPlatform        // EGL_EXT_platform_device only
};

// Where window y = 0 is while drawing: lowerLeftOrigin is OpenGL's default.
enum ClipOrigin {
    lowerLeftOrigin,
    upperLeftOrigin
};

struct GlContextError {
    char message[512];
};

// Opens the EGL display and context, makes it current and looks up the
// framebuffer-object and glClipControl entry points, checking each by name.
// On failure nothing stays open and the message says what was tried, e.g.
// "no headless OpenGL: surfaceless EGL: eglInitialize failed (EGL_NOT_INITIALIZED);
// EGL devices: no EGL_EXT_platform_device".
bool open_gl_context(EglPlatformChoice choice, GlContextError* error);

// The path that opened the context: "surfaceless" or "device"; "" when closed.
const char* gl_context_platform();

// Largest width and height of a framebuffer: the smaller of
// GL_MAX_RENDERBUFFER_SIZE and GL_MAX_VIEWPORT_DIMS. Callers check a
// requested size against it before they do any work.
int max_framebuffer_size();

// Makes the framebuffer object of width x height pixels (replacing an earlier
// one), binds it for drawing and reading, sets the viewport over all of it and
// the clip origin to lower-left. Fails for a size below 1 or above
// max_framebuffer_size(), or an incomplete framebuffer.
bool create_framebuffer(int width, int height, GlContextError* error);

// Sets the clip origin (depth range stays -1..1) for what is drawn next.
void set_clip_origin(ClipOrigin origin);

// Reads the whole framebuffer as RGB bytes, width * height * 3 of them, rows
// back to back (GL_PACK_ALIGNMENT 1 while reading; the earlier alignment is
// put back). Memory row 0 comes first; the result says which row of the
// picture that is: topRowFirst while the clip origin is upper-left,
// bottomRowFirst while it is lower-left. Read with the origin the picture
// was drawn with.
RowOrder read_framebuffer_rgb(unsigned char* pixels);

// Deletes the framebuffer, releases and destroys the context and ends the
// EGL display. Safe to call when nothing is open.
void close_gl_context();

#endif
