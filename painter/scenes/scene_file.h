// Scene files: a scene as text a person can write, read back into a
// SceneDefinition and evaluated like a built-in scene.
//
// The text is a header line, then one row a line; blank lines and lines
// whose first non-blank is '#' are ignored, lines may end in CRLF:
//
//   painter-scene 1
//   # a ball with a hole
//   sphere centre 0 0 0 radius 0.6 colour 0.8 0.3 0.2 0.5
//   subtract cylinder from 0 -1 0 to 0 1 0 radius 0.2
//
// A row is [JOIN] KIND KEY VALUES ... [colour R G B A]. The first row has no
// join word; every later row starts with one and is joined to everything
// above it, in order (painter/scenes/component.h):
//   union           the solid of either (the candidate wins when smaller)
//   intersect       the solid of both (the candidate wins when larger)
//   subtract        cut the row out of everything above it
//   union-outside   add everything outside the row (an enclosing sky)
// Ties keep what is above. Keys come in any order, each once; every key but
// colour is needed, and of two spelled "A | B" exactly one. Points and
// vectors are three numbers. A primitive row's value and gradient are its
// primitive's (painter/field/field.h: no distance, each with its own scale);
// only an expression row is made scale-free (below).
//
//   sphere          centre P  radius R | radius-squared R2
//   sphere-shell    centre P  radius R  inner-centre P  inner-radius R
//                   (the inner ball carved out, its wall colour x 0.125)
//   box             centre P  half-size V
//   pyramid         base P  size V   (half-width in x, height in y,
//                   half-width in z; the base's centre at base)
//   two-plane       point P   (the wedge of two fixed planes through P,
//                   parallel to z: the solid where either plane has it)
//   cylinder        from P  to P  radius R
//   cone            apex P  base P  slope S   (radius S x distance from the
//                   apex; cut at a ninth of the way and at the base)
//   tube            from P  to P  radius R  inner-radius R   (a pipe; the
//                   bore's wall colour x 0.2)
//   ellipsoid       centre P  axes V V  radii A B C   (radius A along the
//                   first axis, B along the second made perpendicular to
//                   it, C along their cross product; axes need not be unit)
//   ellipsoid-shell centre P  axes V V  radii A B C  inner-centre P
//                   inner-axes V V  inner-radii A B C   (inner wall x 5/9)
//   torus           centre P  axis x|y|z  major-radius R | major-radius-
//                   squared R2  minor-radius r | minor-radius-squared r2
//                   (the quartic (|d|^2 + R2 - r2)^2 - 4 R2 (the square of d
//                   across the axis), d from the centre)
//   ring            centre P  axis x|y|z  radius R | radius-squared R2
//                   (the quartic (rho^2 - R2)^2 + h^2, rho the distance
//                   from the centre across the axis, h along it: zero only
//                   on the circle, so a ring is seen inside a group with an
//                   offset)
//   expression "F"  F a formula in x, y, z (common/formula.h), negative
//                   inside; at most 1000 bytes, no '"' inside
//
// Numbers are decimal ("0.6", "-1e-3"), read as the nearest float, as the
// compiler reads 0.6f; a number that is not finite, not a number, or beyond
// 1000000 either way is refused, and so are sizes (radii, half-sizes,
// slopes) that are not positive or below 0.000001 (squared ones, such as
// radius-squared, below 1e-12), axis ends that coincide or lie too close
// together to give a direction, and axes of length zero or too short to
// give one. A colour is four numbers from 0 to 1; it defaults to the fill
// colour the frame step starts from (0.95 0.95 0.95 0.5).
//
// Groups gather rows into one row of the list around them; a group's line
// opens it, a line "end" closes it, and the group joins what is above it as
// a row does (so a group takes a join word unless it comes first):
//   group [offset T]       its rows joined as above, then T subtracted from
//                          the value (T defaults to 0; a positive T thickens)
//   blend                  the weighted blob blend (painter/field/field.h,
//                          blob_blend) of its rows, at most 14; each row
//                          takes no join word and needs "weight W", W a
//                          whole number from -100 to 100 (1 adds, -2
//                          carves); its colour's fourth number is its
//                          dominance. Value 1 - sum(W e^-v), positive
//                          outside, and the blend's mixed colour
//   pair-blend [colour C]  the pairwise blob blend (blob_pair_blend) of
//                          exactly two rows without join words; its colour
//                          is the pair-blend's own
// Groups nest to a depth of 4; a blend's or pair-blend's rows are not
// groups.
//
// Expression rows are made scale-free: with g the gradient of F worked out
// by central differences in double precision, the row's value is F / |g|
// (a first-order distance to the zero surface) and its gradient g / |g|, so
// k F paints as F does for every k > 0. Where F or g is not finite, or g is
// zero, the row gives value 0 and gradient 0: a brush there stays where it
// is and its stroke has no width, and the painting goes on around it.
//
// Limits: maxSceneFileBytes of text, maxSceneRows rows (group lines count,
// "end" lines do not), maxSceneExpressions expression rows, lines of at
// most maxSceneLine bytes, numbers of at most maxSceneNumber either way and
// sizes of at least minSceneSize, so that every row's prepared constants
// and samples are finite numbers; an ellipsoid's two axes at least
// minSceneSize (the sine of their angle) from parallel, so that they span
// a plane.
#ifndef PAINTER_SCENES_SCENE_FILE_H
#define PAINTER_SCENES_SCENE_FILE_H

