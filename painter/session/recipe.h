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
//   set width 0.05       a setting by its name and value (settings.h)
//   zoom 1.8             the view's zoom, while paused (view.h)
//   shift 0.1 -0.05      the view's shift in the frame, while paused
//   background #203040   "Clean" onto a new background colour (#rrggbb or
//                        R,G,B); not in the rotate view
//
// The header may also give the background, background=#rrggbb; without
// it the background is the window's.
//
// A painting on a scene file carries the file's text, right after the
// header, so that the recipe alone re-makes it:
//
//   scene-file teddy.scene       the scene's name: its Scenes menu label
//   | painter-scene 1            every line of the text after "| " ("|"
//   | sphere centre 0 0 0 ...    alone for an empty line), up to the first
//   menu teddy.scene             line that does not start with "|"
//
// The text is read as a scene file (painter/scenes/scene_file.h), its
// messages naming the recipe's file, line and column.
//
// Version 1 is the window's: a recipe whose lines a version-1 reader takes
// is written as version 1, byte for byte as before; one with lines only
// this reader knows (set, zoom, shift, background, a background in the
// header, a scene file) is written as
// version 2. Both versions read
// every line.
//
// The header's keys may come in any order, each once. Parsing checks every
// line against these forms and limits, and that the line is one a window
// could record in the state the lines before it leave (painting only while
// painting, pause and resume not in the rotate view, turns and
// leave-rotate only in it, no menu in it, Rotate chosen while paused), and
// gives one message naming the file and line: "face.recipe:7: unknown menu
// label "Wider!"".
#ifndef PAINTER_SESSION_RECIPE_H
#define PAINTER_SESSION_RECIPE_H

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "common/colour_text.h"  // the header's background as text
#include "common/image_file.h"
#include "painter/scenes/scene_file.h"

const int recipeVersion = 2;     // the newest this program reads and writes
const int windowRecipeVersion = 1;  // written when no line needs more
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
    menuEvent,         // command
    leaveRotateEvent,
    turnEvent,         // dx, dy
    resizeEvent,       // width, height
    setEvent,          // setting, value
    zoomEvent,         // value
    shiftEvent,        // across, up
    backgroundEvent    // colour
};

// One line of a recipe: its kind, and the fields its kind uses (the others
// zero). Made by the functions below.
struct RecipeEvent {
    RecipeEventKind kind = paintEvent;
    int command = 0;     // menuEvent: the MenuCommand
    int setting = 0;     // setEvent: the setting's index (settings.h)
    int colour = 0;      // backgroundEvent: the colour's bytes, 0xrrggbb
    int dx = 0;          // turnEvent: the drag, in pixels
    int dy = 0;
    int width = 0;       // resizeEvent: the window's new size, in pixels
    int height = 0;
    long count = 0;      // paintEvent: the painting frames
    float value = 0.0f;  // setEvent: the setting's value; zoomEvent: the view's zoom
    float across = 0.0f; // shiftEvent: the view's shift across and up
    float up = 0.0f;
};

inline RecipeEvent plain_event(RecipeEventKind kind)  // pause, resume, leave-rotate
{
    RecipeEvent e;
    e.kind = kind;
    return e;
}

inline RecipeEvent paint_event(long frames)
{
    RecipeEvent e;
    e.count = frames;
    return e;
}

inline RecipeEvent menu_event(int command)
{
    RecipeEvent e;
    e.kind = menuEvent;
    e.command = command;
    return e;
}

inline RecipeEvent turn_event(int dx, int dy)
{
    RecipeEvent e;
    e.kind = turnEvent;
    e.dx = dx;
    e.dy = dy;
    return e;
}

inline RecipeEvent resize_event(int width, int height)
{
    RecipeEvent e;
    e.kind = resizeEvent;
    e.width = width;
    e.height = height;
    return e;
}

