// Recipe text: parsing and writing; see recipe.h.
#include "painter/session/recipe.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "painter/brush/brush.h"
#include "painter/session/commands.h"

// Turns recipe text into a Recipe and back. parse_recipe cuts the text into lines, takes the first
// that is neither blank nor a # comment as the header, and makes one event of each later one, in
// file order. The line and word readers share a ParseState, and the first refusal ends the parse
// with a single message. format_recipe writes the same words back. save_recipe and load_recipe put
// the two behind a file and share the static buffer recipeText, so they must not run at the same
// time on two threads.
static const char headerWord[] = "painter-recipe";
static const int maxLine = 512;  // longest line, in bytes, that parsing takes

// Words of the commands that take no argument, and their events.
struct PlainCommand {
    const char* word;
    RecipeEventKind kind;
};

// format_recipe writes these words from its own switch, so a word changed or added here must be
// changed there as well.
static const PlainCommand plainCommands[] = {
    {"pause", pauseEvent},
    {"resume", resumeEvent},
    {"leave-rotate", leaveRotateEvent},
};

// Where parsing is and what it found wrong.
struct ParseState {
    const char* fileName;
    int line;
    char* message;
    size_t messageSize;
};

// Returns false so that a caller can refuse and return in one statement. format must hold exactly
// one %s for detail; a refusal without a detail passes "%s" and its whole text as detail.
static bool fail(ParseState& state, const char* format, const char* detail)
{
    char reason[maxLine + 128];
    snprintf(reason, sizeof reason, format, detail);
    snprintf(state.message, state.messageSize, "%s:%d: %s", state.fileName, state.line, reason);
    return false;
}

// Whole number of at most 12 digits with an optional minus sign; the whole
// word must be the number. Read as long long, which holds every seed where
// long is 32 bits (WebAssembly).
static bool whole_number(const char* word, long long& value)
{
    const char* p = word[0] == '-' ? word + 1 : word;
    const size_t digits = strlen(p);
    // Twelve digits cannot overflow a long long, so strtoll below needs no range check. A "-"
    // alone has no digits and is refused here.
    if (digits == 0 || digits > 12) {
        return false;
    }
    for (size_t i = 0; i < digits; i++) {
        if (!isdigit(static_cast<unsigned char>(p[i]))) {
            return false;
        }
    }
    value = strtoll(word, nullptr, 10);
    return true;
}

// The same for numbers a long holds (counts and sizes stay far below 2^31);
// a larger one reads as one past the largest long, beyond every limit.
static bool whole_number(const char* word, long& value)
{
    long long wide = 0;
    if (!whole_number(word, wide)) {
        return false;
    }
    const long long largest = static_cast<long long>(LONG_MAX);
    const long long smallest = static_cast<long long>(LONG_MIN);
    // With a 32-bit long, 999999999999 becomes 2147483647; with a 64-bit long nothing is clamped.
    value = static_cast<long>(wide > largest ? largest : (wide < smallest ? smallest : wide));
    return true;
}

// Splits line in place into at most maxWords blank-separated words; returns
// how many, or maxWords + 1 when there are more.
static int split_words(char* line, char* words[], int maxWords)
{
    int count = 0;
    char* p = line;
    while (*p != '\0') {
        // The zeros written over blanks end the word before them, so the words are pointers into
        // line and last only as long as it does.
        while (*p == ' ' || *p == '\t') {
            *p++ = '\0';
        }
        if (*p == '\0') {
            break;
        }
        if (count == maxWords) {
            return maxWords + 1;
        }
        words[count++] = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            p++;
        }
    }
    return count;
}

// "WxH" with both sides in 1..maxRecipeSize.
static bool parse_size(const char* text, int& width, int& height)
{
    char w[16];
    const char* x = strchr(text, 'x');
    // The width may take 15 bytes, which leaves one for the terminator; a longer one is refused
    // before the copy.
    if (x == nullptr || x - text >= static_cast<long>(sizeof w)) {
        return false;
    }
    memcpy(w, text, x - text);
    w[x - text] = '\0';
    long a = 0;
    long b = 0;
    // Both sides go into locals first, so a refused size leaves width and height as they were. In
    // "640x480x2" the second side reads "480x2" and fails on the x.
    if (!whole_number(w, a) || !whole_number(x + 1, b) || a < 1 || b < 1 || a > maxRecipeSize ||
        b > maxRecipeSize) {
        return false;
    }
    width = static_cast<int>(a);
    height = static_cast<int>(b);
    return true;
}

