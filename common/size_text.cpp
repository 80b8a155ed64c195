// Picture sizes read from text; see size_text.h.
#include "common/size_text.h"

#include <cstring>

// The digits from begin to end as a side from 1 to maxSide.
static bool read_side(const char* begin, const char* end, int maxSide, int& side)
{
    if (begin == end) {
        return false;
    }
    long value = 0;
    for (const char* p = begin; p < end; p++) {
        if (*p < '0' || *p > '9') {
            return false;
        }
        value = 10 * value + (*p - '0');
        // Tested after each digit, so value stays at most 10 * maxSide + 9 however long the text
        // is. With maxSide 8192, "9000000" is refused at its fourth digit.
        if (value > maxSide) {
            return false;
        }
    }
    // Only zeros get here with value 0; leading zeros are accepted, so "007" is 7.
    if (value < 1) {
        return false;
    }
    side = static_cast<int>(value);
    return true;
}

bool read_size_text(const char* text, SizeForm form, int maxSide, int& width, int& height)
{
    const char* end = text + strlen(text);
    // The first cross splits the text; a second one falls into the height and is refused there as
    // a non-digit, as in "3x4x5".
    const char* cross = strpbrk(text, form == widthByHeight ? "x" : "xX");
    if (cross == nullptr) {
        if (form == widthByHeight || !read_side(text, end, maxSide, width)) {
            return false;
        }
        height = width;
        return true;
    }
    int w = 0;
    int h = 0;
    if (!read_side(text, cross, maxSide, w) || !read_side(cross + 1, end, maxSide, h)) {
        return false;
    }
    width = w;
    height = h;
    return true;
}
