// What the fuzz targets (tests/fuzz/fuzz_targets.h) share for checking a
// property: broken() writes the one-line description of a broken property,
// formatted as printf formats it, into why (at most whySize bytes, always
// terminated) and gives false, so a target can `return broken(...)`;
// in_range() is a closed range test for the limits a result must keep;
// check_file_message() checks the parsers' refusals.
#ifndef TESTS_SUPPORT_FUZZ_CHECK_H
#define TESTS_SUPPORT_FUZZ_CHECK_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstring>

inline bool broken(char* why, size_t whySize, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

inline bool broken(char* why, size_t whySize, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    vsnprintf(why, whySize, format, args);
    va_end(args);
    return false;
}

// low <= value <= high.
inline bool in_range(long value, long low, long high)
{
    return value >= low && value <= high;
}

// A parser's refusal is one line of text (tabs allowed), terminated within
// capacity bytes, that starts with the file name and a colon.
inline bool check_file_message(const char* message, size_t capacity, const char* fileName,
                               char* why, size_t whySize)
{
    const size_t length = strnlen(message, capacity);
    if (length == capacity) {
        return broken(why, whySize, "message not terminated");
    }
    if (strncmp(message, fileName, strlen(fileName)) != 0 || message[strlen(fileName)] != ':') {
        return broken(why, whySize, "message does not name the file: \"%s\"", message);
    }
    for (size_t i = 0; i < length; i++) {
        const unsigned char c = static_cast<unsigned char>(message[i]);
        if ((c < ' ' && c != '\t') || c == 127) {
            return broken(why, whySize, "control byte %d in message at %zu", c, i);
        }
    }
    return true;
}

#endif
