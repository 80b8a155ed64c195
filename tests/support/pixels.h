// Test helpers for RGB pixels: one pixel as three 0-255 values, and
// comparing and counting pixels, as Rgb values or in 8-bit RGB byte strings
// (3 bytes a pixel).
#ifndef TESTS_SUPPORT_PIXELS_H
#define TESTS_SUPPORT_PIXELS_H

#include <cstdlib>
#include <vector>

struct Rgb {
    int r, g, b;
};

inline bool same_rgb(const Rgb& a, const Rgb& b)
{
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Pixels of exactly colour c.
inline int count_rgb(const std::vector<Rgb>& pixels, const Rgb& c)
{
    int count = 0;
    for (const Rgb& p : pixels) {
        count += same_rgb(p, c) ? 1 : 0;
    }
    return count;
}

// The 3 bytes at rgb are within tolerance of c in every channel.
inline bool near_rgb(const unsigned char* rgb, const Rgb& c, int tolerance)
{
    return std::abs(rgb[0] - c.r) <= tolerance && std::abs(rgb[1] - c.g) <= tolerance &&
           std::abs(rgb[2] - c.b) <= tolerance;
}

// Pixels of an RGB byte string within tolerance of c.
inline int count_near(const std::vector<unsigned char>& rgb, const Rgb& c, int tolerance)
{
    int count = 0;
    for (size_t i = 0; i + 2 < rgb.size(); i += 3) {
        count += near_rgb(&rgb[i], c, tolerance) ? 1 : 0;
    }
    return count;
}

#endif
