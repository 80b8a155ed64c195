// Lines of text; see text_lines.h.
#include "common/text_lines.h"

// Cuts text in memory into trimmed lines, with p as the only state kept between calls. After
// notTextLine or lineTooLong, p stands inside the bad line and line has no terminating zero.
TextLine next_text_line(const char*& p, const char* end, char* line, size_t capacity)
{
    if (p >= end) {
        return textEnded;
    }
    size_t n = 0;
    while (p < end && *p != '\n') {
        const unsigned char c = static_cast<unsigned char>(*p++);
        if (c == '\r' && (p == end || *p == '\n')) {
            continue;
        }
        if ((c < ' ' && c != '\t') || c == 127) {
            return notTextLine;
        }
        // Trailing blanks count here, before the trim below: with capacity 4, "abc" fits but "abc
        // " is too long.
        if (n + 1 >= capacity) {
            return lineTooLong;
        }
        line[n++] = static_cast<char>(c);
    }
    if (p < end) {
        p++;  // the newline
    }
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) {
        n--;
    }
    line[n] = '\0';
    return lineRead;
}

bool is_blank_or_comment(const char* line)
{
    while (*line == ' ' || *line == '\t') {
        line++;
    }
    return *line == '\0' || *line == '#';
}
