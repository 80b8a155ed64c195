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
// The framebuffer is common/gl_framebuffer.h's, drawn as a window is (see
// there for the clip origin and its pitfall).
//
// Every function that can fail returns false and puts a one-line reason in
// the GlContextError (no program name, no newline); the caller prints it.
// One context per thread: a renderer opens its one; threads that paint side
// by side each open their own, current on that thread only, with its own
// framebuffer. Every function but open_gl_context needs the calling
// thread's context open.
#ifndef EGL_GL_CONTEXT_H
#define EGL_GL_CONTEXT_H

#include "common/gl_framebuffer.h"
#include "common/image_file.h"

// Which EGL paths open_gl_context may take.
enum EglPlatformChoice {
    anyEglPlatform,          // surfaceless first, then devices
    surfacelessEglPlatform,  // EGL_MESA_platform_surfaceless only
    deviceEglPlatform        // EGL_EXT_platform_device only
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

// max_framebuffer_size (common/gl_framebuffer.h): callers check a requested
// size against it before they do any work.

// Makes the framebuffer object of width x height pixels (replacing an earlier
// one), binds it for drawing and reading, sets the viewport over all of it and
// the clip origin to lower-left. Fails for a size below 1 or above
// max_framebuffer_size(), or an incomplete framebuffer.
bool create_framebuffer(int width, int height, GlContextError* error);

// Multisampling (common/gl_multisample.h): the most samples a pixel the
// driver draws; use_multisampling makes the framebuffer's drawable one of
// at least samples samples (after create_framebuffer, which ends any
// earlier one; 1 goes back to the plain drawable), framebuffer_samples says
// how many it has (1 for none), and resolve_multisampling brings the
// samples into the plain framebuffer for reading, as glReadPixels of the
// canvas needs; read_framebuffer_rgb resolves first.
int max_samples();
bool use_multisampling(int samples, GlContextError* error);
int framebuffer_samples();
void resolve_multisampling();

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
