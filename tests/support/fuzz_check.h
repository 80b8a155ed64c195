// What the fuzz targets (tests/fuzz/fuzz_targets.h) share for checking a
// property: broken() writes the one-line description of a broken property,
// formatted as printf formats it, into why (at most whySize bytes, always
// terminated) and gives false, so a target can `return broken(...)`;
// in_range() is a closed range test for the limits a result must keep.
#ifndef TESTS_SUPPORT_FUZZ_CHECK_H
#define TESTS_SUPPORT_FUZZ_CHECK_H

#include <cstdarg>
#include <cstddef>
#include <cstdio>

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

#endif
