// An offscreen drawable for the painter's pictures: one OpenGL framebuffer
// object, drawn exactly as Mesa draws a window. The headless renderers
// paint into one (egl/gl_context.h); the painter's window paints into
// one too and shows it, so that resizing the window touches nothing of the
// painting.
//
// The colour buffer is RGB8 (no alpha: destination alpha reads as 1), the
// depth buffer 32 bits where the driver takes it, else 24, with no stencil:
// the precision of a GLUT window with GLUT_RGB | GLUT_DEPTH.
//
// Row order and the clip origin. Mesa draws a window upside down in memory and
// a framebuffer object the right way up, which moves viewport rounding by a
// fraction of a pixel, so a few hundred edge pixels of a picture differ. With
// the clip origin upper-left (glClipControl(GL_UPPER_LEFT,
// GL_NEGATIVE_ONE_TO_ONE)) the framebuffer object is drawn exactly as a
// window of its size is: same pixels, the picture's top row at memory row 0;
// polygon winding keeps its sense, so culling and two-sided lighting are
// unchanged. The pitfall: glRasterPos goes through the flipped transform too,
// so a raster position at the picture's bottom becomes window row height and
// glDrawPixels there lands outside the buffer. Switch the origin to
// lower-left while pixels are drawn: glDrawPixels, glReadPixels and glScissor
// address memory rows, row 0 first, and do not flip.
//
// The entry points (OpenGL 3.0 framebuffer objects, 4.5 or
// GL_ARB_clip_control) are looked up once, with a current context, through
// the lookup the window system gives (eglGetProcAddress,
// glutGetProcAddress); they are the same for every context of the process.
// Every function that can fail returns false with a one-line reason (no
// program name, no newline) in message.
#ifndef COMMON_GL_FRAMEBUFFER_H
#define COMMON_GL_FRAMEBUFFER_H

#include <cstddef>

// Where window y = 0 is while drawing: lowerLeftOrigin is OpenGL's default.
enum ClipOrigin {
    lowerLeftOrigin,
    upperLeftOrigin
};

typedef void (*GlFunction)();
typedef GlFunction (*GlFunctionLookup)(const char* name);

struct Framebuffer {
    unsigned int object;  // 0: none made
    unsigned int colour;
    unsigned int depth;
    int width;
    int height;
};

// Whether the blank-separated extension list holds name as a whole word
// (false for a null list).
bool has_extension(const char* list, const char* name);

// Looks the entry points up; needs a current context. The reason names the
// missing one: "no glClipControl: OpenGL 3.3 has no GL_ARB_clip_control".
bool look_up_framebuffer_functions(GlFunctionLookup lookUp, char* message, size_t messageSize);

// Largest width and height of a framebuffer: the smaller of
// GL_MAX_RENDERBUFFER_SIZE and GL_MAX_VIEWPORT_DIMS.
int max_framebuffer_size();

// Makes a framebuffer of width x height pixels (an earlier one in fb is
// deleted first), binds it for drawing and reading, sets the viewport over
// all of it and the clip origin to lower-left. Fails for a size below 1 or
// above max_framebuffer_size(), or an incomplete framebuffer.
bool make_framebuffer(Framebuffer& fb, int width, int height, char* message, size_t messageSize);
void delete_framebuffer(Framebuffer& fb);

// Binds fb for drawing and reading; bind_window_framebuffer binds the
// window system's own (framebuffer 0).
void bind_framebuffer(const Framebuffer& fb);
void bind_window_framebuffer();

// Sets the clip origin (depth range stays -1..1) for what is drawn next.
void set_clip_origin(ClipOrigin origin);
// The two origins as plain functions, for a callback that takes none: a
// painting drawn with the upper-left origin moves its canvas's pixels
// (glDrawPixels, glReadPixels) between set_lower_left_origin and
// set_upper_left_origin.
void set_lower_left_origin();
void set_upper_left_origin();

// Copies fb, drawn with the upper-left origin, into the window's
// framebuffer the right way up, over the width x height pixels whose
// lower-left corner is (x, y) in window pixels (y up): pixel for pixel when
// that is fb's size, else scaled with linear filtering. Leaves fb bound.
void show_framebuffer(const Framebuffer& fb, int x, int y, int width, int height);

#endif
