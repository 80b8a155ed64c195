// The page's drawables: every painting of the page draws into a
// framebuffer object of its own, a colour texture and a depth buffer of
// the canvas's size, and the page shows the one it paints on the canvas.
// So a painting can be made aside (Open recipe replays a recipe into its
// own buffer while the page keeps the painting before, untouched, on the
// canvas) and dropped without a trace.
//
// WebGL 1: the colour is an RGBA texture (its alpha is not shown: the
// canvas has none), the depth a DEPTH_STENCIL renderbuffer, 24 bits of
// depth as the canvas's own buffer has. Drawn into, a buffer is the canvas
// pixel for pixel: the same rasteriser, the same size and origin, row 0 at
// the bottom. The calls need the page's context current; make_page_buffer
// leaves the buffer bound for drawing and reading.
#ifndef PAINTER_WEB_PAGE_BUFFER_H
#define PAINTER_WEB_PAGE_BUFFER_H

struct PageBuffer {
    unsigned int framebuffer;  // 0: none made
    unsigned int colour;
    unsigned int depth;
    int width;
    int height;
};

const PageBuffer noPageBuffer = {0, 0, 0, 0, 0};

// Makes a buffer of width x height pixels and binds it. False, with the
// buffer empty, when WebGL cannot make it complete (or has no memory).
bool make_page_buffer(PageBuffer& buffer, int width, int height);
void delete_page_buffer(PageBuffer& buffer);

void bind_page_buffer(const PageBuffer& buffer);

// Copies the buffer's colour onto the whole canvas, texel for pixel, then
// binds the buffer again; the blending and the depth test are as before.
void show_page_buffer(const PageBuffer& buffer);

#endif