#include <cstddef>

#include "painter/scenes/scene_definition.h"

const int sceneFileVersion = 1;
const size_t maxSceneFileBytes = 65536;  // bytes of scene text read or written
const int maxSceneLine = 1536;           // bytes of one line
const size_t maxSceneMessage = 2048;     // bytes of an error message, terminator included

// Parses length bytes of text into scene, rows prepared. fileName is used in
// the message only, its control characters escaped (common/text_escape.h),
// as is the path in every message below. On failure returns false with one line (no newline) in
// message: "FILE:LINE: reason", or "FILE:LINE:COLUMN: reason" for a formula
// and an unterminated quote (columns 1-based, in bytes); scene is then
// left half-filled.
bool parse_scene_file(const char* text, size_t length, const char* fileName,
                      SceneDefinition& scene, char* message, size_t messageSize);

// Reads and parses a scene file. Anything but a regular file (a directory, a
// FIFO, a device) is refused before it is opened, and so is a file larger
// than maxSceneFileBytes: "x.scene: not a regular file", "x.scene: too
// large for a scene file (over 64 KiB)", "x.scene: No such file or
// directory", or a parse message.
bool load_scene_file(const char* path, SceneDefinition& scene, char* message,
                     size_t messageSize);

// Where a scene's text sits when it is part of a larger file (a recipe
// carries one): messages name fileName, count lines from firstLine and
// add columnShift to every column.
struct ScenePlace {
    const char* fileName;
    int firstLine;
    int columnShift;
};

// parse_scene_file for text that starts at place.
bool parse_scene_text(const char* text, size_t length, const ScenePlace& place,
                      SceneDefinition& scene, char* message, size_t messageSize);

const int maxSceneName = 256;  // bytes of a scene file's name, terminator included

// A scene file's text as read, and the name it goes by: the file's name
// without its directories, cut to maxSceneName - 1 bytes. Large (keep
// instances on the heap or in something that is).
struct SceneText {
    char name[maxSceneName];
    size_t length;
    char text[maxSceneFileBytes];
};

// Reads a scene file's text, refusing what load_scene_file refuses before
// it parses, with the same messages; the text is not parsed.
bool read_scene_file(const char* path, SceneText& scene, char* message, size_t messageSize);

// A scene file as a painting holds it: its text, which a recipe carries,
// and the definition parsed from it.
struct LoadedScene {
    SceneText source;
    SceneDefinition definition;
};

// Writes the scene as text into buffer (zero-terminated); returns its
// length, or -1 when it does not fit. Numbers are written in the fewest
// digits that read back to the same float, so the text parses back to the
// same definition.
long format_scene_definition(const SceneDefinition& scene, char* buffer, size_t size);

// The same with a comment line ("# comment") after the header; comment null
// for none.
long format_scene_text(const SceneDefinition& scene, const char* comment, char* buffer,
                       size_t size);

#endif