static bool parse_header(char* line, RecipeHeader& header, ParseState& state)
{
    char* words[6];
    const int count = split_words(line, words, 5);
    if (count < 1 || strcmp(words[0], headerWord) != 0) {
        return fail(state, "not a recipe: the first line must start with \"%s\"", headerWord);
    }
    long version = 0;
    if (count < 2 || !whole_number(words[1], version)) {
        return fail(state, "%s", "the header has no format version");
    }
    if (version != recipeVersion) {
        return fail(state, "format version %s is not 1, the one this program reads", words[1]);
    }
    bool haveSize = false;
    bool haveBrushes = false;
    bool haveSeed = false;
    // count can be 6 while only words[0] to words[4] are filled, hence the second bound.
    for (int i = 2; i < count && i <= 4; i++) {
        // The first = splits the word. Once it is overwritten, words[i] is the key alone, for the
        // comparisons and the last refusal.
        char* value = strchr(words[i], '=');
        if (value == nullptr) {
            return fail(state, "header setting \"%s\" is not key=value", words[i]);
        }
        *value++ = '\0';
        long number = 0;
        // A key seen before fails its have flag and falls through to the last branch, so repeated
        // and unknown keys share one refusal.
        if (strcmp(words[i], "size") == 0 && !haveSize) {
            if (!parse_size(value, header.width, header.height)) {
                return fail(state, "size \"%s\" is not WxH with sides from 1 to 100000", value);
            }
            haveSize = true;
        } else if (strcmp(words[i], "brushes") == 0 && !haveBrushes) {
            if (!whole_number(value, number) || number < 1 || number > maxBrushes) {
                return fail(state, "brushes \"%s\" is not a whole number from 1 to 4000", value);
            }
            header.brushes = static_cast<int>(number);
            haveBrushes = true;
        } else if (strcmp(words[i], "seed") == 0 && !haveSeed) {
            long long seed = 0;
            if (!whole_number(value, seed) || seed < 0 || seed > 4294967295LL) {
                return fail(state, "seed \"%s\" is not a whole number from 0 to 4294967295",
                            value);
            }
            header.seed = static_cast<unsigned int>(seed);
            haveSeed = true;
        } else {
            return fail(state, "unknown or repeated header setting \"%s\"", words[i]);
        }
    }
    if (count > 5 || !haveSize || !haveBrushes || !haveSeed) {
        return fail(state, "%s", "the header needs size=WxH brushes=N seed=N, each once");
    }
    return true;
}

// A count argument in 1..max.
static bool parse_count(const char* word, long max, long& value, ParseState& state)
{
    if (!whole_number(word, value)) {
        return fail(state, "\"%s\" is not a whole number", word);
    }
    if (value < 1) {
        return fail(state, "count %s is not positive", word);
    }
    if (value > max) {
        char detail[64];
        // fail takes a single string, so word and limit are joined first. word passed whole_number
        // and has at most 13 characters, which fits detail with room for the limit.
        snprintf(detail, sizeof detail, "%s is beyond the limit of %ld", word, max);
        return fail(state, "count %s", detail);
    }
    return true;
}

static bool parse_turn_offset(const char* word, int& offset, ParseState& state)
{
    long value = 0;
    if (!whole_number(word, value)) {
        return fail(state, "turn \"%s\" is not a whole number", word);
    }
    if (value < -maxTurn || value > maxTurn) {
        return fail(state, "turn %s is beyond the limit of 10000 pixels", word);
    }
    offset = static_cast<int>(value);
    return true;
}

// The menu label is the rest of the line after "menu ", trailing blanks off.
static bool parse_menu(const char* label, RecipeEvent& event, ParseState& state)
{
    const int value = find_command(label);
    if (value < 0) {
        return fail(state, "unknown menu label \"%s\"", label);
    }
    if (value == saveImageCommand || value == exitCommand) {
        return fail(state, "menu \"%s\" does not change the picture and cannot be replayed", label);
    }
    event.kind = menuEvent;
    event.a = value;
    return true;
}

