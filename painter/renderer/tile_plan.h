// How a picture is painted: whole, or in tiles, with how many samples a
// pixel. Plain arithmetic: the driver's limits come in as numbers.
//
// --samples N asks for N samples a pixel (1, 2, 4, 8 or 16). The
// multisampled framebuffer gives up to the driver's most (llvmpipe: 4);
// the rest is supersampling: the picture painted at superX x superY times
// its size (2 x 1 for a factor 2, 2 x 2 for 4, 4 x 2 for 8, 4 x 4 for 16)
// and each pixel the mean of its block. The render is then that larger
// picture.
//
// A render no wider and no taller than the driver's largest framebuffer,
// of at most maxWholeSamples samples, is painted whole; a larger one in
// tiles: tiles as wide as the driver allows (the whole render's width when
// it fits), as tall as keeps a tile within maxWholeSamples, the last column
// and row what is left. --tile N forces tiles of N x N pixels of the
// picture. Tile sides are whole multiples of the supersampling blocks, so
// each tile makes whole pixels of the picture. Tiles are numbered row by
// row from the top left.
#ifndef PAINTER_RENDERER_TILE_PLAN_H
#define PAINTER_RENDERER_TILE_PLAN_H

#include <cstddef>

const long maxWholeSamples = 8192L * 8192L;  // samples of a tile, at most: about 0.5 GB of framebuffer
const int maxPictureSide = 65536;             // a picture's side, tiled or not
const int sampleCounts[] = {1, 2, 4, 8, 16};  // what --samples takes

struct TilePlan {
    int width;          // the picture's pixels
    int height;
    int samples;        // asked for
    int multisamples;   // of the framebuffer: 1 for none
    int superX;         // supersampling blocks
    int superY;
    int renderWidth;    // the picture painted: width * superX
    int renderHeight;
    int tileWidth;      // render pixels; the render's own size when whole
    int tileHeight;
    int columns;
    int rows;
};

struct TileRect {
    int x;  // render pixels from the left and the top
    int y;
    int width;
    int height;
};

// The plan for a width x height picture with samples a pixel, a driver of
// framebuffers up to driverLimit pixels a side and mostSamples samples, and
// tile (0, or --tile's side). False with a one-line message naming the
// option when it cannot be made: "--tile: 20000 is beyond this driver's
// largest tile, 16384" (after supersampling).
bool plan_tiles(int width, int height, int samples, int tile, int driverLimit, int mostSamples,
                TilePlan* plan, char* message, size_t messageSize);

// More than one tile, or a supersampled render: the picture is not the
// framebuffer's.
bool plan_is_tiled(const TilePlan& plan);

TileRect tile_rect(const TilePlan& plan, int column, int row);

#endif
