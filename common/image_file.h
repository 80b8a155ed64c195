// Picture files: binary PPM and PNG with a text chunk, each written
// through the atomic writer (atomic_file.h), whose FileError every function
// here fills.
//
// An RgbImage is three bytes a pixel (red, green, blue), or four with
// alpha (channels 4, straight, not premultiplied: PNG only), rows of width
// pixels back to back with no padding. rowOrder says which row comes first
// in memory: bottomRowFirst is OpenGL's read order of a window; topRowFirst
// is the order of every file.
//
// All functions return true on success; on failure, false with error filled.
//
// PNG files are read through libspng with limits that keep a hostile file
// cheap: at most 16384 x 16384 pixels, at most 1 MiB of chunks other than the
// pixel data (and 4 KiB for their keywords and headers, so that a text of
// 1 MiB, a recipe's largest, reads back). Reasons for a bad PNG: "not a PNG
// file", "damaged PNG: file ends early", "damaged PNG: <libspng's message>",
// "picture larger than 16384 x 16384", "PNG chunks over the limit of 1048576
// bytes", or the system's message when the file cannot be read.
#ifndef COMMON_IMAGE_FILE_H
#define COMMON_IMAGE_FILE_H

#include <cstddef>
#include <cstdio>

#include "common/atomic_file.h"

enum RowOrder {
    bottomRowFirst,
    topRowFirst
};

struct RgbImage {
    const unsigned char* pixels;
    int width;
    int height;
    RowOrder rowOrder;
    int channels = 3;  // 3 RGB; 4 RGBA
};

// Binary PPM: the header "P6 %d %d\n255\n", then the rows top row first,
// nothing after.
bool write_ppm_stream(FILE* file, const RgbImage& image, FileError* error);
bool save_ppm(const char* path, const RgbImage& image, FileError* error);

// 8-bit RGB PNG, top row first. When textKey is not null, one uncompressed
// text chunk (tEXt) with that keyword and text is written before the pixels;
// the text must not be empty ("empty <key> text chunk"), and the keyword is 1
// to 79 printable Latin-1 characters (else libspng's "invalid tEXt keyword").
bool save_png(const char* path, const RgbImage& image, const char* textKey, const char* text,
              FileError* error);
// The same PNG bytes written to an open stream (standard output), which
// stays open; the caller flushes and closes it.
bool write_png_stream(FILE* file, const RgbImage& image, const char* textKey, const char* text,
                      FileError* error);

// The same PNG file's bytes in memory: *png from malloc, which the caller
// frees, *size bytes long.
bool encode_png_memory(const RgbImage& image, const char* textKey, const char* text,
                       unsigned char** png, size_t* size, FileError* error);

// Keyword of the text chunk that carries a painting's recipe.
extern const char recipeTextKey[];

// Reads the text of the first tEXt chunk with keyword key into text (at most
// capacity - 1 bytes, zero-terminated). Only the chunks before the pixel data
// are read, which is where save_png puts its chunk; a text chunk with a wrong
// checksum is skipped. Fails with a reason for a file that is not a PNG, a
// damaged PNG, a missing chunk ("no <key> text chunk", or "damaged PNG:
// <key> text chunk with an invalid checksum" when the only one there fails
// its checksum) or a text too long for the buffer ("<key> text too long (<n>
// bytes, at most <capacity - 1>)").
bool read_png_text(const char* path, const char* key, char* text, size_t capacity,
                   FileError* error);
// The same from size bytes of a PNG file in memory, with the same reasons.
bool read_png_text_memory(const unsigned char* bytes, size_t size, const char* key, char* text,
                          size_t capacity, FileError* error);

// Decodes an 8-bit PNG to RGB, top row first, into a buffer from malloc that
// the caller frees; an alpha channel is dropped. For tests and tools.
bool load_png_rgb(const char* path, unsigned char** pixels, int* width, int* height,
                  FileError* error);
// The same with alpha, four bytes a pixel (opaque where the file has none).
bool load_png_rgba(const char* path, unsigned char** pixels, int* width, int* height,
                   FileError* error);

#endif
