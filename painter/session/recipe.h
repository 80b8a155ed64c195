// Recipes: what happened to a painting session, as text a person can read,
// edit and replay.
//
// The random sequence is fixed by the seed, so a painting is the session's
// settings and its events in order. The text is a header line, then one
// command a line; blank lines and lines whose first non-blank is '#' are
// ignored:
//
//   painter-recipe 1 size=800x800 brushes=100 seed=1
//   menu Face            a menu command by its label (case and trailing
//                        blanks do not matter); not Save Image or Exit
//   resume               the space bar while paused
//   paint 240            that many painting frames
//   pause                the space bar while painting: the canvas snapshot
//   menu Rotate          enters the rotate view
//   turn 10 -4           a left drag of (dx, dy) pixels in the rotate view
//   leave-rotate         the right press that leaves the rotate view
//   resize 640x480       the window got new buffers (clears depth once)
//
// The header's keys may come in any order, each once. Parsing checks every
// line against these forms and limits and gives one message naming the
// file and line: "face.recipe:7: unknown menu label "Wider!"".
#ifndef PAINTER_SESSION_RECIPE_H
#define PAINTER_SESSION_RECIPE_H

#include <cstddef>

#include "common/image_file.h"

const int recipeVersion = 1;
const int maxRecipeEvents = 20000;        // lines a recipe may hold
const long maxPaintCount = 100000000L;     // frames one paint line may ask for
const long maxRecipeFrames = 1000000000L;  // frames a whole recipe may ask for
const int maxTurn = 10000;                 // pixels one turn may drag, either way
const int maxRecipeSize = 100000;          // largest width or height a header may give
const size_t maxRecipeText = 1 << 20;      // bytes of recipe text read or written

enum RecipeEventKind {
    paintEvent,        // count painting frames
    pauseEvent,
    resumeEvent,
    menuEvent,         // a = the MenuCommand
    leaveRotateEvent,
    turnEvent,         // a = dx, b = dy
    resizeEvent        // a = width, b = height of the window
};

struct RecipeEvent {
    RecipeEventKind kind;
    int a;
    int b;
    long count;
};

struct RecipeHeader {
    int width;
    int height;
    int brushes;
    unsigned int seed;
};

// Large: keep instances static.
struct Recipe {
    RecipeHeader header;
    int eventCount;
    RecipeEvent events[maxRecipeEvents];
};

// Parses length bytes of text. fileName is used in the message only. On
// failure returns false with a one-line message "FILE:LINE: reason" (no
// newline) and leaves recipe in an unspecified state.
bool parse_recipe(const char* text, size_t length, const char* fileName, Recipe& recipe,
                  char* message, size_t messageSize);

// Writes the recipe as text into buffer (zero-terminated); returns its
// length, or -1 when it does not fit.
long format_recipe(const Recipe& recipe, char* buffer, size_t size);

// Frames the recipe paints in all.
long recipe_frames(const Recipe& recipe);

// Writes the recipe's text to path through the atomic writer.
bool save_recipe(const char* path, const Recipe& recipe, FileError* error);

// Reads and parses a recipe file, or the recipe text chunk of a PNG file
// (told by its signature). On failure, one line (no newline) that names the
// file: "face.recipe:7: unknown menu label "Wider!"", "x.png: no
// painter-recipe text chunk", "y.recipe: No such file or directory".
bool load_recipe(const char* path, Recipe& recipe, char* message, size_t messageSize);

#endif
