// Control characters as escapes; see text_escape.h.
#include "common/text_escape.h"

#include <cstdio>
#include <cstring>

static const int maxEscape = 4;  // "\xNN"

// The escape of one byte into code (at least maxEscape + 1 bytes); its
// length, 1 for a byte kept as it is.
static int escape_byte(unsigned char c, char* code)
{
    switch (c) {
    case '\n':
        strcpy(code, "\\n");
        return 2;
    case '\t':
        strcpy(code, "\\t");
        return 2;
    case '\r':
        strcpy(code, "\\r");
        return 2;
    default:
        break;
    }
    // c has to be unsigned: as negative chars, UTF-8 bytes from 0x80 up would compare below ' '
    // and be escaped.
    if (c < ' ' || c == 127) {
        snprintf(code, maxEscape + 1, "\\x%02x", c);
        return maxEscape;
    }
    code[0] = static_cast<char>(c);
    code[1] = '\0';
    return 1;
}

void escape_control_chars(const char* text, char* out, size_t size)
{
    size_t used = 0;
    for (const char* p = text; *p != '\0'; p++) {
        char code[maxEscape + 1];
        const int length = escape_byte(static_cast<unsigned char>(*p), code);
        // The >= leaves room for the final zero. With size 8 and 5 bytes used, a two-character
        // escape fits (7), but a four-character one (9) ends the copy.
        if (used + static_cast<size_t>(length) >= size) {
            break;
        }
        memcpy(out + used, code, static_cast<size_t>(length));
        used += static_cast<size_t>(length);
    }
    out[used] = '\0';
}

std::string escaped(const std::string& text)
{
    std::string result;
    for (char c : text) {
        char code[maxEscape + 1];
        escape_byte(static_cast<unsigned char>(c), code);
        // A zero byte inside text is not lost when code is appended as a C string, since
        // escape_byte has turned it into the four characters \x00.
        result += code;
    }
    return result;
}

void file_message(const char* fileName, const char* reason, char* message, size_t size)
{
    char shownName[maxShownFileName];
    // The escaped name takes at most maxShownFileName - 1 characters; snprintf then cuts the whole
    // message to size.
    escape_control_chars(fileName, shownName, sizeof shownName);
    snprintf(message, size, "%s: %s", shownName, reason);
}
