// Whole or in tiles; see tile_plan.h.
#include "painter/renderer/tile_plan.h"

#include <cstdio>

// The largest power of two at most n (1 for n below 2).
static int power_of_two_below(int n)
{
    int p = 1;
    while (p * 2 <= n) {
        p *= 2;
    }
    return p;
}

// Supersampling of factor n (a power of two): as square as it goes, the
// wider side across.
static void super_blocks(int n, int* x, int* y)
{
    *x = 1;
    *y = 1;
    // Doubling x on a tie keeps the wider side across: for 8 the blocks go 2 x 1, 2 x 2, 4 x 2.
    while (*x * *y < n) {
        if (*x <= *y) {
            *x *= 2;
        } else {
            *y *= 2;
        }
    }
}

static int smaller(long a, long b)
{
    return static_cast<int>(a < b ? a : b);
}

static int tiles_over(int length, int tile)
{
    // Rounds up: 1000 over 400 is 1399 / 400 = 3 tiles.
    return (length + tile - 1) / tile;
}

bool plan_tiles(int width, int height, int samples, int tile, int driverLimit, int mostSamples,
                TilePlan* plan, char* message, size_t messageSize)
{
    // Filled locally, so that *plan stays untouched when the tile is refused.
    TilePlan p;
    p.width = width;
    p.height = height;
    p.samples = samples;
    // samples must be a power of two for the division below to leave no remainder: 16 asked of a
    // driver with 4 gives multisamples 4 and a factor of 4, so 2 x 2 blocks.
    p.multisamples = power_of_two_below(samples < mostSamples ? samples : mostSamples);
    super_blocks(samples / p.multisamples, &p.superX, &p.superY);
    p.renderWidth = width * p.superX;
    p.renderHeight = height * p.superY;
    // Whole blocks only: with superX 4 a driver limit of 1023 becomes 1020.
    const long limitX = driverLimit / p.superX * p.superX;
    const long limitY = driverLimit / p.superY * p.superY;
    if (tile > 0) {
        // Widened to long because the product of two ints could overflow.
        if (static_cast<long>(tile) * p.superX > driverLimit || static_cast<long>(tile) * p.superY > driverLimit) {
            snprintf(message, messageSize, "--tile: %d is beyond this driver's largest tile, %d", tile,
                     smaller(limitX / p.superX, limitY / p.superY));
            return false;
        }
        p.tileWidth = smaller(p.renderWidth, static_cast<long>(tile) * p.superX);
        p.tileHeight = smaller(p.renderHeight, static_cast<long>(tile) * p.superY);
    } else if (p.renderWidth <= driverLimit && p.renderHeight <= driverLimit &&
               static_cast<long>(p.renderWidth) * p.renderHeight * p.multisamples <= maxWholeSamples) {
        p.tileWidth = p.renderWidth;
        p.tileHeight = p.renderHeight;
    } else {
        p.tileWidth = smaller(p.renderWidth, limitX);
        // The rows that keep a tile within maxWholeSamples: 16384 wide at 4 samples gives 67108864
        // / 65536 = 1024.
        const long rows = maxWholeSamples / (static_cast<long>(p.tileWidth) * p.multisamples);
        p.tileHeight = smaller(p.renderHeight, smaller(rows / p.superY * p.superY, limitY));
        // Rounding down to blocks can reach 0; one block is the least, which also keeps tiles_over
        // from dividing by zero.
        if (p.tileHeight < p.superY) {
            p.tileHeight = p.superY;
        }
    }
    p.columns = tiles_over(p.renderWidth, p.tileWidth);
    p.rows = tiles_over(p.renderHeight, p.tileHeight);
    *plan = p;
    return true;
}

bool plan_is_tiled(const TilePlan& plan)
{
    return plan.columns * plan.rows > 1 || plan.superX * plan.superY > 1;
}

TileRect tile_rect(const TilePlan& plan, int column, int row)
{
    TileRect rect;
    rect.x = column * plan.tileWidth;
    rect.y = row * plan.tileHeight;
    // The last column takes what remains: 1000 wide in tiles of 400 leaves 200.
    rect.width = smaller(plan.tileWidth, plan.renderWidth - rect.x);
    rect.height = smaller(plan.tileHeight, plan.renderHeight - rect.y);
    return rect;
}
