// The canvas: a session's own RGB copy of the drawable, and its export.
//
// Three bytes per pixel (red, green, blue), rows of width pixels back to
// back, in the order the drawable reads them: row 0 is a window's bottom row
// (rowOrder bottomRowFirst); a drawable painted with its origin flipped reads
// its top row first. Allocated by init_canvas at the view's canvas size,
// filled with the background at start-up and by "Clean", overwritten by the
// drawable's pixels on pause, drawn back while paused and on resume.
//
// The file "normalized.ppm" is binary PPM: the header "P6 %d %d\n255\n", then
// the rows top row first (canvas row canvasHeight - 1) down to canvas row 0,
// nothing after. The default file is 1,920,015 bytes.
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

extern const char imageFileName[];   // "normalized.ppm", in the current directory
extern const char recipeFileName[];  // "normalized.recipe", beside it

// x * 255 truncated toward zero, then clamped to 0..255.
unsigned char colour_to_byte(float x);

// Every pixel the background's bytes (colour_to_byte of each channel).
void fill_canvas(Canvas& canvas, const float background[3]);
// Reads the drawable's colour buffer into the canvas.
void snapshot_canvas(Canvas& canvas);
// Call between begin_overlay and end_overlay.
void draw_canvas(const Canvas& canvas);

// Writes the canvas to imageFileName in the current directory through the
// atomic writer (common/image_file.h): on failure the old file is left as it
// was and one line naming the file and the reason goes to standard error.
// Returns success.
bool save_canvas(const Canvas& canvas);

struct Recipe;

// Save Image: the canvas to imageFileName and, when recipe is not null,
// the recipe to recipeFileName beside it, as a pair: both are written in
// full before either replaces its file (commit_atomic_files, which names
// its one exception), so on a failure neither file changes, and one line
// naming the file that failed and the reason goes to standard error.
// Returns success.
bool save_canvas_and_recipe(const Canvas& canvas, const Recipe* recipe);

#endif
