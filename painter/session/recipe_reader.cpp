// Recipe text read: the header, the commands and the scene block; see
// recipe.h (and recipe_states.h for the states the commands pass through).
#include "painter/session/recipe.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/size_text.h"
#include "common/text_escape.h"
#include "common/text_lines.h"
#include "painter/brush/brush.h"
#include "painter/shading/view.h"
#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"
#include "painter/session/recipe_states.h"
#include "painter/session/settings.h"

// Turns recipe text into a Recipe in one pass, a line at a time. parse_recipe copies each line
// into its own buffer and hands it to the reader for its form: parse_header for the first line
// that counts, add_scene_line and read_model_line for a scene and its models, parse_command for
// the rest. Each event then goes through follow_window_states, which refuses one that does not fit
// the state left by the events before it, so the order of lines matters. A ParseState travels
// through the calls; a refusal writes its message through it, and the false return ends the parse.
static const char headerWord[] = "painter-recipe";
// parse_recipe refuses a line of 512 bytes or more, so 511 is the longest taken. Lines inside an
// open scene block are exempt and have only the line buffer's limit. fail and parse_menu size
// their buffers from this value.
static const int maxLine = 512;  // longest line, in bytes, that parsing takes

// Words of the commands that take no argument, and their events.
struct PlainCommand {
    const char* word;
    RecipeEventKind kind;
};

// parse_command tries these rows before the commands with arguments. A row needs nothing but the
// kind, since the event's other fields stay zero.
static const PlainCommand plainCommands[] = {
    {"pause", pauseEvent},
    {"resume", resumeEvent},
    {"leave-rotate", leaveRotateEvent},
};

// Where parsing is and what it found wrong.
struct ParseState {
    const char* fileName;
    // Counted from 1. parse_recipe raises it before each read, so a message names the right line
    // even when the read itself fails.
    int line;
    // The caller's buffer, written by fail and, for faults inside a scene, directly by
    // parse_scene_text.
    char* message;
    size_t messageSize;
};

// The message "FILE:LINE: reason", the file name and the detail (a word or
// label of the line) with their control characters escaped.
static bool fail(ParseState& state, const char* format, const char* detail)
{
    // Four bytes for each byte of the longest line, as an escaped control character takes more
    // room than the character itself.
    char shownDetail[maxLine * 4];
    char reason[sizeof shownDetail + 128];
    char shownName[maxShownFileName];
    escape_control_chars(detail, shownDetail, sizeof shownDetail);
    escape_control_chars(state.fileName, shownName, sizeof shownName);
    // The format takes one string argument. Words from the recipe therefore go in as the detail,
    // where a '%' has no effect, and a fixed reason is passed as the detail of a plain "%s".
    snprintf(reason, sizeof reason, format, shownDetail);
    snprintf(state.message, state.messageSize, "%s:%d: %s", shownName, state.line, reason);
    // The constant result lets a caller report and give up in one statement, "return fail(...)".
    return false;
}