// line must hold at least one non-blank character, because words[0] is read without looking at
// count; parse_recipe skips blank lines first.
static bool parse_command(char* line, RecipeEvent& event, ParseState& state)
{
    event = RecipeEvent{paintEvent, 0, 0, 0};
    while (*line == ' ' || *line == '\t') {
        line++;
    }
    // Menu lines are taken before the split, since a label may contain blanks and split_words
    // would write zeros into it.
    if (strncmp(line, "menu ", 5) == 0 || strncmp(line, "menu\t", 5) == 0) {
        char* label = line + 5;
        while (*label == ' ' || *label == '\t') {
            label++;
        }
        return parse_menu(label, event, state);
    }
    char* words[4];
    const int count = split_words(line, words, 3);
    for (const PlainCommand& c : plainCommands) {
        if (strcmp(words[0], c.word) == 0) {
            if (count != 1) {
                return fail(state, "\"%s\" takes no argument", c.word);
            }
            event.kind = c.kind;
            return true;
        }
    }
    if (strcmp(words[0], "paint") == 0) {
        if (count != 2) {
            return fail(state, "%s", "\"paint\" takes one count of frames");
        }
        event.kind = paintEvent;
        return parse_count(words[1], maxPaintCount, event.count, state);
    }
    if (strcmp(words[0], "turn") == 0) {
        if (count != 3) {
            return fail(state, "%s", "\"turn\" takes two offsets, dx and dy");
        }
        event.kind = turnEvent;
        return parse_turn_offset(words[1], event.a, state) &&
               parse_turn_offset(words[2], event.b, state);
    }
    if (strcmp(words[0], "resize") == 0) {
        RecipeHeader size;
        if (count != 2 || !parse_size(words[1], size.width, size.height)) {
            return fail(state, "%s", "\"resize\" takes the new size as WxH");
        }
        event.kind = resizeEvent;
        event.a = size.width;
        event.b = size.height;
        return true;
    }
    if (strcmp(words[0], "menu") == 0) {
        return fail(state, "%s", "\"menu\" needs a label");
    }
    return fail(state, "unknown command \"%s\"", words[0]);
}

// Cuts the next line out of text into line; false at the end of the text or
// for a line that is too long or not text.
static bool next_line(const char*& p, const char* end, char* line, ParseState& state, bool& bad)
{
    // Tells the two false returns apart: the end of the text leaves bad false, a refused line sets
    // it and writes the message.
    bad = false;
    if (p >= end) {
        return false;
    }
    size_t n = 0;
    while (p < end && *p != '\n') {
        const unsigned char c = static_cast<unsigned char>(*p++);
        // p is already past c, so *p is the byte after it. A carriage return right before a
        // newline or the end is dropped, as in "pause\r\n"; elsewhere it is refused as a control
        // byte.
        if (c == '\r' && (p == end || *p == '\n')) {
            continue;
        }
        // c is unsigned so that bytes from 128 up, as in UTF-8 text, do not compare below a space.
        if ((c < ' ' && c != '\t') || c == 127) {
            bad = true;
            fail(state, "%s", "not text (a control byte)");
            return false;
        }
        // One byte is kept for the terminator, so a line can hold 511 bytes; trailing blanks
        // count, because they are cut only afterwards.
        if (n + 1 >= static_cast<size_t>(maxLine)) {
            bad = true;
            fail(state, "%s", "line too long");
            return false;
        }
        line[n++] = static_cast<char>(c);
    }
    if (p < end) {
        p++;  // the newline
    }
    while (n > 0 && (line[n - 1] == ' ' || line[n - 1] == '\t')) {
        n--;
    }
    line[n] = '\0';
    return true;
}

// A # starts a comment only as the first non-blank character. In "pause # now" it is an argument,
// and parse_command refuses the line.
static bool is_blank_or_comment(const char* line)
{
    while (*line == ' ' || *line == '\t') {
        line++;
    }
    return *line == '\0' || *line == '#';
}

// Fills recipe as it goes, so after a false return its header and events may be partly replaced.
bool parse_recipe(const char* text, size_t length, const char* fileName, Recipe& recipe,
                  char* message, size_t messageSize)
{
    ParseState state = {fileName, 0, message, messageSize};
    if (length > maxRecipeText) {
        snprintf(message, messageSize, "%s: too long for a recipe (over 1 MiB)", fileName);
        return false;
    }
    const char* p = text;
    const char* end = text + length;
    char line[maxLine];
    bool bad = false;
    bool haveHeader = false;
    long frames = 0;
    recipe.eventCount = 0;
    while (true) {
        state.line++;
        if (!next_line(p, end, line, state, bad)) {
            break;
        }
        if (is_blank_or_comment(line)) {
            continue;
        }
        if (!haveHeader) {
            if (!parse_header(line, recipe.header, state)) {
                return false;
            }
            haveHeader = true;
            continue;
        }
        if (recipe.eventCount == maxRecipeEvents) {
            return fail(state, "%s", "more than 20000 commands");
        }
        // The event is parsed straight into the next free slot, which becomes part of the recipe
        // only when eventCount is raised below.
        RecipeEvent& event = recipe.events[recipe.eventCount];
        if (!parse_command(line, event, state)) {
            return false;
        }
        if (event.kind == paintEvent) {
            frames += event.count;
            if (frames > maxRecipeFrames) {
                return fail(state, "%s", "more than 1000000000 frames in all");
            }
        }
        recipe.eventCount++;
    }
    if (bad) {
        return false;
    }
    if (!haveHeader) {
        state.line = 1;
        return fail(state, "not a recipe: no \"%s\" header line", headerWord);
    }
    return true;
}

