// Scene files: parsing and writing definitions; see scene_file.h (and
// scene_field.cpp for their evaluation).
#include "painter/scenes/scene_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "common/text_escape.h"
#include "common/text_lines.h"
#include "common/vec_ops.h"

// Turns scene text into a SceneDefinition and back, with one table, kindForms, giving both
// directions their words and slots. read_scene_file fills a buffer; parse_scene_text cuts it into
// lines and words, sends each line to read_row or close_group, and prepares the rows once the
// whole text is accepted. ParseState carries the position and the message buffer, Reader the open
// groups. A step that fails writes the message and returns false, and the first failure ends the
// parse. format_scene_text walks finished rows recursively into the caller's buffer.
static const char headerWord[] = "painter-scene";
// The order must match the coordinates expression_row passes at evaluation: x, y and z at indexes
// 0, 1 and 2.
static const char* const formulaVariables[] = {"x", "y", "z"};
// The longest row that can be accepted is an ellipsoid-shell in a blend: 1 word for the kind, 30
// for its keys and their numbers, 2 for weight and 5 for colour, 38 in all.
static const int maxLineWords = 64;  // words of one line
static const size_t maxShownName = 4096;  // a file name in a message, escaped (cut short beyond)

// ---------------------------------------------------------------------------
// The row kinds and their keys.

enum KeySlot {
    pointKey,    // points[index]: 3 numbers
    axesKey,     // axes[index], axes[index + 1]: 6 numbers
    numbersKey,  // numbers[index .. index + count - 1]
    axisKey      // axis: x, y or z
};

// What a key's numbers may be besides finite and within maxSceneNumber.
enum NumberRange {
    anyNumber,
    sizeNumber,        // above zero and at least minSceneSize
    squaredSizeNumber  // above zero and at least minSceneSize squared
};

// Reading and printing both follow these fields, so a new key that fits an existing slot and range
// needs a table entry and no new code.
struct KeyForm {
    const char* word;
    KeySlot slot;
    // The first element the key fills in the array its slot names; inner-axes has index 2 and so
    // fills axes 2 and 3.
    int index;
    int count;        // numbers, for numbersKey
    int choice;       // 0: needed; n > 0: exactly one of the keys with choice n
    NumberRange range;
    bool squares;     // a radius, kept squared (the printer writes the squared key)
    bool optional;    // may be left out (defaults to zero)
};

// Also the length of the seen array in read_keys. The fullest entries hold six keys; the rest are
// zero-filled, which supplies the null word that ends the list.
const int maxKindKeys = 8;

struct KindForm {
    const char* word;
    SceneRowKind kind;
    // Torus, ring, expression and the group kinds have no primitive and carry sphereKind as a
    // filler: row_field answers them before it would reach component_field.
    PrimitiveKind primitive;  // the component kind of the primitive rows
    // False for group and blend, whose colour comes out of joining or blending their rows; a
    // pair-blend has a colour of its own.
    bool takesColour;
    KeyForm keys[maxKindKeys];  // ended by a null word
};

// word, slot, index, count, choice, range, squares, optional. The first
// entry of a word is the one parsing uses; the printer writes the keys of a
// kind's entry that parsing does not turn into another kind or square.
static const KindForm kindForms[] = {
    {"sphere", sphereRow, sphereKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"radius", numbersKey, 0, 1, 1, sizeNumber, false, false},
      {"radius-squared", numbersKey, 0, 1, 1, squaredSizeNumber, false, false}}},
    {"sphere", sphereSquaredRow, sphereKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"radius-squared", numbersKey, 0, 1, 0, squaredSizeNumber, false, false}}},
    {"sphere-shell", sphereShellRow, sphereShellKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"radius", numbersKey, 0, 1, 0, sizeNumber, false, false},
      {"inner-centre", pointKey, 1, 0, 0, anyNumber, false, false},
      {"inner-radius", numbersKey, 1, 1, 0, sizeNumber, false, false}}},
    {"box", boxRow, boxKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"half-size", pointKey, 1, 0, 0, sizeNumber, false, false}}},
    {"pyramid", pyramidRow, pyramidKind, true,
     {{"base", pointKey, 0, 0, 0, anyNumber, false, false},
      {"size", pointKey, 1, 0, 0, sizeNumber, false, false}}},
    {"two-plane", twoPlaneRow, twoPlaneKind, true,
     {{"point", pointKey, 0, 0, 0, anyNumber, false, false}}},
    {"cylinder", cylinderRow, cylinderKind, true,
     {{"from", pointKey, 0, 0, 0, anyNumber, false, false},
      {"to", pointKey, 1, 0, 0, anyNumber, false, false},
      {"radius", numbersKey, 0, 1, 0, sizeNumber, false, false}}},
    {"cone", coneRow, coneKind, true,
     {{"apex", pointKey, 0, 0, 0, anyNumber, false, false},
      {"base", pointKey, 1, 0, 0, anyNumber, false, false},
      {"slope", numbersKey, 0, 1, 0, sizeNumber, false, false}}},
    {"tube", tubeRow, tubeKind, true,
     {{"from", pointKey, 0, 0, 0, anyNumber, false, false},
      {"to", pointKey, 1, 0, 0, anyNumber, false, false},
      {"radius", numbersKey, 0, 1, 0, sizeNumber, false, false},
      {"inner-radius", numbersKey, 1, 1, 0, sizeNumber, false, false}}},
    {"ellipsoid", ellipsoidRow, ellipsoidKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"axes", axesKey, 0, 0, 0, anyNumber, false, false},
      {"radii", numbersKey, 0, 3, 0, sizeNumber, false, false}}},
    {"ellipsoid-shell", ellipsoidShellRow, ellipsoidShellKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"axes", axesKey, 0, 0, 0, anyNumber, false, false},
      {"radii", numbersKey, 0, 3, 0, sizeNumber, false, false},
      {"inner-centre", pointKey, 1, 0, 0, anyNumber, false, false},
      {"inner-axes", axesKey, 2, 0, 0, anyNumber, false, false},
      {"inner-radii", numbersKey, 3, 3, 0, sizeNumber, false, false}}},
    {"torus", torusRow, sphereKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"axis", axisKey, 0, 0, 0, anyNumber, false, false},
      {"major-radius", numbersKey, 0, 1, 1, sizeNumber, true, false},
      {"major-radius-squared", numbersKey, 0, 1, 1, squaredSizeNumber, false, false},
      {"minor-radius", numbersKey, 1, 1, 2, sizeNumber, true, false},
      {"minor-radius-squared", numbersKey, 1, 1, 2, squaredSizeNumber, false, false}}},
    {"ring", ringRow, sphereKind, true,
     {{"centre", pointKey, 0, 0, 0, anyNumber, false, false},
      {"axis", axisKey, 0, 0, 0, anyNumber, false, false},
      {"radius", numbersKey, 0, 1, 1, sizeNumber, true, false},
      {"radius-squared", numbersKey, 0, 1, 1, squaredSizeNumber, false, false}}},
    {"expression", expressionRow, sphereKind, true, {}},
    {"group", groupRow, sphereKind, false,
     {{"offset", numbersKey, 0, 1, 0, anyNumber, false, true}}},
    {"blend", blendRow, sphereKind, false, {}},
    {"pair-blend", pairBlendRow, sphereKind, true, {}},
};

