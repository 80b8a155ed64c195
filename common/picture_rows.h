// Pictures written a row at a time, top row first, so that a picture far
// larger than memory (a mural made in tiles) is never held whole: PNG
// through libspng's progressive encoder, or binary PPM.
//
// begin_picture_rows opens the destination: a path, written atomically
// through the one atomic writer (common/atomic_file.h: a temporary file
// beside it, renamed over it by finish_picture_rows, removed by
// abandon_picture_rows or on SIGTERM, SIGINT and SIGHUP; a device or a
// FIFO written in place), or an open stream (standard output), which stays
// open and is the caller's to flush and close. Then add_picture_row takes
// every row in turn, width * channels bytes each, and finish_picture_rows
// ends the file once all height rows are in. Any failure abandons the
// file at once and says why in FileError, as the picture writers do; a
// PictureRows that failed or finished takes no more rows.
//
// The bytes are those of save_png (the same chunks, the same compression)
// or save_ppm for the same picture, with two additions a PNG may carry: a
// text chunk (textKey and text, as save_png writes it) and its resolution
// (pHYs, dotsPerInch converted to whole pixels per metre). channels is 3
// (RGB) or 4 (RGBA, PNG only).
#ifndef COMMON_PICTURE_ROWS_H
#define COMMON_PICTURE_ROWS_H

#include <cstdio>

#include "common/atomic_file.h"

enum RowFormat {
    pngRows,
    ppmRows
};

// What a PNG carries besides its pixels; every member may be empty (null,
// 0).
struct PictureNotes {
    const char* textKey;  // a tEXt chunk's keyword, or null for none
    const char* text;     // its text, not empty
    double dotsPerInch;   // the resolution stored in pHYs, or 0 for none
};

struct PictureRows {
    RowFormat format;
    int width;
    int height;
    int channels;
    int rowsWritten;
    bool open;          // taking rows
    bool toStream;      // written to a stream the caller owns
    FILE* stream;       // where the bytes go: the atomic file's or the caller's
    AtomicFile file;    // the destination when written to a path
    void* encoder;      // libspng's context, for PNG
};

// Pixels per metre of a resolution in dots per inch, rounded: 11811 for 300.
unsigned int pixels_per_metre(double dotsPerInch);

// stream null: written to path; else to stream, and path only names it.
bool begin_picture_rows(PictureRows* rows, RowFormat format, const char* path, FILE* stream,
                        int width, int height, int channels, const PictureNotes& notes,
                        FileError* error);
bool add_picture_row(PictureRows* rows, const unsigned char* row, FileError* error);
// Fails, and abandons the file, when fewer than height rows were added.
bool finish_picture_rows(PictureRows* rows, FileError* error);
// Removes the temporary file (a stream is left as it is); safe to call on
// rows that failed, finished or never began.
void abandon_picture_rows(PictureRows* rows);

#endif
