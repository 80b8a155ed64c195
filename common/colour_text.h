// Colours as text, as the programs take a background: "#rrggbb" (two
// hexadecimal digits a channel, either case) or "R,G,B" (each a decimal
// number from 0 to 255, at most three digits, no blanks or signs).
#ifndef COMMON_COLOUR_TEXT_H
#define COMMON_COLOUR_TEXT_H

// text into bytes (red, green, blue); false for anything else.
bool read_colour_bytes(const char* text, unsigned char bytes[3]);

#endif
