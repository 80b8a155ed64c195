// Pictures for print: in tiles, supersampled, on a page, as PNG, PPM or
// PDF, never held whole in memory (but for a PDF's picture).
//
// print_picture paints the tile plan (tile_plan.h) tile by tile, each tile
// a whole run of the painting drawn through its part of the view (the
// caller's PaintTile), once for an opaque picture and twice, on black and
// on white, for a transparent one (compose.h). A tile's canvas is reduced
// into the picture's rows (each pixel the mean of its supersampling
// block, rounded to nearest); when a row of tiles is done its rows are
// written, top row first, so memory holds one tile and one row of tiles of
// the picture, never the whole. The file is begun once the first row of
// tiles is painted, so that the painting may say what its PNG carries.
//
// The rows go to a PNG or PPM of the page, picture_rows.h (the page's
// background around the picture, alpha 0 there for a transparent one, and
// the page's resolution in pHYs), or to a one-page PDF, pdf_file.h (the
// picture placed on the paper in millimetres). A failed write leaves what
// was at the path as it was; a failed paint (the caller has said why)
// leaves it too.
#ifndef PAINTER_RENDERER_PRINT_RENDER_H
#define PAINTER_RENDERER_PRINT_RENDER_H

#include <cstdio>

#include "common/image_file.h"
#include "common/paper.h"
#include "common/picture_output.h"
#include "common/picture_rows.h"
#include "painter/renderer/tile_plan.h"

// What a tile is painted on.
enum TileGround {
    paintingGround,  // the painting's own background
    blackGround,
    whiteGround
};

struct TileRun {
    int index;         // 0 .. runs - 1, in the order they are painted
    int runs;          // tiles times the paintings a tile takes
    TileRect rect;     // render pixels
    int renderWidth;   // the whole render
    int renderHeight;
    int multisamples;  // of the framebuffer, 1 for none
    TileGround ground;
};

// Paints one run and gives its canvas, rect.width x rect.height RGB pixels
// top row first, which stays valid until the next call; null after saying
// why on standard error.
typedef const unsigned char* (*PaintTile)(const TileRun& run, void* context);

struct PrintJob {
    TilePlan plan;
    bool transparent;
    PictureFormat format;          // pngPicture, ppmPicture or pdfPicture
    const char* path;              // the file, or the name standard output goes by
    FILE* stream;                  // null, or standard output for PNG and PPM
    PageLayout page;               // the page, and the picture on it
    unsigned char background[3];   // the page's around the picture
    const PictureNotes* notes;     // a PNG's text chunk and resolution, read once the
                                   // first row of tiles is painted
    const char* creator;           // a PDF's
};

enum PrintOutcome {
    printed,
    paintFailed,  // the painter said why
    writeFailed   // error says why
};

PrintOutcome print_picture(const PrintJob& job, PaintTile paint, void* context, FileError* error);

#endif