// Whole number of at most 12 digits with an optional minus sign; the whole
// word must be the number. Read as long long, which holds every seed where
// long is 32 bits (WebAssembly).
static bool whole_number(const char* word, long long& value)
{
    const char* p = word[0] == '-' ? word + 1 : word;
    const size_t digits = strlen(p);
    // Twelve digits, at most 999999999999, fit a long long, so strtoll cannot overflow below. An
    // empty word and a lone "-" have no digits and are refused here; "+5" is refused in the loop,
    // '+' being no digit.
    if (digits == 0 || digits > 12) {
        return false;
    }
    for (size_t i = 0; i < digits; i++) {
        // isdigit is undefined for negative values, which bytes above 127 become where char is
        // signed, hence the cast.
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
    // Where long is 32 bits, a plain cast could turn 4294967297 into 1, which would pass the
    // callers' limits. Clamped, it becomes 2147483647 and is refused by them.
    value = static_cast<long>(wide > largest ? largest : (wide < smallest ? smallest : wide));
    return true;
}

static bool parse_header(char* line, RecipeHeader& header, ParseState& state)
{
    // Six places hold the longest valid header: the opening word, the version and four settings.
    TextWord words[6];
    const int count = split_text_words(line, words, 6, false, nullptr);
    if (count < 1 || strcmp(words[0].text, headerWord) != 0) {
        return fail(state, "not a recipe: the first line must start with \"%s\"", headerWord);
    }
    long version = 0;
    if (count < 2 || !whole_number(words[1].text, version)) {
        return fail(state, "%s", "the header has no format version");
    }
    if (version < windowRecipeVersion || version > recipeVersion) {
        return fail(state, "format version %s is not 1 or 2, the ones this program reads",
                    words[1].text);
    }
    // The flags do two jobs: a key whose flag is already set falls through to the last branch as
    // repeated, and the check after the loop finds the keys that did not come.
    bool haveSize = false;
    bool haveBrushes = false;
    bool haveSeed = false;
    // Cleared because the caller's header may hold an earlier recipe's background, which would
    // make this one look repeated.
    header.backgroundGiven = false;
    // count can exceed the six entries of words, so the index is bounded here and the surplus is
    // refused after the loop.
    for (int i = 2; i < count && i <= 5; i++) {
        // The word is cut in two at its first '=', in place: "seed=1" becomes "seed" and "1".
        char* value = strchr(words[i].text, '=');
        if (value == nullptr) {
            return fail(state, "header setting \"%s\" is not key=value", words[i].text);
        }
        *value++ = '\0';
        long number = 0;
        if (strcmp(words[i].text, "size") == 0 && !haveSize) {
            if (!read_size_text(value, widthByHeight, maxRecipeSize, header.width,
                                header.height)) {
                return fail(state, "size \"%s\" is not WxH with sides from 1 to 100000", value);
            }
            haveSize = true;
        } else if (strcmp(words[i].text, "brushes") == 0 && !haveBrushes) {
            if (!whole_number(value, number) || number < 1 || number > maxBrushes) {
                char format[64];
                // The doubled percent sign comes out as "%s", so this call fills in only the limit
                // and fail fills in the word.
                snprintf(format, sizeof format,
                         "brushes \"%%s\" is not a whole number from 1 to %d", maxBrushes);
                return fail(state, format, value);
            }
            header.brushes = static_cast<int>(number);
            haveBrushes = true;
        } else if (strcmp(words[i].text, "seed") == 0 && !haveSeed) {
            long long seed = 0;
            // 4294967295 is the largest 32-bit unsigned value. The range is checked while the
            // number is still a long long, since the cast below would wrap a larger one.
            if (!whole_number(value, seed) || seed < 0 || seed > 4294967295LL) {
                return fail(state, "seed \"%s\" is not a whole number from 0 to 4294967295",
                            value);
            }
            header.seed = static_cast<unsigned int>(seed);
            haveSeed = true;
        } else if (strcmp(words[i].text, "background") == 0 && !header.backgroundGiven) {
            if (!read_colour_bytes(value, header.background)) {
                return fail(state, "%s", colour_refusal("background", value).c_str());
            }
            header.backgroundGiven = true;
        } else {
            return fail(state, "unknown or repeated header setting \"%s\"", words[i].text);
        }
    }
    // The background is left out of this test, being optional.
    if (count > 6 || !haveSize || !haveBrushes || !haveSeed) {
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
        // fail takes a single detail, so the word and the limit are joined first. The word has
        // passed whole_number and has at most 13 characters, so 64 bytes are enough.
        char detail[64];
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
    // Both directions are limited before the cast to int: -10000 is taken, -10001 is not.
    if (value < -maxTurn || value > maxTurn) {
        return fail(state, "turn %s is beyond the limit of 10000 pixels", word);
    }
    offset = static_cast<int>(value);
    return true;
}

// The menu label is the rest of the line after "menu ", trailing blanks off.
static bool parse_menu(const char* label, const char* sceneLabel, RecipeEvent& event,
                       ParseState& state)
{
    const int value = find_command(label);
    // The built-in labels are looked up first, so a scene named like one of them cannot take over
    // its line. sceneLabel is null when the recipe has no scene.
    if (sceneLabel != nullptr && value < 0 && same_label(label, sceneLabel)) {
        // The event holds the same id whatever the scene is called; the name stays in the recipe's
        // scene.
        event = menu_event(sceneFileSceneId);
        return true;
    }
    // Submenus are searched only to give a better message: the line is refused either way, but
    // this one can list the entries to choose from.
    const int place = value < 0 ? find_sub_menu(label) : -1;
    if (place >= 0) {
        char shownLabel[maxLine * 4];
        char entries[1024];
        char reason[sizeof shownLabel + sizeof entries + 64];
        escape_control_chars(label, shownLabel, sizeof shownLabel);
        sub_menu_entry_list(static_cast<MenuPlace>(place), entries, sizeof entries);
        snprintf(reason, sizeof reason, "\"%s\" is a submenu; give one of its entries: %s",
                 shownLabel, entries);
        return fail(state, "%s", reason);
    }
    if (value < 0) {
        return fail(state, "unknown menu label \"%s\"", label);
    }
    if (value == saveImageCommand || value == exitCommand) {
        return fail(state, "menu \"%s\" does not change the picture and cannot be replayed", label);
    }
    event = menu_event(value);
    return true;
}

// A number of the view in min..max, read as strtof reads it.
static bool parse_view_number(const char* word, float min, float max, const char* what,
                              float& value, ParseState& state)
{
    char* end = nullptr;
    const float v = strtof(word, &end);
    // The test is written as "not inside the range" so that NaN, which fails both comparisons, is
    // refused too. "1.8x" is refused because strtof stops at the x.
    if (end == word || *end != '\0' || !(v >= min && v <= max)) {
        char range[96];
        snprintf(range, sizeof range, "%s \"%s\" is not a number from %g to %g", what, word,
                 static_cast<double>(min), static_cast<double>(max));
        return fail(state, "%s", range);
    }
    value = v;
    return true;
}

// "set NAME VALUE": a setting of settings.h in its range.
static bool parse_set(int count, const TextWord words[], RecipeEvent& event, ParseState& state)
{
    if (count != 3) {
        return fail(state, "%s", "\"set\" takes a setting's name and its value");
    }
    const int index = find_setting(words[1].text);
    if (index < 0) {
        return fail(state, "unknown setting \"%s\"", words[1].text);
    }
    char reason[160];
    // The value goes straight into the event. After a failure the event is half filled, which does
    // no harm because parse_recipe has not counted it.
    if (!read_setting_value(settingTable[index], words[2].text, event.value, reason, sizeof reason)) {
        return fail(state, "%s", reason);
    }
    event.kind = setEvent;
    event.setting = index;
    return true;
}

static bool parse_command(char* line, const char* sceneLabel, RecipeEvent& event,
                          ParseState& state)
{
    // The event is a slot of the recipe's array and may hold old values. same_event compares every
    // field, so the fields a kind does not use must be zero.
    event = RecipeEvent{};
    while (*line == ' ' || *line == '\t') {
        line++;
    }
    // Taken before the line is split into words, as a label such as "Save Image" contains blanks.
    if (strncmp(line, "menu ", 5) == 0 || strncmp(line, "menu\t", 5) == 0) {
        char* label = line + 5;
        while (*label == ' ' || *label == '\t') {
            label++;
        }
        return parse_menu(label, sceneLabel, event, state);
    }
    TextWord words[3];
    const int count = split_text_words(line, words, 3, false, nullptr);
    for (const PlainCommand& c : plainCommands) {
        if (strcmp(words[0].text, c.word) == 0) {
            if (count != 1) {
                return fail(state, "\"%s\" takes no argument", c.word);
            }
            event.kind = c.kind;
            return true;
        }
    }
    if (strcmp(words[0].text, "paint") == 0) {
        if (count != 2) {
            return fail(state, "%s", "\"paint\" takes one count of frames");
        }
        event.kind = paintEvent;
        return parse_count(words[1].text, maxPaintCount, event.count, state);
    }
    if (strcmp(words[0].text, "turn") == 0) {
        if (count != 3) {
            return fail(state, "%s", "\"turn\" takes two offsets, dx and dy");
        }
        event.kind = turnEvent;
        // The second offset is read only when the first was good, so the message is about the
        // first bad word.
        return parse_turn_offset(words[1].text, event.dx, state) &&
               parse_turn_offset(words[2].text, event.dy, state);
    }
    if (strcmp(words[0].text, "resize") == 0) {
        // Only the width and height of this header are used, as a place for read_size_text to
        // write to.
        RecipeHeader size;
        if (count != 2 ||
            !read_size_text(words[1].text, widthByHeight, maxRecipeSize, size.width, size.height)) {
            return fail(state, "%s", "\"resize\" takes the new size as WxH");
        }
        event.kind = resizeEvent;
        event.width = size.width;
        event.height = size.height;
        return true;
    }
    if (strcmp(words[0].text, "set") == 0) {
        return parse_set(count, words, event, state);
    }
    if (strcmp(words[0].text, "zoom") == 0) {
        if (count != 2) {
            return fail(state, "%s", "\"zoom\" takes one number");
        }
        event.kind = zoomEvent;
        return parse_view_number(words[1].text, minZoom, maxZoom, "zoom", event.value, state);
    }
    if (strcmp(words[0].text, "shift") == 0) {
        if (count != 3) {
            return fail(state, "%s", "\"shift\" takes two numbers, across and up");
        }
        event.kind = shiftEvent;
        return parse_view_number(words[1].text, -maxShift, maxShift, "shift", event.across, state) &&
               parse_view_number(words[2].text, -maxShift, maxShift, "shift", event.up, state);
    }
    if (strcmp(words[0].text, "background") == 0) {
        unsigned char bytes[3];
        if (count != 2 || !read_colour_bytes(words[1].text, bytes)) {
            return fail(state, "\"background\" takes one colour, %s", colourForms);
        }
        event.kind = backgroundEvent;
        // Red goes in the high byte: #203040 gives 0x20 << 16 | 0x30 << 8 | 0x40, which is
        // 0x203040.
        event.colour = bytes[0] << 16 | bytes[1] << 8 | bytes[2];
        return true;
    }
    // A bare "menu" gets here; with a blank after it, the line was taken at the top.
    if (strcmp(words[0].text, "menu") == 0) {
        return fail(state, "%s", "\"menu\" needs a label");
    }
    return fail(state, "unknown command \"%s\"", words[0].text);
}

// The scene block being read: open from the line after "scene-file".
struct SceneBlock {
    bool open;
    // The recipe line that holds the scene's first line, one after the "scene-file" line.
    int firstLine;
};

// Whether line is word alone or word and more after a blank.
static bool is_word(const char* line, const char* word)
{
    const size_t n = strlen(word);
    // line[n] is read only when the first n bytes matched, so it is at worst the ending zero. The
    // test keeps "scene-files" from passing as "scene-file".
    return strncmp(line, word, n) == 0 &&
           (line[n] == '\0' || line[n] == ' ' || line[n] == '\t');
}

// "scene-file NAME": the name is the rest of the line, blanks around it off.
static bool read_scene_name(const char* line, SceneText& scene, ParseState& state)
{
    const char* name = line + strlen("scene-file");
    while (*name == ' ' || *name == '\t') {
        name++;
    }
    const size_t length = strlen(name);
    if (length == 0) {
        return fail(state, "%s", "\"scene-file\" needs the scene's name");
    }
    if (length >= static_cast<size_t>(maxSceneName)) {
        return fail(state, "%s", "the scene's name is longer than 255 bytes");
    }
    // The extra byte is the ending zero; the check above leaves room for it.
    memcpy(scene.name, name, length + 1);
    return true;
}

// Adds a scene line ("| TEXT", or "|" for an empty one) to the text.
static bool add_scene_line(const char* line, SceneText& scene, ParseState& state)
{
    const char* text = line + 1;
    if (*text != '\0' && *text != ' ') {
        return fail(state, "%s", "a scene line starts with \"| \" (or is \"|\" alone)");
    }
    // Only one blank is dropped, so the scene's own indentation survives: "|   x" adds "  x".
    if (*text == ' ') {
        text++;
    }
    const size_t n = strlen(text);
    // A line that fills the text goes in without its newline, as the last
    // line of a scene file of the largest size stands when the file ends
    // without one.
    const bool fills = scene.length + n == sizeof scene.text &&
                       (scene.length == 0 || scene.text[scene.length - 1] == '\n');
    // With 6 bytes left, a line of 5 goes in with its newline, a line of 6 fills the text without
    // one, and a line of 7 is refused.
    if (scene.length + n + 1 > sizeof scene.text && !fills) {
        return fail(state, "%s", "the scene's text is larger than a scene file (over 64 KiB)");
    }
    memcpy(scene.text + scene.length, text, n);
    scene.length += n;
    if (!fills) {
        scene.text[scene.length++] = '\n';
    }
    return true;
}

// "scene-folder PATH" (the rest of the line) and "model-sha256 DIGEST FILE"
// after a scene's text: where its models are found and the digests they
// must have. 1 for such a line read, 0 for one refused (the message
// written), -1 for any other line.
static int read_model_line(const char* line, SceneModelFiles& files, ParseState& state)
{
    const bool folder = is_word(line, "scene-folder");
    if (!folder && !is_word(line, "model-sha256")) {
        return -1;
    }
    const char* rest = line + strlen(folder ? "scene-folder" : "model-sha256");
    while (*rest == ' ' || *rest == '\t') {
        rest++;
    }
    if (folder) {
        // An empty folder means none was given yet, which relies on parse_recipe resetting the
        // models at the "scene-file" line.
        if (files.folder[0] != '\0') {
            fail(state, "%s", "\"scene-folder\" comes once");
            return 0;
        }
        if (rest[0] != '/' || strlen(rest) >= static_cast<size_t>(maxSceneFolder)) {
            fail(state, "%s", "\"scene-folder\" takes an absolute folder");
            return 0;
        }
        snprintf(files.folder, sizeof files.folder, "%s", rest);
        return 1;
    }
    // Only lower-case digits count, so a digest with capitals stops short and fails the length
    // test below.
    const size_t digits = strspn(rest, "0123456789abcdef");
    const char* file = rest + digits;
    while (*file == ' ' || *file == '\t') {
        file++;
    }
    // file still equal to rest + digits means that no blank stood between the digest and the
    // file's name.
    if (digits != static_cast<size_t>(sha256Digits) || file == rest + digits || file[0] == '\0' ||
        strlen(file) >= static_cast<size_t>(maxModelName)) {
        fail(state, "%s", "\"model-sha256\" takes 64 hexadecimal digits and a file");
        return 0;
    }
    // Checked before the count is raised, so the index below stays inside the digests.
    if (files.digestCount == maxSceneModels) {
        fail(state, "%s", "more than 8 \"model-sha256\" lines");
        return 0;
    }
    ModelDigest& d = files.digests[files.digestCount++];
    // The precision stops the copy after the digest, as rest runs on to the file's name.
    snprintf(d.sha256, sizeof d.sha256, "%.*s", sha256Digits, rest);
    snprintf(d.file, sizeof d.file, "%s", file);
    return 1;
}

// Reads the scene's text as a scene file whose first line is the recipe's
// firstLine, its columns two to the right of the recipe's.
static bool check_scene(Recipe& recipe, int firstLine, ParseState& state)
{
    // The definition is parsed into the recipe itself and stays there after the check, ready for
    // start_painting.
    recipe.sceneDefinition.reset(new SceneDefinition);
    const SceneText& scene = recipe.scene;
    return parse_scene_text(scene.text, scene.length, ScenePlace{state.fileName, firstLine, 2},
                            *recipe.sceneDefinition, state.message, state.messageSize);
}

bool parse_recipe(const char* text, size_t length, const char* fileName, Recipe& recipe,
                  char* message, size_t messageSize)
{
    ParseState state = {fileName, 0, message, messageSize};
    if (length > maxRecipeText) {
        file_message(fileName, "too long for a recipe (over 1 MiB)", message, messageSize);
        return false;
    }
    const char* p = text;
    const char* end = text + length;
    // A scene line is "| " and a scene file's line.
    char line[maxSceneLine + 2];
    const char* fault = nullptr;
    bool haveHeader = false;
    long frames = 0;
    WindowStates states = startStates;
    SceneBlock block = {false, 0};
    char sceneLabel[maxSceneName + 16];
    // The recipe may have been used before, so whatever the checks below rely on is cleared first,
    // including an old scene definition.
    recipe.eventCount = 0;
    recipe.sceneGiven = false;
    recipe.scene.length = 0;
    recipe.sceneDefinition.reset();
    while (true) {
        state.line++;
        if (!read_text_line(p, end, line, sizeof line, "line too long", &fault)) {
            break;
        }
        // Scene lines are taken before the length, comment and command checks, so a '#' after the
        // bar reaches the scene's text unchanged.
        if (block.open && line[0] == '|') {
            if (!add_scene_line(line, recipe.scene, state)) {
                return false;
            }
            continue;
        }
        if (block.open && is_blank_or_comment(line)) {
            // Kept as an empty line: the scene's lines keep their numbers.
            if (!add_scene_line("|", recipe.scene, state)) {
                return false;
            }
            continue;
        }
        // The first other line ends the block. The scene is checked now, so its faults are
        // reported before any in later lines; then this same line goes on to be read as an
        // ordinary one.
        if (block.open) {
            block.open = false;
            if (!check_scene(recipe, block.firstLine, state)) {
                return false;
            }
        }
        if (strlen(line) >= static_cast<size_t>(maxLine)) {
            return fail(state, "%s", "line too long");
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
        if (is_word(line, "scene-file")) {
            // Since no event may come first, the label is known before any menu line that could
            // name the scene.
            if (recipe.sceneGiven || recipe.eventCount > 0) {
                return fail(state, "%s", "\"scene-file\" comes once, right after the header");
            }
            if (!read_scene_name(line, recipe.scene, state)) {
                return false;
            }
            recipe.sceneGiven = true;
            // Started afresh so that the folder and digests of an earlier recipe do not count as
            // given in this one.
            recipe.scene.models = SceneModelFiles{};
            recipe.scene.models.checked = true;
            scene_file_label(recipe.scene.name, sceneLabel, sizeof sceneLabel);
            block = SceneBlock{true, state.line + 1};
            continue;
        }
        if (line[0] == '|') {
            return fail(state, "%s", "a scene line outside a scene: \"scene-file\" comes first");
        }
        const int modelLine = read_model_line(line, recipe.scene.models, state);
        // The place is judged even when read_model_line refused the line, and this message then
        // replaces the one it wrote.
        if (modelLine >= 0 && (!recipe.sceneGiven || recipe.eventCount > 0)) {
            return fail(state, "%s", "a scene's models come right after its text");
        }
        if (modelLine == 0) {
            return false;
        }
        if (modelLine == 1) {
            continue;
        }
        // Checked before the slot is taken, as the array has no place beyond the last one.
        if (recipe.eventCount == maxRecipeEvents) {
            return fail(state, "%s", "more than 20000 commands");
        }
        RecipeEvent& event = recipe.events[recipe.eventCount];
        const char* label = recipe.sceneGiven ? sceneLabel : nullptr;
        if (!parse_command(line, label, event, state)) {
            return false;
        }
        const char* detail = nullptr;
        // Runs after the line's form is known to be good, and carries the window's states on to
        // the next event. A non-null result is the format of the refusal.
        const char* refusal = follow_window_states(event, label, states, &detail);
        if (refusal != nullptr) {
            return fail(state, refusal, detail);
        }
        if (event.kind == paintEvent) {
            // The sum cannot overflow a 32-bit long: it is at most 1000000000 before the addition
            // and one line adds at most 100000000, giving 1100000000.
            frames += event.count;
            if (frames > maxRecipeFrames) {
                return fail(state, "%s", "more than 1000000000 frames in all");
            }
        }
        // The event counts only from here, once its form, its place in the session and the frame
        // total have all passed.
        recipe.eventCount++;
    }
    // read_text_line returns false both at the end of the text and at a bad line; fault tells them
    // apart.
    if (fault != nullptr) {
        return fail(state, "%s", fault);
    }
    if (!haveHeader) {
        // The counter stands past the end by now, so the message is pointed at the first line,
        // where a header is expected.
        state.line = 1;
        return fail(state, "not a recipe: no \"%s\" header line", headerWord);
    }
    // A scene that runs to the end of the text had no later line to close its block, so it is
    // checked here.
    if (block.open && !check_scene(recipe, block.firstLine, state)) {
        return false;
    }
    return true;
}