// Appends formatted text; false when it does not fit.
static bool append(char* buffer, size_t size, size_t& used, const char* format, long a, long b)
{
    const int n = snprintf(buffer + used, size - used, format, a, b);
    // snprintf returns the length without the terminator, so n must stay below the free space:
    // "pause\n" is 6 bytes and needs 7.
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

long format_recipe(const Recipe& recipe, char* buffer, size_t size)
{
    if (size == 0) {
        return -1;
    }
    size_t used = 0;
    buffer[0] = '\0';
    const RecipeHeader& h = recipe.header;
    // The version is spelled out here, so it has to change together with recipeVersion, which
    // parse_header compares with.
    const int n = snprintf(buffer, size, "painter-recipe 1 size=%dx%d brushes=%d seed=%u\n",
                           h.width, h.height, h.brushes, h.seed);
    if (n < 0 || static_cast<size_t>(n) >= size) {
        return -1;
    }
    used = static_cast<size_t>(n);
    for (int i = 0; i < recipe.eventCount; i++) {
        const RecipeEvent& e = recipe.events[i];
        bool ok = true;
        switch (e.kind) {
        case paintEvent:
            ok = append(buffer, size, used, "paint %ld\n", e.count, 0);
            break;
        case pauseEvent:
            ok = append(buffer, size, used, "pause\n", 0, 0);
            break;
        case resumeEvent:
            ok = append(buffer, size, used, "resume\n", 0, 0);
            break;
        case leaveRotateEvent:
            ok = append(buffer, size, used, "leave-rotate\n", 0, 0);
            break;
        case turnEvent:
            ok = append(buffer, size, used, "turn %ld %ld\n", e.a, e.b);
            break;
        case resizeEvent:
            ok = append(buffer, size, used, "resize %ldx%ld\n", e.a, e.b);
            break;
        case menuEvent: {
            const char* label = command_label(e.a);
            char format[32];
            // append takes numbers only, so the label has its own call. The trimmed length is
            // written into the format as a precision: a label of 6 characters plus blanks gives
            // "menu %.6s\n".
            snprintf(format, sizeof format, "menu %%.%ds\n", label != nullptr ? trimmed(label) : 0);
            const int n = snprintf(buffer + used, size - used, format, label != nullptr ? label : "");
            ok = n >= 0 && static_cast<size_t>(n) < size - used;
            if (ok) {
                used += static_cast<size_t>(n);
            }
            break;
        }
        }
        if (!ok) {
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

// The text of a recipe being read or written.
static char recipeText[maxRecipeText + 1];

// The callback for write_file_atomically; context is the recipe text, whose terminator from
// format_recipe gives its length. A short write counts as a failure.
static bool write_text(FILE* file, void* context, FileError*)
{
    const char* text = static_cast<const char*>(context);
    const size_t n = strlen(text);
    return fwrite(text, 1, n, file) == n;
}

bool save_recipe(const char* path, const Recipe& recipe, FileError* error)
{
    // The text is complete before any file is written, so a recipe that is too long leaves the one
    // at path as it was.
    if (format_recipe(recipe, recipeText, sizeof recipeText) < 0) {
        snprintf(error->reason, sizeof error->reason, "recipe longer than 1 MiB");
        return false;
    }
    return write_file_atomically(path, write_text, recipeText, error);
}

static const unsigned char pngSignature[8] = {137, 'P', 'N', 'G', 13, 10, 26, 10};

// Reads up to maxRecipeText + 1 bytes, so a longer file shows as too long.
static bool read_text_file(FILE* f, size_t& length)
{
    length = fread(recipeText, 1, maxRecipeText + 1, f);
    return ferror(f) == 0;
}

// What the file holds decides, not its name: a PNG is asked for the recipe text stored in it,
// other bytes are taken as the recipe itself.
bool load_recipe(const char* path, Recipe& recipe, char* message, size_t messageSize)
{
    FILE* f = fopen(path, "rb");
    if (f == nullptr) {
        snprintf(message, messageSize, "%s: %s", path, strerror(errno));
        return false;
    }
    size_t length = 0;
    const bool read = read_text_file(f, length);
    // fclose may change errno, so it is kept before the file is closed.
    const int readError = errno;
    fclose(f);
    if (!read) {
        snprintf(message, messageSize, "%s: %s", path, strerror(readError));
        return false;
    }
    // The length test keeps bytes left in recipeText by an earlier use out of the comparison. Only
    // the start matters here, so a PNG larger than the buffer is recognised too.
    if (length >= sizeof pngSignature && memcmp(recipeText, pngSignature, sizeof pngSignature) == 0) {
        FileError error;
        if (!read_png_text(path, recipeTextKey, recipeText, sizeof recipeText, &error)) {
            snprintf(message, messageSize, "%s: %s", path, error.reason);
            return false;
        }
        length = strlen(recipeText);
    }
    return parse_recipe(recipeText, length, path, recipe, message, messageSize);
}
