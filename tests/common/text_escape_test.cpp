// Control characters in quoted text: each as its escape, everything else as
// it is, and a buffer too small cuts before an escape, never through it.
#include <gtest/gtest.h>

#include <string>

#include "common/text_escape.h"

namespace {

struct EscapeCase {
    const char* name;
    std::string text;
    const char* shown;
};

// The zero-byte row gives std::string a length of 3, because building it from the literal alone
// would stop at the zero and leave just "a".
const EscapeCase escapeCases[] = {
    {"empty", "", ""},
    {"plain text", "Four Spheres.png", "Four Spheres.png"},
    {"newline", "a\nb", "a\\nb"},
    {"tab and carriage return", "\tx\r", "\\tx\\r"},
    {"other control characters", "\x01\x1b[2J\x1f", "\\x01\\x1b[2J\\x1f"},
    {"delete", "del\x7f", "del\\x7f"},
    {"backslash kept", "a\\nb", "a\\nb"},
    {"UTF-8 kept", "caf\xc3\xa9", "caf\xc3\xa9"},
    {"a zero byte", std::string("a\0b", 3), "a\\x00b"},
};

TEST(TextEscape, ControlCharactersBecomeEscapes)
{
    for (const EscapeCase& c : escapeCases) {
        EXPECT_EQ(escaped(c.text), c.shown) << c.name;
        // The buffer form reads a C string, which ends at its first zero byte, so text with one
        // inside goes through escaped() alone.
        if (c.text.find('\0') == std::string::npos) {
            char out[64];
            escape_control_chars(c.text.c_str(), out, sizeof out);
            EXPECT_STREQ(out, c.shown) << c.name;
        }
    }
}

TEST(TextEscape, ASmallBufferCutsBeforeAnEscapeNeverThroughIt)
{
    struct Cut {
        size_t size;
        const char* shown;
    };
    // Each size includes the terminator. Size 4 has one byte to spare after "ab", too little for
    // the two-character \n, so 5 is the first size that shows it; the whole text needs 7.
    const Cut cuts[] = {{1, ""}, {3, "ab"}, {4, "ab"}, {5, "ab\\n"}, {6, "ab\\nc"}, {7, "ab\\ncd"},
                        {8, "ab\\ncd"}};
    for (const Cut& c : cuts) {
        char out[16];
        escape_control_chars("ab\ncd", out, c.size);
        EXPECT_STREQ(out, c.shown) << c.size;
    }
}

}  // namespace
