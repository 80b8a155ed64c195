// Picture sizes as text: "WxH", width and height each a whole number of
// decimal digits (no sign, no blanks) from 1 to a largest side; the command
// lines also take "N" for N x N and an upper-case X.
#ifndef COMMON_SIZE_TEXT_H
#define COMMON_SIZE_TEXT_H

enum SizeForm {
    widthByHeight,        // "WxH" alone, as recipes write it
    squareOrWidthByHeight // "N", "WxH" or "WXH", as the renderers' --size takes it
};

// Reads text as a size of that form, each side 1 to maxSide; false for
// anything else.
bool read_size_text(const char* text, SizeForm form, int maxSide, int& width, int& height);

#endif
