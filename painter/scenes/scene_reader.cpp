// Scene files read: their text parsed into definitions, and the files
// themselves; see scene_file.h.
#include "painter/scenes/scene_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/text_escape.h"
#include "common/text_lines.h"
#include "painter/scenes/scene_rows.h"

static const int maxLineWords = 64;  // words of one line
static const size_t maxShownName = 4096;  // a file name in a message, escaped (cut short beyond)

// ---------------------------------------------------------------------------
// Lines and words.

// Cuts the next line out of text into line; false at the end of the text or
// for a line that is too long or not text (bad set, the message written).
static bool next_line(const char*& p, const char* end, char* line, SceneParseState& state, bool& bad)
{
    const TextLine got = next_text_line(p, end, line, maxSceneLine);
    bad = got == notTextLine || got == lineTooLong;
    if (got == notTextLine) {
        fail(state, "not text (a control byte)");
    } else if (got == lineTooLong) {
        fail(state, "line longer than %d bytes", maxSceneLine - 1);
    }
    return got == lineRead;
}

// Splits line in place into blank-separated words; a word that starts with
// '"' runs to the next '"'. Returns the count, or -1 with the message
// written (an unterminated quote, too many words).
static int split_words(char* line, Word words[], SceneParseState& state)
{
    int count = 0;
    char* p = line;
    while (true) {
        while (*p == ' ' || *p == '\t') {
            *p++ = '\0';
        }
        if (*p == '\0') {
            return count;
        }
        if (count == maxLineWords) {
            fail(state, "more than %d words on a line", maxLineWords);
            return -1;
        }
        Word& w = words[count++];
        w.column = static_cast<int>(p - line) + 1;
        w.quoted = *p == '"';
        if (w.quoted) {
            char* close = strchr(p + 1, '"');
            if (close == nullptr) {
                fail_at(state, w.column, "unterminated quote");
                return -1;
            }
            w.text = p + 1;
            *close = '\0';
            p = close + 1;
            continue;
        }
        w.text = p;
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            p++;
        }
    }
}

// ---------------------------------------------------------------------------
// Rows and groups.

// A group being read: its row, the rows read into it so far.
struct OpenGroup {
    int row;
    int members;
    int line;
};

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

static int context_members(const Reader& r)
{
    return r.depth == 0 ? r.topRows : r.groups[r.depth - 1].members;
}

// Where a row stands: the join word it needs or must not have, the kinds a
// blend takes.
static bool check_place(const Reader& r, const KindForm& form, const Word* joinWord,
                        SceneParseState& state)
{
    const SceneRowKind context = context_kind(r);
    const bool first = context_members(r) == 0;
    if (context == blendRow || context == pairBlendRow) {
        const char* word = group_word(context);
        if (joinWord != nullptr) {
            return fail(state, "a row of a %s takes no join word (\"%s\")", word, joinWord->text);
        }
        if (is_group_kind(form.kind)) {
            return fail(state, "a row of a %s cannot be a %s", word, form.word);
        }
        if (context == blendRow && context_members(r) == maxBlendRows) {
            return fail(state, "a blend takes at most %d rows", maxBlendRows);
        }
        if (context == pairBlendRow && context_members(r) == 2) {
            return fail(state, "a pair-blend takes two rows");
        }
        return true;
    }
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
    if (r.depth == maxSceneGroupDepth) {
        return fail(state, "groups nested deeper than %d", maxSceneGroupDepth);
    }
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
    if (row.kind == pairBlendRow && g.members != 2) {
        return fail(state, "pair-blend has one row; it takes two");
    }
    row.end = r.scene->rowCount;
    r.depth--;
    return true;
}

