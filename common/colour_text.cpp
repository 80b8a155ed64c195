// Colours read from text; see colour_text.h.
#include "common/colour_text.h"

#include <cctype>
#include <cstring>

#include "common/text_escape.h"

// Reads a background colour into three channel bytes by one of two paths, chosen by a leading '#':
// digit pairs through hex_digit, or decimal numbers scanned left to right. Channels are stored as
// they are read, so a false return may leave the first ones already changed.
static int hex_digit(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

bool read_colour_bytes(const char* text, unsigned char bytes[3])
{
    if (text[0] == '#') {
        // The length is checked first, so the fixed indexes up to 6 stay inside the text.
        if (strlen(text) != 7) {
            return false;
        }
        for (int k = 0; k < 3; k++) {
            const int high = hex_digit(text[1 + 2 * k]);
            const int low = hex_digit(text[2 + 2 * k]);
            if (high < 0 || low < 0) {
                return false;
            }
            // For the pair "1A", high is 1 and low is 10, giving 26.
            bytes[k] = static_cast<unsigned char>(16 * high + low);
        }
        return true;
    }
    const char* p = text;
    for (int k = 0; k < 3; k++) {
        if (!isdigit(static_cast<unsigned char>(*p))) {
            return false;
        }
        int value = 0;
        int digits = 0;
        while (isdigit(static_cast<unsigned char>(*p)) && digits < 4) {
            value = 10 * value + (*p++ - '0');
            digits++;
        }
        if (value > 255 || isdigit(static_cast<unsigned char>(*p)) || *p != (k < 2 ? ',' : '\0')) {
            return false;
        }
        bytes[k] = static_cast<unsigned char>(value);
        p += k < 2 ? 1 : 0;
    }
    return true;
}

std::string colour_refusal(const char* name, const std::string& text)
{
    return std::string(name) + " \"" + escaped(text) + "\" is not " + colourForms;
}
