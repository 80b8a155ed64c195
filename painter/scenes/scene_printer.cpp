// Scene definitions written as scene-file text; see scene_file.h.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "painter/scenes/scene_file.h"
#include "painter/scenes/scene_kinds.h"

// The fewest significant digits (%g) that read back to the same float.
static void format_number(float value, char* out, size_t size)
{
    // 0.25 fails with one digit and is kept with two. The sign is compared as well because -0
    // equals 0, and the minus would otherwise go unchecked.
    for (int precision = 1; precision <= 9; precision++) {
        snprintf(out, size, "%.*g", precision, static_cast<double>(value));
        if (strtof(out, nullptr) == value && std::signbit(strtof(out, nullptr)) ==
                                                 std::signbit(value)) {
            return;
        }
    }
    // Nine digits are enough for any finite float, so this is reached only by a value that equals
    // nothing, a NaN.
    snprintf(out, size, "%.9g", static_cast<double>(value));
}

// Text being built in a fixed buffer. The used count leaves out the closing null, and full, once
// set, stays set.
struct Output {
    char* buffer;
    size_t size;
    size_t used;
    bool full;
};

static void put(Output& out, const char* format, ...) __attribute__((format(printf, 2, 3)));

static void put(Output& out, const char* format, ...)
{
    // A shorter piece might still fit after one that did not; writing it would leave a gap in the
    // text.
    if (out.full) {
        return;
    }
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(out.buffer + out.used, out.size - out.used, format, args);
    va_end(args);
    // The count leaves out the null, so a piece as long as the room left does not fit: with size
    // 10 and 6 used, 4 characters would need 5 bytes.
    if (n < 0 || static_cast<size_t>(n) >= out.size - out.used) {
        out.full = true;
        // Takes away the part of the piece that was written, so the text ends after a whole piece.
        out.buffer[out.used] = '\0';
        return;
    }
    out.used += static_cast<size_t>(n);
}

static void put_numbers(Output& out, const float values[], int count)
{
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

// Compares bytes, so -0 and 0 count as different and such a colour is written out.
static bool same_colour(const Rgba& a, const Rgba& b)
{
    return memcmp(&a, &b, sizeof a) == 0;
}

static void put_keys(Output& out, const SceneRow& row)
{
    const KindForm& form = kind_form(row.kind);
    const SceneComponent& c = row.component;
    for (int k = 0; k < key_count(form); k++) {
        const KeyForm& key = form.keys[k];
        // read_keys turns a sphere given its third key into a sphereSquaredRow, so a plain sphere
        // must be written without that key.
        const bool turnsIntoSquared = form.kind == sphereRow && k == 2;
        // The number kept for a squares key is already squared, and reading it back under this
        // word would square it again: radius 0.5 is kept as 0.25 and would return as 0.0625.
        if (key.squares || turnsIntoSquared) {
            continue;
        }
        // A row starts with zeros, so a left-out key reads back as zero. A negative zero is
        // written to keep its sign.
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
    // Rows lie flat in the array, with a group's rows straight after its own. A group at 0 with
    // end 3 prints rows 1 and 2 one level deeper, then "end", and the loop goes on at row 3.
    int i = first;
    while (i < last) {
        const SceneRow& row = scene.rows[i];
        const KindForm& form = kind_form(row.kind);
        put(out, "%*s", 2 * depth, "");
        const char* joinWord = join_word(row.join);
        if (joinWord != nullptr) {
            put(out, "%s ", joinWord);
        }
        put(out, "%s", form.word);
        // The formula comes before the keys because read_row looks for it right after the row's
        // kind.
        if (row.kind == expressionRow) {
            put(out, " \"%s\"", formula_text(scene.formulas[row.formula]));
        }
        put_keys(out, row);
        if (weights) {
            put(out, " weight %d", row.weight);
        }
        if (form.takesColour && !same_colour(row.component.colour, defaultRowColour)) {
            const float colour[4] = {row.component.colour.r, row.component.colour.g,
                                     row.component.colour.b, row.component.colour.a};
            put(out, " colour");
            put_numbers(out, colour, 4);
        }
        put(out, "\n");
        if (is_group_kind(row.kind)) {
            // Only the rows directly in a blend carry weights; those of a pair-blend do not.
            put_rows(out, scene, i + 1, row.end, depth + 1, row.kind == blendRow);
            put(out, "%*send\n", 2 * depth, "");
            i = row.end;
        } else {
            i++;
        }
    }
}

long format_scene_text(const SceneDefinition& scene, const char* comment, char* buffer,
                                size_t size)
{
    // Not even the closing null would fit.
    if (size == 0) {
        return -1;
    }
    Output out = {buffer, size, 0, false};
    buffer[0] = '\0';
    put(out, "%s %d\n", sceneHeaderWord, sceneFileVersion);
    if (comment != nullptr) {
        put(out, "# %s\n", comment);
    }
    put_rows(out, scene, 0, scene.rowCount, 0, false);
    return out.full ? -1 : static_cast<long>(out.used);
}

long format_scene_definition(const SceneDefinition& scene, char* buffer, size_t size)
{
    return format_scene_text(scene, nullptr, buffer, size);
}
