// Recipes written as text; see recipe.h.
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"
#include "painter/session/recipe.h"
#include "painter/session/settings.h"

// Appends formatted text; false when it does not fit.
static bool append(char* buffer, size_t size, size_t& used, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Needs used below size on entry, or size - used would leave no room or wrap round; each success
// keeps it so, which lets calls be chained on one buffer.
static bool append(char* buffer, size_t size, size_t& used, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer + used, size - used, format, args);
    va_end(args);
    // vsnprintf returns the length without the terminator, so a result equal to the room left
    // means the last character was cut. With size 10 and used 6, three characters fit and four are
    // refused. A refusal leaves used alone, though cut text may lie beyond it.
    if (n < 0 || static_cast<size_t>(n) >= size - used) {
        return false;
    }
    used += static_cast<size_t>(n);
    return true;
}

// A label without its trailing blanks, for writing.
static int trimmed(const char* label)
{
    int n = static_cast<int>(strlen(label));
    while (n > 0 && label[n - 1] == ' ') {
        n--;
    }
    return n;
}

// One background, scene file, set, zoom, shift or background event is enough for recipeVersion; a
// recipe with none of them keeps windowRecipeVersion. An event kind missing from this test does
// not raise the version.
int recipe_format_version(const Recipe& recipe)
{
    if (recipe.header.backgroundGiven || recipe.sceneGiven) {
        return recipeVersion;
    }
    for (int i = 0; i < recipe.eventCount; i++) {
        const RecipeEventKind kind = recipe.events[i].kind;
        if (kind == setEvent || kind == zoomEvent || kind == shiftEvent ||
            kind == backgroundEvent) {
            return recipeVersion;
        }
    }
    return windowRecipeVersion;
}

static bool append_event(char* buffer, size_t size, size_t& used, const RecipeEvent& e,
                         const char* sceneLabel)
{
    switch (e.kind) {
    case paintEvent:
        return append(buffer, size, used, "paint %ld\n", e.count);
    case pauseEvent:
        return append(buffer, size, used, "pause\n");
    case resumeEvent:
        return append(buffer, size, used, "resume\n");
    case leaveRotateEvent:
        return append(buffer, size, used, "leave-rotate\n");
    case turnEvent:
        return append(buffer, size, used, "turn %d %d\n", e.dx, e.dy);
    case resizeEvent:
        return append(buffer, size, used, "resize %dx%d\n", e.width, e.height);
    case menuEvent: {
        const char* label = command_label(e.command);
        if (e.command == sceneFileSceneId && sceneLabel != nullptr) {
            label = sceneLabel;
        }
        // The precision cuts the label's trailing blanks without copying it; a null label becomes
        // an empty one, as a null must not reach %s.
        return append(buffer, size, used, "menu %.*s\n", label != nullptr ? trimmed(label) : 0,
                      label != nullptr ? label : "");
    }
    case setEvent: {
        char value[32];
        format_setting_value(e.value, value, sizeof value);
        return append(buffer, size, used, "set %s %s\n", settingTable[e.setting].name, value);
    }
    case zoomEvent: {
        char value[32];
        format_setting_value(e.value, value, sizeof value);
        return append(buffer, size, used, "zoom %s\n", value);
    }
    case backgroundEvent:
        // The mask holds the colour to six digits: 0x01ff8000 is written as #ff8000.
        return append(buffer, size, used, "background #%06x\n", e.colour & 0xffffff);
    case shiftEvent: {
        char x[32];
        char y[32];
        format_setting_value(e.across, x, sizeof x);
        format_setting_value(e.up, y, sizeof y);
        return append(buffer, size, used, "shift %s %s\n", x, y);
    }
    }
    return true;
}

