// Pictures for print, in tiles; see print_render.h.
#include "painter/renderer/print_render.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/pdf_file.h"
#include "painter/renderer/compose.h"

// Paints a picture tile by tile through the caller's callback and streams it out in rows.
// print_picture runs the loop: reduce_tile averages each canvas into a strip holding one row of
// tiles, a transparent picture's two strips are merged into RGBA, and the strip's rows go to the
// Sink. The Sink hides whether they end in a PDF, which takes the picture alone, or in a PNG or
// PPM, which takes whole page rows. It must be open before it gets a row, and its count of rows
// written carries the place on the page from one call to the next.
static const int rgbBytes = 3;
static const int rgbaBytes = 4;

// Where the picture's rows go, and the page around them.
struct Sink {
    const PrintJob* job;
    int channels;
    PictureRows rows;
    PdfFile pdf;
    unsigned char* pageRow;  // a row of the page: background, then the picture's row in place
    // Counts margin rows as well as picture rows, so it is the index of the next page row; it
    // stays 0 for a PDF.
    int pageRowsWritten;
};

static bool to_pdf(const Sink& sink)
{
    return sink.job->format == pdfPicture;
}

// The page's background over a whole row (alpha 0 when transparent).
static void fill_background(const Sink& sink, unsigned char* row, int pixels)
{
    for (int x = 0; x < pixels; x++) {
        unsigned char* p = row + static_cast<size_t>(x) * sink.channels;
        memcpy(p, sink.job->background, rgbBytes);
        if (sink.channels == rgbaBytes) {
            // Clears the colour just copied too, so a transparent margin is 0, 0, 0, 0 whatever
            // the background is.
            memset(p, 0, rgbaBytes);
        }
    }
}

// Page rows of background only, up to row end of the page.
static bool write_background_rows(Sink& sink, int end, FileError* error)
{
    // One fill serves all the rows below, since each is the same. With 118 rows above a picture of
    // 3272 on a page of 3508, open_sink writes rows 0 to 117, and close_sink goes on from 3390 to
    // 3507.
    fill_background(sink, sink.pageRow, sink.job->page.pageWidth);
    for (; sink.pageRowsWritten < end; sink.pageRowsWritten++) {
        if (!add_picture_row(&sink.rows, sink.pageRow, error)) {
            return false;
        }
    }
    return true;
}

static bool open_sink(Sink& sink, FileError* error)
{
    const PrintJob& job = *sink.job;
    const PageLayout& page = job.page;
    if (to_pdf(sink)) {
        // The layout is in pixels and the PDF page in millimetres: 118 pixels at 300 dpi are 118 /
        // 300 * 25.4, about 9.99 mm.
        const PdfPage pdfPage = {page.paper.widthMm,
                                 page.paper.heightMm,
                                 {job.background[0], job.background[1], job.background[2]},
                                 job.transparent,
                                 page.pictureX / page.dpi * mmPerInch,
                                 page.pictureY / page.dpi * mmPerInch,
                                 page.pictureWidth / page.dpi * mmPerInch,
                                 page.pictureHeight / page.dpi * mmPerInch,
                                 job.creator};
        return begin_pdf(&sink.pdf, job.path, pdfPage, page.pictureWidth, page.pictureHeight,
                         sink.channels, error);
    }
    // Only a PNG or PPM gets this far, so pageRow stays null for a PDF. print_picture frees it on
    // success and failure alike.
    sink.pageRow = static_cast<unsigned char*>(malloc(static_cast<size_t>(page.pageWidth) * sink.channels));
    if (sink.pageRow == nullptr) {
        return errno_error(error, ENOMEM);
    }
    const RowFormat format = job.format == ppmPicture ? ppmRows : pngRows;
    // The top margin can be written only once the file is begun, hence the order of the two calls.
    return begin_picture_rows(&sink.rows, format, job.path, job.stream, page.pageWidth, page.pageHeight,
                              sink.channels, *job.notes, error) &&
           write_background_rows(sink, page.pictureY, error);
}

static bool sink_row(Sink& sink, const unsigned char* row, FileError* error)
{
    if (to_pdf(sink)) {
        return add_pdf_row(&sink.pdf, row, error);
    }
    const PageLayout& page = sink.job->page;
    fill_background(sink, sink.pageRow, page.pageWidth);
    // The row given has the picture's width, so it is shifted right by the left margin and the
    // background stays visible on both sides.
    memcpy(sink.pageRow + static_cast<size_t>(page.pictureX) * sink.channels, row,
           static_cast<size_t>(page.pictureWidth) * sink.channels);
    sink.pageRowsWritten++;
    return add_picture_row(&sink.rows, sink.pageRow, error);
}

static bool close_sink(Sink& sink, FileError* error)
{
    if (to_pdf(sink)) {
        return finish_pdf(&sink.pdf, error);
    }
    // The bottom margin has to come before the finish, as the file was begun with the full page
    // height.
    return write_background_rows(sink, sink.job->page.pageHeight, error) &&
           finish_picture_rows(&sink.rows, error);
}

static void abandon_sink(Sink& sink)
{
    if (to_pdf(sink)) {
        abandon_pdf(&sink.pdf);
    } else {
        abandon_picture_rows(&sink.rows);
    }
}