inline RecipeEvent set_event(int setting, float value)
{
    RecipeEvent e;
    e.kind = setEvent;
    e.setting = setting;
    e.value = value;
    return e;
}

inline RecipeEvent zoom_event(float zoom)
{
    RecipeEvent e;
    e.kind = zoomEvent;
    e.value = zoom;
    return e;
}

inline RecipeEvent shift_event(float across, float up)
{
    RecipeEvent e;
    e.kind = shiftEvent;
    e.across = across;
    e.up = up;
    return e;
}

inline RecipeEvent background_event(int colour)
{
    RecipeEvent e;
    e.kind = backgroundEvent;
    e.colour = colour;
    return e;
}

// Whether two events are the same line: every field equal.
inline bool same_event(const RecipeEvent& a, const RecipeEvent& b)
{
    return a.kind == b.kind && a.command == b.command && a.setting == b.setting &&
           a.colour == b.colour && a.dx == b.dx && a.dy == b.dy && a.width == b.width &&
           a.height == b.height && a.count == b.count && a.value == b.value &&
           a.across == b.across && a.up == b.up;
}

struct RecipeHeader {
    int width;
    int height;
    int brushes;
    unsigned int seed;
    bool backgroundGiven = false;               // background=#rrggbb, version 2
    unsigned char background[3] = {0, 0, 0};  // its bytes, red, green, blue
};

// Large (about 1.2 MB): made with new, or a member of something that is.
struct Recipe {
    RecipeHeader header;
    bool sceneGiven = false;  // the painting has a scene file: scene holds it
    SceneText scene;          // its text, each line ending in a newline (but a last
                              // line that fills the text to maxSceneFileBytes)
    // The scene's text parsed where it was read (the recipe reader,
    // read_recipe_scene, set_recipe_scene: painting_start.h), so that
    // start_painting hands it to the session without parsing it again; null
    // when not parsed, and once handed over.
    std::unique_ptr<SceneDefinition> sceneDefinition;
    int eventCount;
    RecipeEvent events[maxRecipeEvents];
};

// A buffer for the text of one recipe (maxRecipeText bytes and the zero),
// from malloc; null when the memory cannot be had.
inline char* new_recipe_text()
{
    return static_cast<char*>(malloc(maxRecipeText + 1));
}

// Parses length bytes of text. fileName is used in the message only. On
// failure returns false with a one-line message "FILE:LINE: reason" (no
// newline) and leaves recipe in an unspecified state.
bool parse_recipe(const char* text, size_t length, const char* fileName, Recipe& recipe,
                  char* message, size_t messageSize);

// The version a recipe is written as: 1 unless a line needs 2.
int recipe_format_version(const Recipe& recipe);

// Writes the recipe as text into buffer (zero-terminated); returns its
// length, or -1 when it does not fit.
long format_recipe(const Recipe& recipe, char* buffer, size_t size);

// Frames the recipe paints in all.
long recipe_frames(const Recipe& recipe);

// Writes the recipe's text to an open stream.
bool write_recipe_stream(FILE* file, const Recipe& recipe, FileError* error);

// Reads and parses a recipe file, or the recipe text chunk of a PNG file
// (told by its signature). Only a regular file is read: a FIFO or a device
// is refused before it is read ("f: not a regular file"), a directory too
// ("d: Is a directory"). On failure, one line (no newline) that names the
// file: "face.recipe:7: unknown menu label "Wider!"", "x.png: no
// painter-recipe text chunk", "y.recipe: No such file or directory".
bool load_recipe(const char* path, Recipe& recipe, char* message, size_t messageSize);
// The same from size bytes of such a file in memory, fileName naming it in
// the message; a recipe file is looked at only as far as a file of
// maxRecipeText + 1 bytes, as load_recipe reads one.
bool read_recipe_bytes(const unsigned char* bytes, size_t size, const char* fileName, Recipe& recipe,
                       char* message, size_t messageSize);

#endif
