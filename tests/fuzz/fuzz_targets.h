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
// the documented reasons; a text found goes through the recipe target. The
// reader of a whole file in memory agrees: the same reason, named after the
// file, or the parser's verdict on the text.
bool fuzz_png_text(const unsigned char* data, size_t size, char* why, size_t whySize);

// painter-render's option parser on the bytes as arguments, one a line. A
// run's options stay within their limits and name real commands; the same
// arguments give the same result whatever the options held before; a
// usage error is one line, help is a text.
bool fuzz_render_options(const unsigned char* data, size_t size, char* why, size_t whySize);

// The scene-file parser on the bytes as scene text. A scene that parses
// keeps the format's limits (rows, formulas, groups that lie inside their
// lists and nest no deeper than allowed), formats, and its text parses
// again into a scene with the same field at a few points and the same text;
// a refused one gives one line naming the file ("fuzz.scene:...").
bool fuzz_scene_file(const unsigned char* data, size_t size, char* why, size_t whySize);

// compile_curve on the bytes as the --curve text of flowsketch and
// flowsketch-render. A refused text gives the one line "--curve: 1:C:
// reason" with C a column of the text (or one past its end) and no formula;
// a compiled one keeps the text as given, its samples are zero or finite
// with a direction of about unit length, and a trajectory through it stays
// finite, its counted points inside the diamond.
bool fuzz_curve(const unsigned char* data, size_t size, char* why, size_t whySize);

// The reader of a model's NanoVDB grids (read_model_grids) on the bytes as
// a .nvdb file. A refusal is one line of reason; grids read have a finite
// box and voxel, samples that are numbers anywhere (beyond every grid
// too), and write back to bytes that read again.
bool fuzz_model_grids(const unsigned char* data, size_t size, char* why, size_t whySize);

// Replaces every chunk checksum of a PNG byte string in place; stops at the
// first chunk that runs past the end.
void repair_png_checksums(unsigned char* data, size_t size);

#endif