struct JoinWord {
    const char* word;
    JoinKind join;
};

// startJoin has no word here, so the printer writes nothing before a first row or a blend's rows,
// which is also what check_place demands when reading.
static const JoinWord joinWords[] = {
    {"union", unionJoin},
    {"intersect", intersectJoin},
    {"subtract", subtractJoin},
    {"union-outside", negatedUnionJoin},
};

// A letter's position is the axis number, so reading and printing both depend on this order.
static const char axisLetters[] = "xyz";

// Returns the first match, which matters for "sphere": its first entry accepts both radius and
// radius-squared, while the second is reached through kind_form alone. Null for an unknown word.
static const KindForm* kind_by_word(const char* word)
{
    for (const KindForm& k : kindForms) {
        if (strcmp(k.word, word) == 0) {
            return &k;
        }
    }
    return nullptr;
}

// Finds the entry by kind, so a squared sphere gets its own keys here. Every kind has an entry;
// the last return merely gives the function a value on all paths.
static const KindForm& kind_form(SceneRowKind kind)
{
    for (const KindForm& k : kindForms) {
        if (k.kind == kind) {
            return k;
        }
    }
    return kindForms[0];
}

static int key_count(const KindForm& form)
{
    int n = 0;
    while (n < maxKindKeys && form.keys[n].word != nullptr) {
        n++;
    }
    return n;
}

// ---------------------------------------------------------------------------
// Numbers.

enum NumberStatus { numberOk, notNumber, notFinite, beyondLimit };

// True for a decimal number: optional sign, digits with an optional point
// (at least one digit), an optional exponent.
static bool decimal_syntax(const char* word)
{
    // Stricter than strtof, which would also take hexadecimal: "0x10" stops at the x and is
    // refused. "5." and ".5" pass.
    const char* p = word;
    if (*p == '+' || *p == '-') {
        p++;
    }
    // Counts digits on both sides of the point together, so that a lone "." or "-" is refused
    // below.
    int digits = 0;
    while (isdigit(static_cast<unsigned char>(*p))) {
        p++;
        digits++;
    }
    if (*p == '.') {
        p++;
        while (isdigit(static_cast<unsigned char>(*p))) {
            p++;
            digits++;
        }
    }
    if (digits == 0) {
        return false;
    }
    if (*p == 'e' || *p == 'E') {
        p++;
        if (*p == '+' || *p == '-') {
            p++;
        }
        // An exponent mark must be followed by a digit, so "1e" and "1e+" are refused instead of
        // being read as 1.
        if (!isdigit(static_cast<unsigned char>(*p))) {
            return false;
        }
        while (isdigit(static_cast<unsigned char>(*p))) {
            p++;
        }
    }
    return *p == '\0';
}

// Words that name an infinity or NaN, any case, with an optional sign.
static bool names_non_finite(const char* word)
{
    // Steps over one sign, so "-inf" is recognised as well as "inf".
    const char* p = (*word == '+' || *word == '-') ? word + 1 : word;
    static const char* const names[] = {"inf", "infinity", "nan"};
    for (const char* n : names) {
        if (strcasecmp(p, n) == 0) {
            return true;
        }
    }
    return false;
}

// The nearest float to the decimal word, as the compiler reads a literal.
static NumberStatus read_number(const char* word, float& value)
{
    // Must come before the syntax check, which would call "nan" no number at all and give the less
    // exact message.
    if (names_non_finite(word)) {
        return notFinite;
    }
    if (!decimal_syntax(word)) {
        return notNumber;
    }
    value = strtof(word, nullptr);
    // A well-formed word can still overflow: "1e39" becomes infinity here. One too small, such as
    // "1e-60", becomes zero and is accepted unless the key wants a size.
    if (!std::isfinite(value)) {
        return notFinite;
    }
    if (value > maxSceneNumber || value < -maxSceneNumber) {
        return beyondLimit;
    }
    return numberOk;
}

