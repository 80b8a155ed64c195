// Lines of the project's text formats (recipes, scene files): one line a
// call, cut out of text in memory.
//
// A line ends at '\n' or at the end of the text; a '\r' just before the
// '\n' (or the end) is dropped, and so are the blanks (space, tab) that end
// the line. Any other byte below ' ', and 127, is not text.
#ifndef COMMON_TEXT_LINES_H
#define COMMON_TEXT_LINES_H

#include <cstddef>

enum TextLine {
    lineRead,     // line holds the next line, zero-terminated
    textEnded,    // no line is left
    notTextLine,  // a control byte: the text is not text
    lineTooLong   // the line does not fit capacity bytes with its zero
};

// Cuts the next line of the text from p to end into line (capacity bytes)
// and moves p past it.
TextLine next_text_line(const char*& p, const char* end, char* line, size_t capacity);

// True for a line of blanks alone, or whose first non-blank is '#'.
bool is_blank_or_comment(const char* line);

#endif
