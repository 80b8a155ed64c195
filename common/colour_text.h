// Colours as text, as the programs take a background: "#rrggbb" (two
// hexadecimal digits a channel, either case) or "R,G,B" (each a decimal
// number from 0 to 255, at most three digits, no blanks or signs).
#ifndef COMMON_COLOUR_TEXT_H
#define COMMON_COLOUR_TEXT_H

#include <string>

// The two forms, as every refusal names them.
const char colourForms[] = "#rrggbb or R,G,B from 0 to 255";

// text into bytes (red, green, blue); false for anything else.
bool read_colour_bytes(const char* text, unsigned char bytes[3]);

// The one refusal of a text that is not a colour, after what the program
// calls it (name: "--background:", "?background:", "background"):
// NAME "TEXT" is not #rrggbb or R,G,B from 0 to 255, with TEXT's control
// characters escaped (common/text_escape.h).
std::string colour_refusal(const char* name, const std::string& text);

#endif