// The fewest significant digits (%g) that read back to the same float.
static void format_number(float value, char* out, size_t size)
{
    // Tries short forms first: 0.95f gives "0.9" with one digit, which reads back as another
    // float, then "0.95" with two, which matches. Nine digits are enough for any finite float.
    for (int precision = 1; precision <= 9; precision++) {
        snprintf(out, size, "%.*g", precision, static_cast<double>(value));
        // The sign is compared apart because 0 and -0 are equal under ==.
        if (strtof(out, nullptr) == value && std::signbit(strtof(out, nullptr)) ==
                                                 std::signbit(value)) {
            return;
        }
    }
    snprintf(out, size, "%.9g", static_cast<double>(value));
}

// ---------------------------------------------------------------------------
// Lines and words.

struct ParseState {
    const char* fileName;  // as messages show it, control characters escaped
    // Moved on by parse_scene_text before each line; set back by hand when a message is about an
    // earlier line.
    int line;
    char* message;
    size_t messageSize;
    // Lets text that starts partway into a line of another file be reported at its column in that
    // file.
    int columnShift;  // added to every column named in a message
};

// The attribute has the compiler check the arguments against the format, as it does for printf.
static bool fail(ParseState& state, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Returns false so that a caller can write the message and leave in one statement.
static bool fail(ParseState& state, const char* format, ...)
{
    // Long enough for a whole word of the line plus the fixed text around it; vsnprintf cuts what
    // goes beyond.
    char reason[maxSceneLine + 256];
    va_list args;
    va_start(args, format);
    vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    snprintf(state.message, state.messageSize, "%s:%d: %s", state.fileName, state.line, reason);
    return false;
}

// For faults that have an exact place in the line; the other messages name the line alone.
static bool fail_at(ParseState& state, int column, const char* reason)
{
    snprintf(state.message, state.messageSize, "%s:%d:%d: %s", state.fileName, state.line,
             column + state.columnShift, reason);
    return false;
}

// Points into the line buffer, so a word is valid only until the next line is read.
struct Word {
    char* text;
    int column;   // 1-based column of its first byte (of the opening quote when quoted)
    bool quoted;  // text is what stood between the quotes
};

// Cuts the next line out of text into line; false at the end of the text or
// for a line that is too long or not text (bad set, the message written).
static bool next_line(const char*& p, const char* end, char* line, ParseState& state, bool& bad)
{
    const TextLine got = next_text_line(p, end, line, maxSceneLine);
    // Tells the two failures apart from the plain end of the text, since the caller sees false for
    // all three.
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
static int split_words(char* line, Word words[], ParseState& state)
{
    int count = 0;
    char* p = line;
    while (true) {
        // Overwriting blanks with terminators is what ends an unquoted word, as the loop that
        // scans it stops at the blank and leaves it alone.
        while (*p == ' ' || *p == '\t') {
            *p++ = '\0';
        }
        if (*p == '\0') {
            return count;
        }
        // Checked before the slot is taken, so a 65th word is refused and never written past the
        // array.
        if (count == maxLineWords) {
            fail(state, "more than %d words on a line", maxLineWords);
            return -1;
        }
        Word& w = words[count++];
        w.column = static_cast<int>(p - line) + 1;
        w.quoted = *p == '"';
        if (w.quoted) {
            // There is no escape for a quote inside quoted text: the next quote ends it, and
            // whatever follows directly starts a new word.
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
        // A quote in the middle of an unquoted word is an ordinary character; only one at the
        // start opens quoted text.
        while (*p != '\0' && *p != ' ' && *p != '\t') {
            p++;
        }
    }
}

// ---------------------------------------------------------------------------
// Rows.

// A group being read: its row, the rows read into it so far.
struct OpenGroup {
    int row;
    // Direct members only: a nested group counts as one here, and its rows count in its own entry.
    int members;
    // Kept for the message about a missing end, which names the line where the group was opened.
    int line;
};

// Groups form a stack with the innermost at depth - 1. It holds row indexes, and the rows
// themselves are in scene.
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
    // The top level counts as an ordinary group because the same rule holds in both: the first row
    // has no join word and the later ones need one.
    return r.depth == 0 ? groupRow : r.scene->rows[r.groups[r.depth - 1].row].kind;
}

// Zero means that the row being read is the first of its list.
static int context_members(const Reader& r)
{
    return r.depth == 0 ? r.topRows : r.groups[r.depth - 1].members;
}

// The returned pointer lies inside form.keys, which read_keys uses to work out the key's index.
static const KeyForm* find_key(const KindForm& form, const char* word)
{
    for (int k = 0; k < key_count(form); k++) {
        if (strcmp(form.keys[k].word, word) == 0) {
            return &form.keys[k];
        }
    }
    return nullptr;
}

// True for a word that is taken as a key's value: one that starts as a
// number does (a digit, a sign or a point), a name of infinity or NaN, an
// axis letter, or quoted text. Any other word starts the next key.
static bool is_value_word(const Word& word)
{
    // A value that is wrong but starts like a number, such as "-abc", is kept with its key, so the
    // message names that key. Because x, y and z count as values, none of them could serve as a
    // key word.
    const char c = word.text[0];
    return word.quoted || isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' ||
           c == '.' || names_non_finite(word.text) ||
           (c != '\0' && word.text[1] == '\0' && strchr(axisLetters, c) != nullptr);
}

// Reads count numbers of a key into out.
static bool read_numbers(const char* key, const Word values[], int valueCount, int count,
                         NumberRange range, float out[], ParseState& state)
{
    // The count is settled before any value is read, so out is filled from exactly count words.
    if (valueCount != count) {
        return fail(state, "%s takes %d number%s, not %d", key, count, count == 1 ? "" : "s",
                    valueCount);
    }
    for (int i = 0; i < count; i++) {
        const char* word = values[i].text;
        if (values[i].quoted) {
            return fail(state, "%s \"%s\" is quoted: numbers are not", key, word);
        }
        switch (read_number(word, out[i])) {
        case numberOk:
            break;
        case notNumber:
            return fail(state, "%s \"%s\" is not a number", key, word);
        case notFinite:
            return fail(state, "%s \"%s\" is not a finite number", key, word);
        case beyondLimit:
            return fail(state, "%s \"%s\" is beyond the limit of 1000000", key, word);
        }
        // Catches zero and negative sizes first, so 0 is called not positive while 0.0000001 gets
        // the message about the lower limit.
        if (range != anyNumber && !(out[i] > 0.0f)) {
            return fail(state, "%s \"%s\" is not positive", key, word);
        }
        if (range == sizeNumber && out[i] < minSceneSize) {
            return fail(state, "%s \"%s\" is below the limit of 0.000001", key, word);
        }
        // The square of the smallest radius, 0.000001 * 0.000001 = 1e-12, so a radius and its
        // squared form have the same lower bound.
        if (range == squaredSizeNumber && out[i] < minSceneSize * minSceneSize) {
            return fail(state, "%s \"%s\" is below the limit of 1e-12", key, word);
        }
    }
    return true;
}

static bool read_colour(const Word values[], int valueCount, Rgba& colour, ParseState& state)
{
    float c[4];
    if (!read_numbers("colour", values, valueCount, 4, anyNumber, c, state)) {
        return false;
    }
    for (int i = 0; i < 4; i++) {
        // Narrower than the general limit that read_numbers has applied; the colour is assigned
        // after all four pass, so a refused one leaves the default in the row.
        if (c[i] < 0.0f || c[i] > 1.0f) {
            return fail(state, "colour \"%s\" is outside 0 to 1", values[i].text);
        }
    }
    colour = Rgba{c[0], c[1], c[2], c[3]};
    return true;
}

// Keeps weights whole, as SceneRow and the blend's weights array hold them as int.
static bool read_weight(const Word values[], int valueCount, int& weight, ParseState& state)
{
    const char* reason = "weight takes one whole number from -100 to 100";
    if (valueCount != 1 || values[0].quoted) {
        return fail(state, "%s", reason);
    }
    const char* w = values[0].text;
    const char* digits = (*w == '-' || *w == '+') ? w + 1 : w;
    const size_t n = strlen(digits);
    // At most three digits reach strtol, so it cannot overflow: "+7" and "007" both give 7, "0100"
    // is refused for its length, and "101" falls to the range check below.
    if (n == 0 || n > 3 || strspn(digits, "0123456789") != n) {
        return fail(state, "%s", reason);
    }
    const long value = strtol(w, nullptr, 10);
    if (value < -maxBlendWeight || value > maxBlendWeight) {
        return fail(state, "%s", reason);
    }
    weight = static_cast<int>(value);
    return true;
}

// Whether an ellipsoid's two axes, as unit vectors, are parallel or so
// nearly (the sine of their angle below minSceneSize): the ellipsoid's frame
// then loses its second and third rows, and the field is two planes.
static bool axes_parallel(const Vec3& first, const Vec3& second)
{
    // Both lengths must be above zero, which read_key has checked before it calls this.
    const float a = sqrtf(vec_dot(first, first));
    const float b = sqrtf(vec_dot(second, second));
    const Vec3 e0 = {first.x / a, first.y / a, first.z / a};
    const Vec3 e1 = {second.x / b, second.y / b, second.z / b};
    const Vec3 normal = vec_cross(e0, e1);
    // Written as a negated comparison so that a NaN also counts as parallel. Axes (1, 0, 0) and
    // (2, 0, 0) both become (1, 0, 0), whose cross product has length 0.
    return !(sqrtf(vec_dot(normal, normal)) >= minSceneSize);
}

// One key of a row and its values.
static bool read_key(const KeyForm& key, const Word values[], int valueCount, SceneRow& row,
                     ParseState& state)
{
    SceneComponent& c = row.component;
    switch (key.slot) {
    case pointKey: {
        float v[3];
        if (!read_numbers(key.word, values, valueCount, 3, key.range, v, state)) {
            return false;
        }
        c.points[key.index] = Vec3{v[0], v[1], v[2]};
        return true;
    }
    case axesKey: {
        float v[6];
        if (!read_numbers(key.word, values, valueCount, 6, anyNumber, v, state)) {
            return false;
        }
        for (int a = 0; a < 2; a++) {
            const Vec3 axis = {v[3 * a], v[3 * a + 1], v[3 * a + 2]};
            const char* which = a == 0 ? "first" : "second";
            // An exact zero gets its own message; an axis such as (1e-30, 0, 0) passes this test,
            // but its square is too small for a float and the length comes out as 0.
            if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) {
                return fail(state, "%s: the %s axis has length zero", key.word, which);
            }
            // The ellipsoid divides the axis by this length.
            if (!(sqrtf(vec_dot(axis, axis)) > 0.0f)) {
                return fail(state, "%s: the %s axis is too short to give a direction",
                            key.word, which);
            }
            c.axes[key.index + a] = axis;
        }
        // Compared only after both lengths are known to be above zero, since the test divides by
        // them.
        if (axes_parallel(c.axes[key.index], c.axes[key.index + 1])) {
            return fail(state, "%s: the two axes are parallel, so they span no plane", key.word);
        }
        return true;
    }
    case numbersKey: {
        // Three is the largest count among the numbersKey entries of the table; a key with more
        // numbers would need a longer array here and in read_key's callee.
        float v[3];
        if (!read_numbers(key.word, values, valueCount, key.count, key.range, v, state)) {
            return false;
        }
        for (int i = 0; i < key.count; i++) {
            // A ring given radius 3 is stored as 9, the form that ring_row passes on, so both
            // spellings of the key end in the same slot with the same meaning.
            c.numbers[key.index + i] = key.squares ? v[i] * v[i] : v[i];
        }
        return true;
    }
    case axisKey: {
        // The length test also keeps an empty word away from strchr, which would otherwise find
        // the string's terminator.
        const char* at = valueCount == 1 && !values[0].quoted && strlen(values[0].text) == 1
                             ? strchr(axisLetters, values[0].text[0])
                             : nullptr;
        if (at == nullptr || *at == '\0') {
            return fail(state, "axis takes x, y or z");
        }
        // The distance from the first letter is the axis number: z is two places on and gives 2.
        row.axis = static_cast<int>(at - axisLetters);
        return true;
    }
    }
    return true;
}

// The expression row's formula: the quoted word after the kind.
static bool read_formula(Reader& r, const Word& word, SceneRow& row, ParseState& state)
{
    SceneDefinition& scene = *r.scene;
    // Checked before compiling, because the formula is compiled straight into the next unused
    // element of the array.
    if (scene.formulaCount == maxSceneExpressions) {
        return fail(state, "more than %d expression rows", maxSceneExpressions);
    }
    FormulaError error;
    if (!compile_formula(word.text, strlen(word.text), formulaVariables, 3,
                         scene.formulas[scene.formulaCount], error)) {
        // word.column is the opening quote, so the formula starts one column later: with the quote
        // at column 12, an error at the formula's column 3 is reported at 15. Without a column the
        // message points at the first byte.
        const int column = word.column + (error.column > 0 ? error.column : 1);
        return fail_at(state, column, error.message);
    }
    // The count goes up only for a formula that compiled, and its old value is the index the row
    // keeps.
    row.formula = scene.formulaCount++;
    return true;
}

// Every needed key given, and of each choice exactly one.
static bool check_needed_keys(const KindForm& form, const bool seen[], ParseState& state)
{
    const int n = key_count(form);
    for (int k = 0; k < n; k++) {
        const KeyForm& key = form.keys[k];
        // A key outside any choice stands alone: it is needed unless the table marks it optional,
        // as it does for a group's offset.
        if (key.choice == 0) {
            if (!seen[k] && !key.optional) {
                return fail(state, "%s needs %s", form.word, key.word);
            }
            continue;
        }
        // Counts the given keys that share this choice number. A torus has choice 1 for its major
        // radius and 2 for its minor one, so each pair is judged apart and either spelling may be
        // used in each.
        int given = 0;
        const char* other = nullptr;
        for (int m = 0; m < n; m++) {
            if (form.keys[m].choice == key.choice) {
                given += seen[m] ? 1 : 0;
                if (m != k) {
                    other = form.keys[m].word;
                }
            }
        }
        if (given == 0) {
            return fail(state, "%s needs %s or %s", form.word, key.word, other);
        }
        if (given > 1) {
            return fail(state, "%s takes %s or %s, not both", form.word, key.word, other);
        }
    }
    return true;
}

// The keys of a row from words[first] on.
static bool read_keys(const KindForm& form, const Word words[], int first, int count,
                      SceneRow& row, bool inBlend, ParseState& state)
{
    // Indexed like form.keys, so the table entry passed in must stay the same from here to the
    // check at the end.
    bool seen[maxKindKeys] = {};
    bool seenColour = false;
    bool seenWeight = false;
    int i = first;
    while (i < count) {
        const Word& keyWord = words[i];
        if (keyWord.quoted) {
            return fail(state, "quoted text belongs to an expression only");
        }
        int end = i + 1;
        // The values run up to the next word that cannot be one, so a key with too many or too few
        // numbers is caught by its own count and not taken for an unknown key.
        while (end < count && is_value_word(words[end])) {
            end++;
        }
        const Word* values = words + i + 1;
        const int valueCount = end - i - 1;
        const KeyForm* key = find_key(form, keyWord.text);
        if (key != nullptr) {
            // The key's place in the table is its place in seen.
            const int k = static_cast<int>(key - form.keys);
            if (seen[k]) {
                return fail(state, "repeated key \"%s\"", keyWord.text);
            }
            seen[k] = true;
            if (!read_key(*key, values, valueCount, row, state)) {
                return false;
            }
        } else if (strcmp(keyWord.text, "colour") == 0 && form.takesColour) {
            if (seenColour) {
                return fail(state, "repeated key \"colour\"");
            }
            seenColour = true;
            if (!read_colour(values, valueCount, row.component.colour, state)) {
                return false;
            }
        } else if (strcmp(keyWord.text, "weight") == 0 && inBlend) {
            if (seenWeight) {
                return fail(state, "repeated key \"weight\"");
            }
            seenWeight = true;
            if (!read_weight(values, valueCount, row.weight, state)) {
                return false;
            }
        } else if (strcmp(keyWord.text, "weight") == 0) {
            // Reached for rows of groups and pair-blends too, as neither uses weights; without
            // this the word would be reported as an unknown key.
            return fail(state, "weight belongs to the rows of a blend");
        } else {
            return fail(state, "%s has no key \"%s\"", form.word, keyWord.text);
        }
        i = end;
    }
    // There is no default weight: a row of zero weight has to say so.
    if (inBlend && !seenWeight) {
        return fail(state, "a row of a blend needs weight");
    }
    if (!check_needed_keys(form, seen, state)) {
        return false;
    }
    // Key 2 of the first sphere entry is radius-squared. Both keys fill numbers[0], so the kind is
    // what tells a radius from its square; the number itself is not changed.
    if (form.kind == sphereRow && seen[2]) {
        row.kind = sphereSquaredRow;
    }
    return true;
}

// The geometric checks the keys alone do not make.
static bool check_row(const SceneRow& row, ParseState& state)
{
    const Vec3* p = row.component.points;
    // Worked out for all rows but meaningful only for the kinds that use points 0 and 1 as two
    // ends.
    const bool sameEnds = p[0].x == p[1].x && p[0].y == p[1].y && p[0].z == p[1].z;
    if ((row.kind == cylinderRow || row.kind == tubeRow) && sameEnds) {
        return fail(state, "%s: from and to are the same point", kind_form(row.kind).word);
    }
    if (row.kind == coneRow && sameEnds) {
        return fail(state, "cone: apex and base are the same point");
    }
    // A trial run whose result is thrown away: it finds points that differ yet are too close, and
    // numbers whose constants leave the float range. The constants that are kept come from
    // prepare_scene_definition.
    if (!prepared_component_finite(prepare_component(row.component))) {
        switch (row.kind) {
        case cylinderRow:
        case tubeRow:
            return fail(state, "%s: from and to are too close together to give a direction",
                        kind_form(row.kind).word);
        case coneRow:
            return fail(state, "cone: apex and base are too close together to give a direction");
        default:
            return fail(state, "%s: its numbers give constants beyond a float",
                        kind_form(row.kind).word);
        }
    }
    return true;
}

// Where a row stands: the join word it needs or must not have, the kinds a
// blend takes.
static bool check_place(const Reader& r, const KindForm& form, const Word* joinWord,
                        ParseState& state)
{
    // Describes the list the new row would join, so this must run before the row is counted.
    const SceneRowKind context = context_kind(r);
    const bool first = context_members(r) == 0;
    if (context == blendRow || context == pairBlendRow) {
        const char* word = group_word(context);
        if (joinWord != nullptr) {
            return fail(state, "a row of a %s takes no join word (\"%s\")", word, joinWord->text);
        }
        // blend_field and pair_blend_field step from row to row without looking at end, so a
        // nested group would break their walk.
        if (is_group_kind(form.kind)) {
            return fail(state, "a row of a %s cannot be a %s", word, form.word);
        }
        // blend_field keeps its samples in arrays sized by this limit and does not check again.
        if (context == blendRow && context_members(r) == maxBlendRows) {
            return fail(state, "a blend takes at most %d rows", maxBlendRows);
        }
        // Sets the upper bound of two; close_group sets the lower one, so a closed pair-blend has
        // exactly two rows.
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

// Blends and pair-blends take a level as well, so four open groups of whatever kind are the
// deepest nesting.
static bool open_group(Reader& r, ParseState& state)
{
    if (r.depth == maxSceneGroupDepth) {
        return fail(state, "groups nested deeper than %d", maxSceneGroupDepth);
    }
    // The group's own row has just been counted, so it is the last one, at rowCount - 1.
    r.groups[r.depth++] = OpenGroup{r.scene->rowCount - 1, 0, state.line};
    return true;
}

static bool close_group(Reader& r, int wordCount, ParseState& state)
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
    // An empty group must not get through, since list_field samples the first row of a group
    // without checking that there is one.
    if (g.members == 0) {
        return fail(state, "%s has no rows", word);
    }
    if (row.kind == pairBlendRow && g.members != 2) {
        return fail(state, "pair-blend has one row; it takes two");
    }
    // One past the last row inside: a group at row 2 with rows 3 and 4 closes when rowCount is 5.
    // Until then end is still 0, so the row cannot be evaluated.
    row.end = r.scene->rowCount;
    r.depth--;
    return true;
}

// Needs at least one word. The order of the checks decides which message a line with several
// faults gets.
static bool read_row(Reader& r, Word words[], int count, ParseState& state)
{
    SceneDefinition& scene = *r.scene;
    int i = 0;
    const Word* joinWord = nullptr;
    JoinKind join = startJoin;
    for (const JoinWord& j : joinWords) {
        // A join word moves the row kind to the second word; with none, the row keeps startJoin.
        if (!words[0].quoted && strcmp(words[0].text, j.word) == 0) {
            joinWord = &words[0];
            join = j.join;
            i = 1;
        }
    }
    // True when the join word is all there is on the line.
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
    // Built in place in the first uncounted slot, so a row that is refused never becomes part of
    // the scene.
    SceneRow& row = scene.rows[scene.rowCount];
    // Clearing a definition resets the counts and leaves old rows in the array, so the slot is
    // wiped here; an omitted offset then really is zero.
    row = SceneRow{};
    row.kind = form->kind;
    row.join = join;
    row.component.kind = form->primitive;
    // The default has to be in place before the keys are read, as a colour key overwrites it.
    row.component.colour = defaultRowColour;
    i++;
    if (form->kind == expressionRow) {
        if (i == count || !words[i].quoted) {
            return fail(state, "expression needs its formula in double quotes");
        }
        if (!read_formula(r, words[i], row, state)) {
            return false;
        }
        i++;
    }
    // Taken before open_group can run: a group's row belongs to the list around it, not to itself.
    const SceneRowKind context = context_kind(r);
    const bool inBlend = context == blendRow;
    if (!read_keys(*form, words, i, count, row, inBlend, state) || !check_row(row, state)) {
        return false;
    }
    // Counted only after all checks of the row have passed; open_group relies on this having
    // happened.
    scene.rowCount++;
    if (r.depth == 0) {
        r.topRows++;
    } else {
        r.groups[r.depth - 1].members++;
    }
    // The row has already been counted as a member of the outer list, so after its end the outer
    // list goes on as if after a single row.
    if (is_group_kind(row.kind)) {
        return open_group(r, state);
    }
    return true;
}

static bool parse_header(Word words[], int count, ParseState& state)
{
    if (count < 1 || strcmp(words[0].text, headerWord) != 0) {
        return fail(state, "not a scene file: the first line must be \"painter-scene 1\"");
    }
    // decimal_syntax asks for at least one digit and strspn for nothing but digits, so "1.5"
    // counts as no version, while "2" is a version and gets the next message.
    if (count < 2 || !decimal_syntax(words[1].text) ||
        strspn(words[1].text, "0123456789") != strlen(words[1].text)) {
        return fail(state, "the header has no format version");
    }
    // Compared as text, so "01" is refused too.
    if (strcmp(words[1].text, "1") != 0) {
        return fail(state, "format version %s is not 1, the one this program reads",
                    words[1].text);
    }
    if (count > 2) {
        return fail(state, "the header is \"painter-scene 1\" and nothing more");
    }
    return true;
}

void clear_scene_definition(SceneDefinition& scene)
{
    scene.rowCount = 0;
    scene.formulaCount = 0;
    for (Formula& f : scene.formulas) {
        clear_formula(f);
    }
}

bool parse_scene_text(const char* text, size_t length, const ScenePlace& place,
                      SceneDefinition& scene, char* message, size_t messageSize)
{
    char shownName[maxShownName];
    escape_control_chars(place.fileName, shownName, sizeof shownName);
    // Starts one line early because the loop moves on before it reads; with firstLine 1 the first
    // line is reported as 1.
    ParseState state = {shownName, place.firstLine - 1, message, messageSize, place.columnShift};
    // Comes before the size check, so text that is too large leaves an empty scene. Later failures
    // can leave the rows read so far, and the scene must not be used then.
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
        // Counts blank and comment lines too, so that messages agree with the line numbers of the
        // text.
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
        // The first line that is neither blank nor a comment must be the header. headerLine
        // doubles as the flag for it, so line numbers have to start above zero.
        if (headerLine == 0) {
            if (!parse_header(words, count, state)) {
                return false;
            }
            headerLine = state.line;
            continue;
        }
        // A quoted "end" is not a closing line; it goes to read_row, which refuses quoted text in
        // that place.
        const bool ok = (!words[0].quoted && strcmp(words[0].text, "end") == 0)
                            ? close_group(r, count, state)
                            : read_row(r, words, count, state);
        if (!ok) {
            return false;
        }
    }
    // next_line has written its message already, so none is added here.
    if (bad) {
        return false;
    }
    if (headerLine == 0) {
        // The loop has run on to the end of the text, so the line is set back to where the header
        // was expected.
        state.line = place.firstLine;
        return fail(state, "not a scene file: no \"painter-scene 1\" header line");
    }
    if (r.depth > 0) {
        // With several groups open, the innermost one is reported, at the line that opened it.
        const OpenGroup& g = r.groups[r.depth - 1];
        state.line = g.line;
        return fail(state, "%s is not closed: \"end\" missing",
                    group_word(scene.rows[g.row].kind));
    }
    if (scene.rowCount == 0) {
        state.line = headerLine;
        return fail(state, "the scene has no rows");
    }
    // Left to the end because a definition is usable only once the whole text has been accepted.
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
    // "dir/a.txt" gives "a.txt"; a path that ends in a slash has nothing after it and is used
    // whole.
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
    // Set to zero first, so a refused file leaves no old length behind; the name is filled in even
    // then.
    scene.length = 0;
    scene_name(path, scene.name);
    struct stat info;
    if (stat(path, &info) != 0) {
        return refuse_file(path, strerror(errno), message, messageSize);
    }
    // stat follows links, so a link to a regular file is accepted.
    if (!S_ISREG(info.st_mode)) {
        return refuse_file(path, "not a regular file", message, messageSize);
    }
    // Spares opening a file that is plainly too large; the read loop holds the limit again because
    // the size can change.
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
    // Goes on while length equals capacity, so that a full buffer still gets one more read. A file
    // that fits exactly ends there with 0 bytes; a longer one puts a byte in extra and takes
    // length to capacity + 1.
    while (length <= capacity) {
        char* const into = length < capacity ? text + length : &extra;
        const size_t room = length < capacity ? capacity - length : 1;
        const ssize_t n = read(fd, into, room);
        // A signal cut the read short before it got anything, so it is simply tried again.
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            // Saved because close can change errno before the reason is put into words.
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
    // The text gets no terminator, so readers have to go by this length.
    scene.length = length;
    return true;
}

bool load_scene_file(const char* path, SceneDefinition& scene, char* message,
                     size_t messageSize)
{
    // On the heap because it holds the whole file's bytes, too much to put on the stack lightly;
    // freed on every way out.
    std::unique_ptr<SceneText> text(new SceneText);
    // The definition is touched only when the file could be read, since clearing it is the
    // parser's first step.
    return read_scene_file(path, *text, message, messageSize) &&
           parse_scene_file(text->text, text->length, path, scene, message, messageSize);
}

// ---------------------------------------------------------------------------
// Writing.

struct Output {
    char* buffer;
    size_t size;
    // Bytes written without the terminator, and so the place where the next piece starts; it stays
    // below size.
    size_t used;
    bool full;
};

static void put(Output& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

static void put(Output& out, const char* format, ...)
{
    // Once a piece has not fitted, later ones are dropped as well, or a short one could follow a
    // gap.
    if (out.full) {
        return;
    }
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out.buffer + out.used, out.size - out.used, format, args);
    va_end(args);
    // vsnprintf returns the length it wanted: with 10 bytes left, a piece of 10 characters does
    // not fit, because the terminator needs the tenth. The half-written piece is then cut off
    // again.
    if (n < 0 || static_cast<size_t>(n) >= out.size - out.used) {
        out.full = true;
        out.buffer[out.used] = '\0';
        return;
    }
    out.used += static_cast<size_t>(n);
}

static void put_numbers(Output& out, const float values[], int count)
{
    // Enough for nine digits with sign, point and exponent, as in "-1.17549435e-38", which takes
    // 15 characters.
    char number[32];
    for (int i = 0; i < count; i++) {
        format_number(values[i], number, sizeof number);
        put(out, " %s", number);
    }
}

static void put_vec(Output& out, const Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    put_numbers(out, values, 3);
}

static bool same_colour(const Rgba& a, const Rgba& b)
{
    // Compares bits, so a component of -0 differs from 0 and the colour is written out.
    return memcmp(&a, &b, sizeof a) == 0;
}

static void put_keys(Output& out, const SceneRow& row)
{
    const KindForm& form = kind_form(row.kind);
    const SceneComponent& c = row.component;
    for (int k = 0; k < key_count(form); k++) {
        const KeyForm& key = form.keys[k];
        // A plain sphere keeps its radius in numbers[0], and the radius-squared key shares that
        // slot; writing it too would give a wrong square and a row that takes both keys.
        const bool turnsIntoSquared = form.kind == sphereRow && k == 2;
        // Keys that square their number are passed over because the slot holds the square: a torus
        // read with major-radius 2 is written as major-radius-squared 4.
        if (key.squares || turnsIntoSquared) {
            continue;
        }
        // Only a plain zero may be left out, as that is what a missing key reads as; an offset of
        // -0 is written to keep its sign.
        if (key.optional && c.numbers[key.index] == 0.0f && !std::signbit(c.numbers[key.index])) {
            continue;
        }
        put(out, " %s", key.word);
        switch (key.slot) {
        case pointKey:
            put_vec(out, c.points[key.index]);
            break;
        case axesKey:
            put_vec(out, c.axes[key.index]);
            put_vec(out, c.axes[key.index + 1]);
            break;
        case numbersKey:
            put_numbers(out, c.numbers + key.index, key.count);
            break;
        case axisKey:
            put(out, " %c", axisLetters[row.axis]);
            break;
        }
    }
}

// Rows first .. last - 1, each with its groups' rows indented under it;
// weights for the rows of a blend.
static void put_rows(Output& out, const SceneDefinition& scene, int first, int last, int depth,
                     bool weights)
{
    int i = first;
    while (i < last) {
        const SceneRow& row = scene.rows[i];
        const KindForm& form = kind_form(row.kind);
        // Prints an empty string padded to two blanks for each level, which is nothing at depth 0.
        put(out, "%*s", 2 * depth, "");
        // No word matches startJoin, so such rows begin with their kind.
        for (const JoinWord& j : joinWords) {
            if (j.join == row.join) {
                put(out, "%s ", j.word);
            }
        }
        put(out, "%s", form.word);
        if (row.kind == expressionRow) {
            put(out, " \"%s\"", formula_text(scene.formulas[row.formula]));
        }
        put_keys(out, row);
        if (weights) {
            put(out, " weight %d", row.weight);
        }
        // The default is left out because read_row fills it in; group and blend have no colour
        // key, so theirs is never written.
        if (form.takesColour && !same_colour(row.component.colour, defaultRowColour)) {
            const float colour[4] = {row.component.colour.r, row.component.colour.g,
                                     row.component.colour.b, row.component.colour.a};
            put(out, " colour");
            put_numbers(out, colour, 4);
        }
        put(out, "\n");
        if (is_group_kind(row.kind)) {
            // Only a blend's rows get weights; rows of a group or pair-blend would be refused with
            // one.
            put_rows(out, scene, i + 1, row.end, depth + 1, row.kind == blendRow);
            put(out, "%*send\n", 2 * depth, "");
            // The group's rows were written by the call above, so the walk resumes after them.
            i = row.end;
        } else {
            i++;
        }
    }
}

long format_scene_text(const SceneDefinition& scene, const char* comment, char* buffer,
                                size_t size)
{
    // Even an empty result needs a byte for its terminator.
    if (size == 0) {
        return -1;
    }
    Output out = {buffer, size, 0, false};
    buffer[0] = '\0';
    put(out, "%s %d\n", headerWord, sceneFileVersion);
    if (comment != nullptr) {
        // The comment must be a single line, as text after a line break would no longer stand
        // behind the mark.
        put(out, "# %s\n", comment);
    }
    put_rows(out, scene, 0, scene.rowCount, 0, false);
    // The length leaves out the terminator. After -1 the buffer holds a terminated but incomplete
    // text.
    return out.full ? -1 : static_cast<long>(out.used);
}

long format_scene_definition(const SceneDefinition& scene, char* buffer, size_t size)
{
    return format_scene_text(scene, nullptr, buffer, size);
}

void prepare_scene_definition(SceneDefinition& scene)
{
    for (int i = 0; i < scene.rowCount; i++) {
        SceneRow& row = scene.rows[i];
        // Overwrites the old constants, so calling this again after changing a component is enough
        // to bring them up to date.
        row.prepared = prepare_component(row.component);
        row.prepared.row = nullptr;
    }
}