// The tile's canvas into the strip (a row of tiles of the picture, width
// pixels a row), each pixel the rounded mean of its block.
static void reduce_tile(const TilePlan& plan, const TileRect& rect, const unsigned char* canvas,
                        unsigned char* strip)
{
    // rect is in render pixels and the strip in picture pixels, so sizes and offsets are divided
    // by the block's sides. This needs tiles that start and end on block boundaries, or pixels
    // would be lost to the integer division.
    const int blockPixels = plan.superX * plan.superY;
    const int columns = rect.width / plan.superX;
    const int rows = rect.height / plan.superY;
    const int left = rect.x / plan.superX;
    // Without supersampling a block is one pixel, and whole rows can be copied. The strides
    // differ: the strip's is the picture's width, the canvas's the tile's.
    if (blockPixels == 1) {
        for (int y = 0; y < rows; y++) {
            memcpy(strip + (static_cast<size_t>(y) * plan.width + left) * rgbBytes,
                   canvas + static_cast<size_t>(y) * rect.width * rgbBytes,
                   static_cast<size_t>(columns) * rgbBytes);
        }
        return;
    }
    for (int y = 0; y < rows; y++) {
        unsigned char* out = strip + (static_cast<size_t>(y) * plan.width + left) * rgbBytes;
        for (int x = 0; x < columns; x++) {
            for (int c = 0; c < rgbBytes; c++) {
                int sum = 0;
                for (int by = 0; by < plan.superY; by++) {
                    const unsigned char* in =
                        canvas + (static_cast<size_t>(y * plan.superY + by) * rect.width + x * plan.superX) * rgbBytes;
                    for (int bx = 0; bx < plan.superX; bx++) {
                        sum += in[bx * rgbBytes + c];
                    }
                }
                // Adding half the block before dividing rounds to nearest, halves upward: a 2x2
                // block of 10, 10, 11 and 11 sums to 42, and (42 + 2) / 4 gives 11.
                out[x * rgbBytes + c] = static_cast<unsigned char>((sum + blockPixels / 2) / blockPixels);
            }
        }
    }
}

struct Strips {
    unsigned char* painted[2];  // one row of tiles of the picture, on each ground
    unsigned char* composed;    // RGBA of the two, for a transparent picture
};

static void free_strips(Strips& strips)
{
    free(strips.painted[0]);
    free(strips.painted[1]);
    free(strips.composed);
}

static bool allocate_strips(const PrintJob& job, int grounds, Strips& strips)
{
    // Sized for a full tile's height; a shorter last row of tiles uses only the start of the
    // strip.
    const size_t pixels = static_cast<size_t>(job.plan.width) * (job.plan.tileHeight / job.plan.superY);
    // Nulls first, so that free_strips can be called after a failure part of the way through.
    strips = Strips{{nullptr, nullptr}, nullptr};
    bool ok = true;
    for (int g = 0; g < grounds; g++) {
        strips.painted[g] = static_cast<unsigned char*>(malloc(pixels * rgbBytes));
        ok = ok && strips.painted[g] != nullptr;
    }
    if (job.transparent) {
        strips.composed = static_cast<unsigned char*>(malloc(pixels * rgbaBytes));
        ok = ok && strips.composed != nullptr;
    }
    return ok;
}

PrintOutcome print_picture(const PrintJob& job, PaintTile paint, void* context, FileError* error)
{
    const TilePlan& plan = job.plan;
    const int grounds = job.transparent ? 2 : 1;
    // Indexed by grounds - 1, then by the run: an opaque picture has the one painting, a
    // transparent one black, then white, the order compose_transparent is given the strips in.
    const TileGround groundOf[2][2] = {{paintingGround, paintingGround}, {blackGround, whiteGround}};
    Strips strips;
    Sink sink = {&job, job.transparent ? rgbaBytes : rgbBytes, PictureRows(), PdfFile(), nullptr, 0};
    if (!allocate_strips(job, grounds, strips)) {
        free_strips(strips);
        errno_error(error, ENOMEM);
        return writeFailed;
    }
    PrintOutcome outcome = printed;
    bool open = false;
    const int runs = plan.columns * plan.rows * grounds;
    for (int row = 0; outcome == printed && row < plan.rows; row++) {
        for (int column = 0; outcome == printed && column < plan.columns; column++) {
            const TileRect rect = tile_rect(plan, column, row);
            for (int g = 0; outcome == printed && g < grounds; g++) {
                // With 3 columns, 2 rows and 2 grounds, the white run of column 2 in row 1 has
                // index (1 * 3 + 2) * 2 + 1 = 11, the last of 12.
                const TileRun run = {(row * plan.columns + column) * grounds + g, runs, rect,
                                     plan.renderWidth, plan.renderHeight, plan.multisamples,
                                     groundOf[grounds - 1][g]};
                const unsigned char* canvas = paint(run, context);
                if (canvas == nullptr) {
                    outcome = paintFailed;
                } else {
                    // Reduced at once, because the next call to paint may overwrite the canvas.
                    reduce_tile(plan, rect, canvas, strips.painted[g]);
                }
            }
        }
        const TileRect first = tile_rect(plan, 0, row);
        // The first tile's height stands for its whole row of tiles, so the last row writes only
        // the rows it has.
        const int rows = first.height / plan.superY;
        if (outcome == printed && job.transparent) {
            compose_transparent(strips.painted[0], strips.painted[1], strips.composed,
                                static_cast<size_t>(plan.width) * rows);
        }
        if (outcome == printed && !open) {
            open = open_sink(sink, error);
            outcome = open ? printed : writeFailed;
        }
        const unsigned char* strip = job.transparent ? strips.composed : strips.painted[0];
        const size_t rowBytes = static_cast<size_t>(plan.width) * sink.channels;
        for (int y = 0; outcome == printed && y < rows; y++) {
            if (!sink_row(sink, strip + y * rowBytes, error)) {
                outcome = writeFailed;
            }
        }
    }
    if (outcome == printed && !close_sink(sink, error)) {
        outcome = writeFailed;
    }
    // When the first row of tiles fails there is no open sink, and so nothing to abandon.
    if (outcome == paintFailed && open) {
        abandon_sink(sink);
    }
    free(sink.pageRow);
    free_strips(strips);
    return outcome;
}
