// The canvas: the program's own RGB copy of the window, and its export.
//
// Three bytes per pixel (red, green, blue), rows of canvasWidth pixels back
// to back, row 0 the window's bottom row (OpenGL's pixel order). Filled with
// the background at start-up and by "Clean", overwritten by the window's
// pixels on pause, drawn back while paused and on resume.
//
// The file "normalized.ppm" is binary PPM: the header "P6 %d %d\n255\n", then
// the rows top row first (canvas row canvasHeight - 1) down to canvas row 0,
// nothing after. The default file is 1,920,015 bytes.
#ifndef PAINTER_APP_CANVAS_H
#define PAINTER_APP_CANVAS_H

#include "painter/render/view.h"

// Static canvas capacity: the window never changes its canvas size.
constexpr int maxCanvasBytes = defaultViewParams.canvasWidth * defaultViewParams.canvasHeight * 3;
extern unsigned char canvas[maxCanvasBytes];

extern const char imageFileName[];  // "normalized.ppm", in the current directory

// x * 255 truncated toward zero, then clamped to 0..255.
unsigned char colour_to_byte(float x);

void fill_canvas();
// Reads the window's colour buffer into the canvas.
void snapshot_canvas();
// Call between begin_overlay and end_overlay.
void draw_canvas();

// Writes the canvas to imageFileName in the current directory. The file is
// written to a temporary file beside it and renamed over the old one only when
// every write succeeded; on failure the old file is left as it was and one line
// naming the file and the reason goes to standard error. Returns success.
bool save_canvas();

#endif
