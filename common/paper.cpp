// Paper sizes and page layout; see paper.h.
#include "common/paper.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/text_escape.h"

// The papers by name, portrait, in millimetres.
struct NamedPaper {
    const char* name;
    Paper size;
};

static const NamedPaper papers[] = {
    {"A4", {210.0, 297.0}},
    {"A3", {297.0, 420.0}},
    {"A2", {420.0, 594.0}},
    {"A1", {594.0, 841.0}},
    {"A0", {841.0, 1189.0}},
    {"letter", {215.9, 279.4}},
};

// The list a refusal shows. It is a separate text from the table above, so a paper added to papers
// must be added here by hand.
static const char paperList[] = "A4, A3, A2, A1, A0, letter or WxHmm";
// Bounds the text parse_decimal takes and also sizes parse_custom's two buffers, so that a side
// accepted by its length fits with its terminator.
static const int maxDecimalText = 24;  // characters of a number, beyond which it is refused

// Stores into value only on success; after false the caller's number is unchanged. min and max
// themselves are accepted.
bool parse_decimal(const char* text, double min, double max, double* value)
{
    const size_t length = strlen(text);
    if (length == 0 || length > maxDecimalText) {
        return false;
    }
    // Checked before strtod, which would by itself also take leading spaces, a sign, an exponent,
    // hexadecimal, "inf" and "nan".
    for (size_t i = 0; i < length; i++) {
        if (!isdigit(static_cast<unsigned char>(text[i])) && text[i] != '.') {
            return false;
        }
    }
    char* end = nullptr;
    const double number = strtod(text, &end);
    // strtod must have used the whole text: "1.2.3" stops at the second dot, and "." converts
    // nothing, so both are refused.
    if (end != text + length || !(number >= min && number <= max)) {
        return false;
    }
    *value = number;
    return true;
}

// "WxHmm": both sides in range.
static bool parse_custom(const char* text, Paper* paper)
{
    const size_t length = strlen(text);
    const char* x = strpbrk(text, "xX");
    // The length is tested first, since text + length - 2 would point before the start of a
    // one-character text.
    if (length < 3 || x == nullptr || strcasecmp(text + length - 2, "mm") != 0) {
        return false;
    }
    char width[maxDecimalText + 1];
    char height[maxDecimalText + 1];
    const size_t widthLength = static_cast<size_t>(x - text);
    // What remains after the width, the x and "mm": for "210x297mm" that is 9 - 2 - 3 - 1 = 3. For
    // "xmm" both lengths are 0, and parse_decimal refuses the empty sides.
    const size_t heightLength = length - 2 - widthLength - 1;
    if (x > text + length - 2 || widthLength > maxDecimalText || heightLength > maxDecimalText) {
        return false;
    }
    memcpy(width, text, widthLength);
    width[widthLength] = '\0';
    memcpy(height, x + 1, heightLength);
    height[heightLength] = '\0';
    // A second x falls into the height and is refused there as not a digit. The width is stored
    // before the height is read, so after false paper may already hold a new width.
    return parse_decimal(width, minPaperMm, maxPaperMm, &paper->widthMm) &&
           parse_decimal(height, minPaperMm, maxPaperMm, &paper->heightMm);
}

bool parse_paper(const char* text, Paper* paper, char* message, size_t messageSize)
{
    // Names are tried before the custom form, and the stored sizes are not put through the
    // minPaperMm to maxPaperMm check.
    for (const NamedPaper& named : papers) {
        if (strcasecmp(text, named.name) == 0) {
            *paper = named.size;
            return true;
        }
    }
    if (parse_custom(text, paper)) {
        return true;
    }
    snprintf(message, messageSize, "--paper: unknown paper \"%s\" (%s, sides %g to %g mm)",
             escaped(text).c_str(), paperList, minPaperMm, maxPaperMm);
    return false;
}

// Pixels of a length at dpi: the nearest whole number.
static long pixels_of(double mm, double dpi)
{
    return std::lround(mm / mmPerInch * dpi);
}

bool lay_out_page(const Paper& paper, bool landscape, double dpi, double marginMm,
                  PageLayout* layout, char* message, size_t messageSize)
{
    Paper page = paper;
    if (landscape) {
        page = Paper{paper.heightMm, paper.widthMm};
    }
    // A4 at 300 dpi: 210 / 25.4 * 300 = 2480.3 gives 2480, and 297 gives 3507.9, so 3508.
    const long width = pixels_of(page.widthMm, dpi);
    const long height = pixels_of(page.heightMm, dpi);
    // Compared while still long, before the casts to int below.
    if (width > maxPagePixels || height > maxPagePixels) {
        snprintf(message, messageSize,
                 "--dpi: %g x %g mm at %g dpi is %ld x %ld pixels, beyond %d a side", page.widthMm,
                 page.heightMm, dpi, width, height, maxPagePixels);
        return false;
    }
    const double shorter = page.widthMm < page.heightMm ? page.widthMm : page.heightMm;
    // Rounded down, so the square never takes more than the margins leave: A4 with 10 mm at 300
    // dpi has 190 mm, 2244.09 pixels, so 2244. Margins wider than half the shorter side make this
    // negative, which the next test catches.
    const long side = static_cast<long>(std::floor((shorter - 2.0 * marginMm) / mmPerInch * dpi));
    if (side < 1) {
        snprintf(message, messageSize, "--margin: %g mm on each side leaves no room on %g x %g mm",
                 marginMm, page.widthMm, page.heightMm);
        return false;
    }
    layout->paper = page;
    layout->dpi = dpi;
    layout->pageWidth = static_cast<int>(width);
    layout->pageHeight = static_cast<int>(height);
    layout->pictureWidth = static_cast<int>(side);
    layout->pictureHeight = static_cast<int>(side);
    // For that A4 page (2480 - 2244) / 2 = 118 columns and (3508 - 2244) / 2 = 632 rows. The
    // differences can't be negative when the margin is not, because side is rounded down and the
    // page to nearest.
    layout->pictureX = static_cast<int>((width - side) / 2);
    layout->pictureY = static_cast<int>((height - side) / 2);
    return true;
}

PageLayout picture_page(int width, int height, double dpi)
{
    PageLayout layout;
    // The reverse of pixels_of, without rounding: 3000 pixels at 300 dpi are 254 mm. dpi must not
    // be zero, and no size limit is applied here.
    layout.paper = Paper{width / dpi * mmPerInch, height / dpi * mmPerInch};
    layout.dpi = dpi;
    layout.pageWidth = width;
    layout.pageHeight = height;
    layout.pictureWidth = width;
    layout.pictureHeight = height;
    layout.pictureX = 0;
    layout.pictureY = 0;
    return layout;
}
