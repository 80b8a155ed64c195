// The canvas: the session's own RGB copy of the drawable, and its export.
//
// Three bytes per pixel (red, green, blue), rows of canvasWidth pixels back
// to back, in the order the drawable reads them: row 0 is a window's bottom
// row (canvasRowOrder bottomRowFirst); a drawable painted with its origin
// flipped reads its top row first. Allocated once by init_canvas at the
// view's canvas size, filled with the background at start-up and by "Clean",
// overwritten by the drawable's pixels on pause, drawn back while paused and
// on resume.
//
// The file "normalized.ppm" is binary PPM: the header "P6 %d %d\n255\n", then
// the rows top row first (canvas row canvasHeight - 1) down to canvas row 0,
// nothing after. The default file is 1,920,015 bytes.
#ifndef PAINTER_SESSION_CANVAS_H
#define PAINTER_SESSION_CANVAS_H

#include "common/image_file.h"

extern unsigned char* canvas;
extern RowOrder canvasRowOrder;

// Allocates the canvas for viewParams.canvasWidth x canvasHeight; later
// calls allocate again only for a larger view. False when the memory cannot
// be had (the canvas is then null).
bool init_canvas();
// The canvas as an image for the picture writers.
RgbImage canvas_image();

extern const char imageFileName[];   // "normalized.ppm", in the current directory
extern const char recipeFileName[];  // "normalized.recipe", beside it

// x * 255 truncated toward zero, then clamped to 0..255.
unsigned char colour_to_byte(float x);

void fill_canvas();
// Reads the window's colour buffer into the canvas.
void snapshot_canvas();
// Call between begin_overlay and end_overlay.
void draw_canvas();

// Writes the canvas to imageFileName in the current directory through the
// atomic writer (common/image_file.h): on failure the old file is left as it
// was and one line naming the file and the reason goes to standard error.
// Returns success.
bool save_canvas();

#endif
