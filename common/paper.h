// Paper sizes and the page a square picture is printed on.
//
// A paper is a name of the table (A4, A3, A2, A1, A0, letter; any case) or
// "WxHmm", W and H in millimetres (decimals allowed, each 10 to
// maxPaperMm), portrait as given; --landscape swaps its sides. The page is
// the paper at a resolution in dots per inch: each side the whole number of
// pixels nearest to its length, and the picture the largest square whose
// side in pixels fits inside the margins (margin millimetres on every
// side), centred on the page (the odd pixel of a centring goes right and
// down). A page has at most maxPagePixels pixels a side.
//
// Messages are one line naming the option, without the program's name,
// the user's text with its control characters escaped.
#ifndef COMMON_PAPER_H
#define COMMON_PAPER_H

#include <cstddef>

const double mmPerInch = 25.4;
const double pointsPerInch = 72.0;
const double defaultDpi = 300.0;
const double defaultMarginMm = 10.0;
const double minDpi = 10.0;
const double maxDpi = 4800.0;
const double minPaperMm = 10.0;
const double maxPaperMm = 5000.0;    // a little under PDF's 200 inches
const int maxPagePixels = 65536;     // a side of a page or a picture

struct Paper {
    double widthMm;
    double heightMm;
};

struct PageLayout {
    Paper paper;       // as printed: landscape already applied
    double dpi;
    int pageWidth;     // pixels
    int pageHeight;
    int pictureWidth;  // pixels: a square on paper, the whole page for a picture's own page
    int pictureHeight;
    int pictureX;      // its left column and top row on the page
    int pictureY;
};

// Reads --paper's text into paper; false with the message
// ("--paper: unknown paper "B5" (A4, A3, A2, A1, A0, letter or WxHmm)").
bool parse_paper(const char* text, Paper* paper, char* message, size_t messageSize);

// Reads a positive decimal in min .. max (--dpi, --margin); false when the
// text is not one.
bool parse_decimal(const char* text, double min, double max, double* value);

// The page of paper at dpi with margin: false with the message when the
// margins leave no room ("--margin: 120 mm on each side leaves no room on
// 210 x 297 mm") or the page has more pixels than maxPagePixels a side
// ("--dpi: 210 x 297 mm at 9000 dpi is 74409 x 105236 pixels, beyond
// 65536 a side").
bool lay_out_page(const Paper& paper, bool landscape, double dpi, double marginMm,
                  PageLayout* layout, char* message, size_t messageSize);

// The page of a picture of width x height pixels at dpi, with no margin:
// the picture is the page, its paper the picture's size at dpi.
PageLayout picture_page(int width, int height, double dpi);

#endif
