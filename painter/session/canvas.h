// The canvas: a session's own RGB copy of the drawable.
//
// Three bytes per pixel (red, green, blue), rows of width pixels back to
// back, in the order the drawable reads them: row 0 is a window's bottom row
// (rowOrder bottomRowFirst); a drawable painted with its origin flipped reads
// its top row first. Allocated by init_canvas at the view's canvas size,
// filled with the background at start-up and by "Clean", overwritten by the
// drawable's pixels on pause, drawn back while paused and on resume.
#ifndef PAINTER_SESSION_CANVAS_H
#define PAINTER_SESSION_CANVAS_H

#include "common/image_file.h"

struct Canvas {
    unsigned char* pixels;  // width * height * 3 bytes, from malloc
    size_t capacity;        // bytes allocated
    int width;
    int height;
    RowOrder rowOrder;      // which drawable row memory row 0 holds
};

// Sizes the canvas for width x height pixels; it is allocated again only
// for a larger size. False when the memory cannot be had (pixels is then
// null).
bool init_canvas(Canvas& canvas, int width, int height);
void free_canvas(Canvas& canvas);
// The canvas as an image for the picture writers.
RgbImage canvas_image(const Canvas& canvas);

// x * 255 truncated toward zero, then clamped to 0..255.
unsigned char colour_to_byte(float x);

// The background colour of a recipe's bytes: each channel (byte + 0.25) /
// 255, which the canvas's truncation (colour_to_byte) and OpenGL's
// rounding both turn back into the byte.
void background_colour(const unsigned char bytes[3], float colour[3]);

// Every pixel the background's bytes (colour_to_byte of each channel).
void fill_canvas(Canvas& canvas, const float background[3]);
// Reads the drawable's colour buffer into the canvas.
void snapshot_canvas(Canvas& canvas);
// Call between begin_overlay and end_overlay.
void draw_canvas(const Canvas& canvas);

#endif
