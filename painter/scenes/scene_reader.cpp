// Scene files read: their text parsed into definitions, and the files
// themselves; see scene_file.h.
#include "painter/scenes/scene_file.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/regular_file.h"
#include "common/text_escape.h"
#include "common/text_lines.h"
#include "painter/scenes/scene_rows.h"

// Reads scene text in one pass into a flat array of rows. parse_scene_text splits each line that
// is not blank or a comment into words and hands the first such line to parse_header, an "end" to
// close_group and the others to read_row. The Reader keeps a stack of open groups, pushed by
// open_group and popped by close_group, which notes in the group's row where its rows end. The
// first failure writes the message and stops the parse. The definition is prepared only after the
// whole text has passed.
static const int maxLineWords = 64;  // words of one line

// ---------------------------------------------------------------------------
// Words.

// Splits line in place into its words (a quoted one runs to the next '"');
// returns the count, or -1 with the message written (an unterminated quote,
// too many words).
static int split_words(char* line, TextWord words[], SceneParseState& state)
{
    int openQuote = 0;
    const int count = split_text_words(line, words, maxLineWords, true, &openQuote);
    // An open quote is reported first, since it is the one fault here with a column to point at.
    if (openQuote > 0) {
        fail_at(state, openQuote, "unterminated quote");
        return -1;
    }
    if (count > maxLineWords) {
        fail(state, "more than %d words on a line", maxLineWords);
        return -1;
    }
    return count;
}

// ---------------------------------------------------------------------------
// Rows and groups.

// A group being read: its row, the rows read into it so far.
struct OpenGroup {
    // Index of the group's own row in the scene's rows.
    int row;
    // Direct rows only: a group inside this one counts as one member, whatever it holds.
    int members;
    // Where the group was opened, for the message when its "end" is missing.
    int line;
};

// State of one parse. The entries groups[0] to groups[depth - 1] are the open groups, innermost
// last.
struct Reader {
    SceneDefinition* scene;
    OpenGroup groups[maxSceneGroupDepth];
    int depth;
    int topRows;  // rows read outside every group
};

static const char* group_word(SceneRowKind kind)
{
    return kind_form(kind).word;
}

// The innermost open group's kind, or groupRow at the top.
static SceneRowKind context_kind(const Reader& r)
{
    return r.depth == 0 ? groupRow : r.scene->rows[r.groups[r.depth - 1].row].kind;
}

// Counts rows read before the current one, so zero means the current row is the first in its
// place.
static int context_members(const Reader& r)
{
    return r.depth == 0 ? r.topRows : r.groups[r.depth - 1].members;
}

// Where a row stands: the join word it needs or must not have, the kinds a
// blend takes.
static bool check_place(const Reader& r, const KindForm& form, const TextWord* joinWord,
                        SceneParseState& state)
{
    const SceneRowKind context = context_kind(r);
    const bool first = context_members(r) == 0;
    // Rows of both blends are mixed and not joined, so they take no join word, and they cannot be
    // groups themselves.
    if (context == blendRow || context == pairBlendRow) {
        const char* word = group_word(context);
        if (joinWord != nullptr) {
            return fail(state, "a row of a %s takes no join word (\"%s\")", word, joinWord->text);
        }
        if (is_group_kind(form.kind)) {
            return fail(state, "a row of a %s cannot be a %s", word, form.word);
        }
        // The new row is not counted yet, so a count already at the limit means this one is too
        // many.
        if (context == blendRow && context_members(r) == maxBlendRows) {
            return fail(state, "a blend takes at most %d rows", maxBlendRows);
        }
        if (context == pairBlendRow && context_members(r) == 2) {
            return fail(state, "a pair-blend takes two rows");
        }
        return true;
    }
    // A first row has nothing before it to be joined to; from the second on, the join must be
    // named.
    if (first && joinWord != nullptr) {
        return fail(state, "the first row%s takes no join word (\"%s\")",
                    r.depth == 0 ? "" : " of a group", joinWord->text);
    }
    if (!first && joinWord == nullptr) {
        return fail(state,
                    "\"%s\" needs a join word first: union, intersect, subtract or union-outside",
                    form.word);
    }
    return true;
}

static bool open_group(Reader& r, SceneParseState& state)
{
    // Tested before the push, as groups has room for maxSceneGroupDepth entries.
    if (r.depth == maxSceneGroupDepth) {
        return fail(state, "groups nested deeper than %d", maxSceneGroupDepth);
    }
    // read_row has already counted the group's row, so it is the last one in the array.
    r.groups[r.depth++] = OpenGroup{r.scene->rowCount - 1, 0, state.line};
    return true;
}

