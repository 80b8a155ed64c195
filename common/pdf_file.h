// One-page PDF files through cairo: the only module that sees cairo.
//
// A page of the paper's size (in PDF points, 72 an inch) filled with the
// background colour, or left empty for a transparent picture, and on it
// the picture, placed by its top-left corner and size in millimetres and
// embedded losslessly (Flate, no resampling: one image of the picture's
// own pixels, drawn unsmoothed), RGB or RGBA (its alpha kept as the
// image's soft mask).
//
// The picture comes a row at a time, top row first, as
// common/picture_rows.h takes them, into an image held in memory (4 bytes
// a pixel, cairo's own layout) until finish_pdf writes the file: a picture
// has at most maxPdfSide pixels a side. The file is written atomically
// through the one atomic writer (common/atomic_file.h) to a regular file
// (a device or a FIFO is refused: "a PDF is written only to a file");
// abandon_pdf, or any failure, removes the temporary file and keeps what
// was at the path. A PdfFile that failed or finished takes no more rows.
#ifndef COMMON_PDF_FILE_H
#define COMMON_PDF_FILE_H

#include "common/atomic_file.h"

const int maxPdfSide = 16384;  // pixels a side of a PDF's picture, held in memory while written

struct PdfPage {
    double widthMm;
    double heightMm;
    unsigned char background[3];
    bool transparent;     // no background: the page shows through where alpha is below 255
    double pictureXMm;    // the picture's top-left corner from the page's
    double pictureYMm;
    double pictureWidthMm;
    double pictureHeightMm;
    const char* creator;  // the program, in the document's information
};

struct PdfFile {
    PdfPage page;
    int width;
    int height;
    int channels;
    int rowsWritten;
    bool open;
    void* image;          // cairo's image surface
    char path[4096];
};

bool begin_pdf(PdfFile* pdf, const char* path, const PdfPage& page, int width, int height,
               int channels, FileError* error);
bool add_pdf_row(PdfFile* pdf, const unsigned char* row, FileError* error);
bool finish_pdf(PdfFile* pdf, FileError* error);
void abandon_pdf(PdfFile* pdf);

#endif