static bool read_row(Reader& r, Word words[], int count, SceneParseState& state)
{
    SceneDefinition& scene = *r.scene;
    int i = 0;
    const Word* joinWord = nullptr;
    JoinKind join = startJoin;
    if (!words[0].quoted && join_by_word(words[0].text, join)) {
        joinWord = &words[0];
        i = 1;
    }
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
    row = SceneRow{};
    row.kind = form->kind;
    row.join = join;
    row.component.kind = form->primitive;
    row.component.colour = defaultRowColour;
    i++;
    if (form->kind == expressionRow) {
        if (i == count || !words[i].quoted) {
            return fail(state, "expression needs its formula in double quotes");
        }
        if (!read_formula(*r.scene, words[i], row, state)) {
            return false;
        }
        i++;
    }
    const SceneRowKind context = context_kind(r);
    const bool inBlend = context == blendRow;
    if (!read_keys(*form, words, i, count, row, inBlend, state) || !check_row(row, state)) {
        return false;
    }
    scene.rowCount++;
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

static bool parse_header(Word words[], int count, SceneParseState& state)
{
    if (count < 1 || strcmp(words[0].text, sceneHeaderWord) != 0) {
        return fail(state, "not a scene file: the first line must be \"painter-scene 1\"");
    }
    if (count < 2 || !decimal_syntax(words[1].text) ||
        strspn(words[1].text, "0123456789") != strlen(words[1].text)) {
        return fail(state, "the header has no format version");
    }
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
    char shownName[maxShownName];
    escape_control_chars(place.fileName, shownName, sizeof shownName);
    SceneParseState state = {shownName, place.firstLine - 1, message, messageSize, place.columnShift};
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
    Word words[maxLineWords];
    bool bad = false;
    int headerLine = 0;
    while (true) {
        state.line++;
        if (!next_line(p, end, line, state, bad)) {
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
        const bool ok = (!words[0].quoted && strcmp(words[0].text, "end") == 0)
                            ? close_group(r, count, state)
                            : read_row(r, words, count, state);
        if (!ok) {
            return false;
        }
    }
    if (bad) {
        return false;
    }
    if (headerLine == 0) {
        state.line = place.firstLine;
        return fail(state, "not a scene file: no \"painter-scene 1\" header line");
    }
    if (r.depth > 0) {
        const OpenGroup& g = r.groups[r.depth - 1];
        state.line = g.line;
        return fail(state, "%s is not closed: \"end\" missing",
                    group_word(scene.rows[g.row].kind));
    }
    if (scene.rowCount == 0) {
        state.line = headerLine;
        return fail(state, "the scene has no rows");
    }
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
    snprintf(name, maxSceneName, "%s", slash != nullptr && slash[1] != '\0' ? slash + 1 : path);
}

// The message "FILE: reason", the file name's control characters escaped;
// returns false.
static bool refuse_file(const char* path, const char* reason, char* message, size_t messageSize)
{
    char shownName[maxShownName];
    escape_control_chars(path, shownName, sizeof shownName);
    snprintf(message, messageSize, "%s: %s", shownName, reason);
    return false;
}

bool read_scene_file(const char* path, SceneText& scene, char* message, size_t messageSize)
{
    char* const text = scene.text;
    const size_t capacity = sizeof scene.text;
    scene.length = 0;
    scene_name(path, scene.name);
    struct stat info;
    if (stat(path, &info) != 0) {
        return refuse_file(path, strerror(errno), message, messageSize);
    }
    if (!S_ISREG(info.st_mode)) {
        return refuse_file(path, "not a regular file", message, messageSize);
    }
    if (info.st_size > static_cast<off_t>(maxSceneFileBytes)) {
        return refuse_file(path, "too large for a scene file (over 64 KiB)", message,
                           messageSize);
    }
    // Not blocking, and checked again once open: what was swapped in after
    // the look above cannot hang the read.
    const int fd = open(path, O_RDONLY | O_NONBLOCK);
    if (fd < 0) {
        return refuse_file(path, strerror(errno), message, messageSize);
    }
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return refuse_file(path, "not a regular file", message, messageSize);
    }
    size_t length = 0;
    char extra = 0;  // a byte past the limit: the file grew since the look above
    while (length <= capacity) {
        char* const into = length < capacity ? text + length : &extra;
        const size_t room = length < capacity ? capacity - length : 1;
        const ssize_t n = read(fd, into, room);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            const int readError = errno;
            close(fd);
            return refuse_file(path, strerror(readError), message, messageSize);
        }
        if (n == 0) {
            break;
        }
        length += static_cast<size_t>(n);
    }
    if (close(fd) != 0) {
        return refuse_file(path, strerror(errno), message, messageSize);
    }
    if (length > capacity) {
        return refuse_file(path, "too large for a scene file (over 64 KiB)", message,
                           messageSize);
    }
    scene.length = length;
    return true;
}

bool load_scene_file(const char* path, SceneDefinition& scene, char* message,
                     size_t messageSize)
{
    std::unique_ptr<SceneText> text(new SceneText);
    return read_scene_file(path, *text, message, messageSize) &&
           parse_scene_file(text->text, text->length, path, scene, message, messageSize);
}