static bool close_group(Reader& r, int wordCount, SceneParseState& state)
{
    if (wordCount != 1) {
        return fail(state, "\"end\" takes nothing after it");
    }
    if (r.depth == 0) {
        return fail(state, "\"end\" closes no group");
    }
    const OpenGroup& g = r.groups[r.depth - 1];
    SceneRow& row = r.scene->rows[g.row];
    const char* word = group_word(row.kind);
    if (g.members == 0) {
        return fail(state, "%s has no rows", word);
    }
    // check_place refuses a third row and an empty group was caught above, so any count but two is
    // one here.
    if (row.kind == pairBlendRow && g.members != 2) {
        return fail(state, "pair-blend has one row; it takes two");
    }
    // One past the group's last row, nested ones included: a group at row 2 holding rows 3 and 4
    // gets end 5. The printer walks by this index.
    row.end = r.scene->rowCount;
    r.depth--;
    return true;
}

// Builds the row in the first free slot of the scene and counts it only once its place, keys and
// values have passed. A row refused before that leaves rowCount as it was.
static bool read_row(Reader& r, TextWord words[], int count, SceneParseState& state)
{
    SceneDefinition& scene = *r.scene;
    int i = 0;
    const TextWord* joinWord = nullptr;
    JoinKind join = startJoin;
    // A quoted word is not taken as a join word, whatever it spells.
    if (!words[0].quoted && join_by_word(words[0].text, join)) {
        joinWord = &words[0];
        i = 1;
    }
    // True only for a line with a join word and nothing else, since a line has at least one word.
    if (i == count) {
        return fail(state, "\"%s\" needs a row kind after it", words[0].text);
    }
    if (words[i].quoted) {
        return fail(state, "quoted text belongs to an expression only");
    }
    const KindForm* form = kind_by_word(words[i].text);
    if (form == nullptr) {
        return fail(state, "unknown row kind \"%s\"", words[i].text);
    }
    if (!check_place(r, *form, joinWord, state)) {
        return false;
    }
    if (scene.rowCount == maxSceneRows) {
        return fail(state, "more than %d rows", maxSceneRows);
    }
    SceneRow& row = scene.rows[scene.rowCount];
    // Sets every field to its default, which is what optional keys left out of the row rely on.
    row = SceneRow{};
    row.kind = form->kind;
    row.join = join;
    row.component.kind = form->primitive;
    row.component.colour = defaultRowColour;
    i++;
    // The formula has to be taken here, because read_keys refuses quoted text where it expects a
    // key.
    if (form->kind == expressionRow) {
        if (i == count || !words[i].quoted) {
            return fail(state, "expression needs its formula in double quotes");
        }
        if (!read_formula(*r.scene, words[i], row, state)) {
            return false;
        }
        i++;
    }
    // Taken before open_group, so a row needs a weight because of the group it stands in, not
    // because it is a blend itself.
    const SceneRowKind context = context_kind(r);
    const bool inBlend = context == blendRow;
    if (!read_keys(*form, words, i, count, row, inBlend, state) || !check_row(row, state)) {
        return false;
    }
    scene.rowCount++;
    // The row is added to the group around it before open_group pushes a new one; the other way
    // round, a group would count as its own first member.
    if (r.depth == 0) {
        r.topRows++;
    } else {
        r.groups[r.depth - 1].members++;
    }
    if (is_group_kind(row.kind)) {
        return open_group(r, state);
    }
    return true;
}

static bool parse_header(TextWord words[], int count, SceneParseState& state)
{
    if (count < 1 || strcmp(words[0].text, sceneHeaderWord) != 0) {
        return fail(state, "not a scene file: the first line must be \"painter-scene 1\"");
    }
    // The digits-only test is stricter than decimal_syntax: "1.0" is a decimal number but not a
    // format version.
    if (count < 2 || !decimal_syntax(words[1].text) ||
        strspn(words[1].text, "0123456789") != strlen(words[1].text)) {
        return fail(state, "the header has no format version");
    }
    // Compared as text, so "01" is refused as another version.
    if (strcmp(words[1].text, "1") != 0) {
        return fail(state, "format version %s is not 1, the one this program reads",
                    words[1].text);
    }
    if (count > 2) {
        return fail(state, "the header is \"painter-scene 1\" and nothing more");
    }
    return true;
}