// The scene block: its name, then every line of its text after "| ", the
// blanks that end a line and a carriage return before its newline left off.
static bool append_scene(char* buffer, size_t size, size_t& used, const SceneText& scene)
{
    if (!append(buffer, size, used, "scene-file %s\n", scene.name)) {
        return false;
    }
    // Each pass takes one line, up to a newline or the end of the text, so a last line without a
    // newline is written too. The five characters "a \n\nb" give "| a", "|" and "| b".
    size_t start = 0;
    while (start < scene.length) {
        size_t stop = start;
        while (stop < scene.length && scene.text[stop] != '\n') {
            stop++;
        }
        size_t n = stop - start;
        while (n > 0 && (scene.text[start + n - 1] == ' ' || scene.text[start + n - 1] == '\t' ||
                         scene.text[start + n - 1] == '\r')) {
            n--;
        }
        // A line left empty is written as a bare "|", since "| " would itself end in a blank.
        const bool ok = n == 0 ? append(buffer, size, used, "|\n")
                               : append(buffer, size, used, "| %.*s\n", static_cast<int>(n),
                                        scene.text + start);
        if (!ok) {
            return false;
        }
        // Steps over the newline; when that newline ends the text, the loop stops and no extra
        // empty line is written.
        start = stop + 1;
    }
    return true;
}

// Returns the length without the terminator, or -1 when the text does not fit; the buffer then
// holds only part of the recipe and must not be used.
long format_recipe(const Recipe& recipe, char* buffer, size_t size)
{
    if (size == 0) {
        return -1;
    }
    size_t used = 0;
    buffer[0] = '\0';
    const RecipeHeader& h = recipe.header;
    // The chain stops at the first piece that does not fit. The background is tried only when
    // given, and falls between the seed and the newline.
    if (!append(buffer, size, used, "painter-recipe %d size=%dx%d brushes=%d seed=%u",
                recipe_format_version(recipe), h.width, h.height, h.brushes, h.seed) ||
        (h.backgroundGiven && !append(buffer, size, used, " background=#%02x%02x%02x",
                                      h.background[0], h.background[1], h.background[2])) ||
        !append(buffer, size, used, "\n")) {
        return -1;
    }
    // Filled only when the recipe has a scene, so the loop below passes it under the same
    // condition and null otherwise.
    char sceneLabel[maxSceneName + 16];
    if (recipe.sceneGiven) {
        scene_file_label(recipe.scene.name, sceneLabel, sizeof sceneLabel);
        if (!append_scene(buffer, size, used, recipe.scene)) {
            return -1;
        }
    }
    for (int i = 0; i < recipe.eventCount; i++) {
        if (!append_event(buffer, size, used, recipe.events[i],
                          recipe.sceneGiven ? sceneLabel : nullptr)) {
            return -1;
        }
    }
    return static_cast<long>(used);
}

long recipe_frames(const Recipe& recipe)
{
    long frames = 0;
    for (int i = 0; i < recipe.eventCount; i++) {
        if (recipe.events[i].kind == paintEvent) {
            frames += recipe.events[i].count;
        }
    }
    return frames;
}

// The text must end in a null, as strlen sets how much is written. The FileError is left
// untouched: the caller fills it from errno.
static bool write_text(FILE* file, void* context, FileError*)
{
    const char* text = static_cast<const char*>(context);
    const size_t n = strlen(text);
    return fwrite(text, 1, n, file) == n;
}

bool write_recipe_stream(FILE* file, const Recipe& recipe, FileError* error)
{
    char* text = new_recipe_text();
    if (text == nullptr) {
        return errno_error(error, ENOMEM);
    }
    bool ok = false;
    // The extra byte is for the terminator, so a text of exactly maxRecipeText characters still
    // fits.
    if (format_recipe(recipe, text, maxRecipeText + 1) < 0) {
        snprintf(error->reason, sizeof error->reason, "recipe longer than 1 MiB");
    } else {
        // Cleared first so that a short write that sets no errno is not reported with an older
        // call's error. Success means the stream took the bytes; some may still be in its buffer
        // until the caller flushes or closes it.
        errno = 0;
        ok = write_text(file, text, error) || errno_error(error, errno);
    }
    free(text);
    return ok;
}
