// Test helpers for the picture files the programs write: the pixels of a
// PPM or PNG file as one RGB byte string (top row first), the recipe a PNG
// carries, the mean difference and the PSNR of two pictures. A file that cannot be
// read gives an empty Picture (width 0); the test's comparison then fails.
// Link vp_common.
#ifndef TESTS_SUPPORT_PICTURES_H
#define TESTS_SUPPORT_PICTURES_H

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "common/image_file.h"
#include "tests/support/files.h"

const size_t pngTextCapacity = (1 << 20) + 1;  // a recipe's largest text and its zero

struct Picture {
    int width = 0;
    int height = 0;
    std::string rgb;  // 3 bytes a pixel, rows top row first, no padding
};

// The pixels of a binary PPM as the programs write it ("P6 W H\n255\n").
inline Picture ppm_picture(const std::string& bytes)
{
    Picture picture;
    int width = 0;
    int height = 0;
    int used = 0;
    // The header's end is found by hand: a white-space directive of sscanf
    // would also take pixel bytes that happen to be blanks.
    if (sscanf(bytes.c_str(), "P6 %d %d%n", &width, &height, &used) != 2 || used == 0 ||
        bytes.compare(static_cast<size_t>(used), 5, "\n255\n") != 0) {
        return picture;
    }
    used += 5;
    if (width <= 0 || height <= 0 ||
        bytes.size() != static_cast<size_t>(used) + static_cast<size_t>(width) * height * 3) {
        return picture;
    }
    picture.width = width;
    picture.height = height;
    picture.rgb = bytes.substr(static_cast<size_t>(used));
    return picture;
}

inline Picture load_ppm_picture(const std::string& path)
{
    return ppm_picture(read_file(path));
}

inline Picture load_png_picture(const std::string& path)
{
    Picture picture;
    unsigned char* pixels = nullptr;
    FileError error;
    if (!load_png_rgb(path.c_str(), &pixels, &picture.width, &picture.height, &error)) {
        return Picture();
    }
    picture.rgb.assign(reinterpret_cast<const char*>(pixels),
                       static_cast<size_t>(picture.width) * picture.height * 3);
    free(pixels);
    return picture;
}

// The PNG's painter-recipe text, or the reason it has none after "no: ".
inline std::string png_recipe(const std::string& path)
{
    std::vector<char> text(pngTextCapacity);
    FileError error;
    if (!read_png_text(path.c_str(), recipeTextKey, text.data(), text.size(), &error)) {
        return std::string("no: ") + error.reason;
    }
    return text.data();
}

inline bool same_picture(const Picture& a, const Picture& b)
{
    return a.width > 0 && a.width == b.width && a.height == b.height && a.rgb == b.rgb;
}

// The picture halved each way, each pixel the mean of a 2 x 2 block, kept
// as doubles so nothing is rounded.
inline std::vector<double> box_filtered_half(const Picture& p)
{
    const int w = p.width / 2;
    const int h = p.height / 2;
    std::vector<double> half(static_cast<size_t>(w) * h * 3);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(p.rgb.data());
    const size_t row = static_cast<size_t>(p.width) * 3;
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x++) {
            for (int c = 0; c < 3; c++) {
                const size_t i = 2 * y * row + (2 * x) * 3 + c;
                half[(static_cast<size_t>(y) * w + x) * 3 + c] =
                    (s[i] + s[i + 3] + s[i + row] + s[i + row + 3]) / 4.0;
            }
        }
    }
    return half;
}

// Mean absolute difference per channel value of equally sized pictures.
inline double mean_difference(const std::vector<double>& a, const Picture& b)
{
    if (a.size() != b.rgb.size() || a.empty()) {
        return 1e9;
    }
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); i++) {
        const double d = a[i] - static_cast<unsigned char>(b.rgb[i]);
        sum += d < 0 ? -d : d;
    }
    return sum / static_cast<double>(a.size());
}

// Peak signal-to-noise ratio of two equally sized pictures over every
// channel value, in dB; 0 for pictures of different sizes, 100 for equal
// ones.
inline double psnr(const Picture& a, const Picture& b)
{
    if (a.width != b.width || a.height != b.height || a.rgb.size() != b.rgb.size() || a.rgb.empty()) {
        return 0.0;
    }
    double sum = 0.0;
    for (size_t i = 0; i < a.rgb.size(); i++) {
        const double d = static_cast<unsigned char>(a.rgb[i]) - static_cast<double>(static_cast<unsigned char>(b.rgb[i]));
        sum += d * d;
    }
    const double mse = sum / static_cast<double>(a.rgb.size());
    return mse == 0.0 ? 100.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

#endif