bool parse_scene_text(const char* text, size_t length, const ScenePlace& place,
                      SceneDefinition& scene, char* message, size_t messageSize)
{
    char shownName[maxShownFileName];
    escape_control_chars(place.fileName, shownName, sizeof shownName);
    // The loop adds one before each read, so the count starts one short of the first line.
    SceneParseState state = {shownName, place.firstLine - 1, message, messageSize, place.columnShift};
    // Clears what an earlier parse left. A later failure can leave some rows in the scene, so it
    // may be used only after true is returned.
    clear_scene_definition(scene);
    if (length > maxSceneFileBytes) {
        snprintf(message, messageSize, "%s: too large for a scene file (over 64 KiB)",
                 shownName);
        return false;
    }
    Reader r = {};
    r.scene = &scene;
    const char* p = text;
    const char* end = text + length;
    char line[maxSceneLine];
    TextWord words[maxLineWords];
    char tooLong[64];
    snprintf(tooLong, sizeof tooLong, "line longer than %d bytes", maxSceneLine - 1);
    // The loop stops both at the end of the text and at a line that cannot be read; a fault set by
    // the reader tells the second from the first.
    const char* fault = nullptr;
    int headerLine = 0;
    while (true) {
        // Counts blank lines and comments too, so messages give the line as an editor shows it.
        state.line++;
        if (!read_text_line(p, end, line, sizeof line, tooLong, &fault)) {
            break;
        }
        if (is_blank_or_comment(line)) {
            continue;
        }
        const int count = split_words(line, words, state);
        if (count < 0) {
            return false;
        }
        if (headerLine == 0) {
            if (!parse_header(words, count, state)) {
                return false;
            }
            headerLine = state.line;
            continue;
        }
        // A quoted "end" goes to read_row, which refuses it as quoted text.
        const bool ok = (!words[0].quoted && strcmp(words[0].text, "end") == 0)
                            ? close_group(r, count, state)
                            : read_row(r, words, count, state);
        if (!ok) {
            return false;
        }
    }
    if (fault != nullptr) {
        return fail(state, "%s", fault);
    }
    // The text held only blank lines and comments. The message points at the first line, where a
    // header was expected, not at the last one read.
    if (headerLine == 0) {
        state.line = place.firstLine;
        return fail(state, "not a scene file: no \"painter-scene 1\" header line");
    }
    if (r.depth > 0) {
        // With several groups open, the innermost is named, as its "end" is the first one missing.
        const OpenGroup& g = r.groups[r.depth - 1];
        state.line = g.line;
        return fail(state, "%s is not closed: \"end\" missing",
                    group_word(scene.rows[g.row].kind));
    }
    if (scene.rowCount == 0) {
        state.line = headerLine;
        return fail(state, "the scene has no rows");
    }
    // Comes last because only now are all rows read and every group's end set.
    prepare_scene_definition(scene);
    return true;
}

bool parse_scene_file(const char* text, size_t length, const char* fileName,
                      SceneDefinition& scene, char* message, size_t messageSize)
{
    return parse_scene_text(text, length, ScenePlace{fileName, 1, 0}, scene, message,
                            messageSize);
}

// The name a path goes by: what follows its last '/', cut to fit.
static void scene_name(const char* path, char name[maxSceneName])
{
    const char* slash = strrchr(path, '/');
    // A path that ends in a slash has nothing after it and is shown whole.
    snprintf(name, maxSceneName, "%s", slash != nullptr && slash[1] != '\0' ? slash + 1 : path);
}

static bool refuse_file(const char* path, const char* reason, char* message, size_t messageSize)
{
    file_message(path, reason, message, messageSize);
    return false;
}

bool read_scene_file(const char* path, SceneText& scene, char* message, size_t messageSize)
{
    // Set first so that a failed read does not leave the length of an earlier scene.
    scene.length = 0;
    scene_name(path, scene.name);
    int error = 0;
    switch (read_regular_file(path, scene.text, sizeof scene.text, true, scene.length, error)) {
    case regularFileRead:
        return true;
    case fileSystemError:
        return refuse_file(path, strerror(error), message, messageSize);
    case fileIsDirectory:
    case fileNotRegular:
        return refuse_file(path, "not a regular file", message, messageSize);
    // Leaves the switch for the message at the end; the other outcomes return from inside it.
    case fileTooLarge:
        break;
    }
    // The read was handed scene.length to fill in, so it is put back to zero for the refused file.
    scene.length = 0;
    return refuse_file(path, "too large for a scene file (over 64 KiB)", message, messageSize);
}

bool load_scene_file(const char* path, SceneDefinition& scene, char* message,
                     size_t messageSize)
{
    // A SceneText holds its whole text buffer inside itself, so it is kept off the stack.
    std::unique_ptr<SceneText> text(new SceneText);
    // Parsing is skipped when the read fails, which keeps the read's message.
    return read_scene_file(path, *text, message, messageSize) &&
           parse_scene_file(text->text, text->length, path, scene, message, messageSize);
}

