// The canvas's pixel transfers in WebGL, the session's stand-ins for
// snapshot_canvas and draw_canvas (SessionHooks): WebGL reads pixels only as
// RGBA and has no glDrawPixels.
//
// The snapshot reads the colour buffer as RGBA and keeps its red, green and
// blue in the canvas (painter/session/canvas.h), in the order the buffer
// reads, bottom row first (the canvas's rowOrder must be bottomRowFirst). The draw
// uploads the canvas into one texture and draws it as two triangles over the
// whole overlay, one texel a pixel with nearest sampling, so a snapshot drawn
// back gives the same pixels. Both need the context current; the draw is
// called between begin_overlay and end_overlay and leaves the current colour
// white (the emulation cannot read it back to restore it).
#ifndef PAINTER_WEB_CANVAS_TRANSFER_H
#define PAINTER_WEB_CANVAS_TRANSFER_H

#include "painter/session/canvas.h"

// Allocates the RGBA read buffer for a canvas of width x height, once. False
// when the memory cannot be had.
bool init_canvas_transfer(int width, int height);

void snapshot_canvas_rgba(Canvas& canvas);
void draw_canvas_texture(const Canvas& canvas);

// Draws texture, width x height texels, as two triangles over the whole
// overlay of that size, one texel a pixel, its row 0 at the bottom (called
// between begin_overlay and end_overlay; leaves the colour white and no
// texture bound).
void draw_texture_over_overlay(unsigned int texture, int width, int height);

#endif
