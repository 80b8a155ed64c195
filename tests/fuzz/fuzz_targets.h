// Fuzz targets: every reader of outside input, run on one input with the
// properties its result must keep.
//
// Each target takes arbitrary bytes and returns true when every property
// held; when one broke, false with a one-line description in why (no
// newline). A crash, a hang or a sanitizer report is a failure as well. The
// libFuzzer programs (fuzz_main.cpp, clang only) and the seeded mutation test
// (mutation_test.cpp, every compiler) run the same targets, so the gcc build
// exercises the same functions and the same checks.
//
// Targets keep their large buffers static: they are not reentrant.
#ifndef TESTS_FUZZ_FUZZ_TARGETS_H
#define TESTS_FUZZ_FUZZ_TARGETS_H

#include <cstddef>

typedef bool (*FuzzFunction)(const unsigned char* data, size_t size, char* why, size_t whySize);

// The recipe parser on the bytes as recipe text. A recipe that parses stays
// within the format's limits, formats, and its text parses again into the
// same header and events and formats to the same text; a refused one gives
// one line naming the file ("fuzz.recipe:...").
bool fuzz_recipe_text(const unsigned char* data, size_t size, char* why, size_t whySize);

// The PNG text-chunk reader on the bytes as a PNG file, as they are and with
// every chunk's checksum put right (so the mutations reach past the CRC). A
// smaller buffer gives the same text or "too long"; a failure gives one of
// the documented reasons; a text found goes through the recipe target.
bool fuzz_png_text(const unsigned char* data, size_t size, char* why, size_t whySize);

// painter-render's option parser on the bytes as arguments, one a line. A
// run's options stay within their limits and name real commands; the same
// arguments give the same result whatever the options held before; a
// usage error is one line, help is a text.
bool fuzz_render_options(const unsigned char* data, size_t size, char* why, size_t whySize);

// Replaces every chunk checksum of a PNG byte string in place; stops at the
// first chunk that runs past the end.
void repair_png_checksums(unsigned char* data, size_t size);

#endif
