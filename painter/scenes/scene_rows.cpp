// A scene file's rows read: the keys of one row and their values, the
// numbers, colours, weights and formulas among them, and the checks of what
// they make; see scene_parse.h.
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/vec_ops.h"
#include "painter/scenes/scene_rows.h"

// Turns the words of one row into the fields of a SceneRow. read_keys groups each key with the
// values after it, finds the key in the kind's table and passes the values to read_key, or to
// read_colour or read_weight, and at the end checks that the needed keys were given. The scene
// reader calls read_formula first for an expression, then read_keys, and check_row last, since
// that needs the finished row. Each step that fails writes a message and returns false, and the
// row must then be dropped.
static const char* const formulaVariables[] = {"x", "y", "z"};

// ---------------------------------------------------------------------------
// Numbers.

enum NumberStatus { numberOk, notNumber, notFinite, beyondLimit };

// Accepts an optional sign, digits with at most one point, and an optional exponent. ".5", "5."
// and "1e-3" pass; ".", "1e" and "0x10" do not. strtof alone would take hexadecimal and stop
// quietly at trailing letters.
bool decimal_syntax(const char* word)
{
    const char* p = word;
    if (*p == '+' || *p == '-') {
        p++;
    }
    // Counts digits on both sides of the point together, so either side may be empty but not both.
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
        // An exponent letter without a digit after it makes the whole word invalid.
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
    // Asked before the syntax, which would report "nan" as no number at all instead of as one that
    // is not finite.
    if (names_non_finite(word)) {
        return notFinite;
    }
    if (!decimal_syntax(word)) {
        return notNumber;
    }
    value = strtof(word, nullptr);
    // A well-formed word can still overflow: "1e39" comes back from strtof as infinity.
    if (!std::isfinite(value)) {
        return notFinite;
    }
    // The limit itself is allowed, on both sides of zero.
    if (value > maxSceneNumber || value < -maxSceneNumber) {
        return beyondLimit;
    }
    return numberOk;
}

// ---------------------------------------------------------------------------
// Keys and values.

static const KeyForm* find_key(const KindForm& form, const char* word)
{
    // Only the keys of the kind's table are found here; colour and weight are handled in
    // read_keys.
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
static bool is_value_word(const TextWord& word)
{
    const char c = word.text[0];
    // A word such as "-foo" counts as a value because of its first character, so it is reported as
    // a bad number of the key before it and not as an unknown key.
    return word.quoted || isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' ||
           c == '.' || names_non_finite(word.text) ||
           (c != '\0' && word.text[1] == '\0' && strchr(axisLetters, c) != nullptr);
}

// Reads count numbers of a key into out.
static bool read_numbers(const char* key, const TextWord values[], int valueCount, int count,
                         NumberRange range, float out[], SceneParseState& state)
{
    // The count must match exactly, so a missing or an extra number is caught before any is read.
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
        // Very small words are caught here as well: "1e-50" reads as zero, which is not positive.
        if (range != anyNumber && !(out[i] > 0.0f)) {
            return fail(state, "%s \"%s\" is not positive", key, word);
        }
        if (range == sizeNumber && out[i] < minSceneSize) {
            return fail(state, "%s \"%s\" is below the limit of 0.000001", key, word);
        }
        // A squared size has its limit squared too, so a radius at the limit is allowed in either
        // form.
        if (range == squaredSizeNumber && out[i] < minSceneSize * minSceneSize) {
            return fail(state, "%s \"%s\" is below the limit of 1e-12", key, word);
        }
    }
    return true;
}

static bool read_colour(const TextWord values[], int valueCount, Rgba& colour, SceneParseState& state)
{
    // Read into a local array first, so the row's colour changes only when all four values have
    // passed.
    float c[4];
    if (!read_numbers("colour", values, valueCount, 4, anyNumber, c, state)) {
        return false;
    }
    for (int i = 0; i < 4; i++) {
        if (c[i] < 0.0f || c[i] > 1.0f) {
            return fail(state, "colour \"%s\" is outside 0 to 1", values[i].text);
        }
    }
    colour = Rgba{c[0], c[1], c[2], c[3]};
    return true;
}

static bool read_weight(const TextWord values[], int valueCount, int& weight, SceneParseState& state)
{
    const char* reason = "weight takes one whole number from -100 to 100";
    if (valueCount != 1 || values[0].quoted) {
        return fail(state, "%s", reason);
    }
    const char* w = values[0].text;
    // The sign is left out of the digit count, so "-100" has three digits and passes.
    const char* digits = (*w == '-' || *w == '+') ? w + 1 : w;
    const size_t n = strlen(digits);
    // At most three digits keep strtol far from overflow and refuse "1.5" and "1e2", which are
    // numbers but not plain whole ones.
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
    // Both lengths must be above zero, which read_key makes sure of before it calls this.
    const float a = sqrtf(vec_dot(first, first));
    const float b = sqrtf(vec_dot(second, second));
    const Vec3 e0 = {first.x / a, first.y / a, first.z / a};
    const Vec3 e1 = {second.x / b, second.y / b, second.z / b};
    // The cross product of two unit vectors is as long as the sine of their angle. (1,0,0) and
    // (0,2,0) give length 1 and pass; (1,0,0) and (-3,0,0) give 0, so opposite axes count as
    // parallel too.
    const Vec3 normal = vec_cross(e0, e1);
    // Written as a negated comparison so that a NaN also counts as parallel.
    return !(sqrtf(vec_dot(normal, normal)) >= minSceneSize);
}

// One key of a row and its values.
static bool read_key(const KeyForm& key, const TextWord values[], int valueCount, SceneRow& row,
                     SceneParseState& state)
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
            // Values 0 to 2 are the first axis and 3 to 5 the second.
            const Vec3 axis = {v[3 * a], v[3 * a + 1], v[3 * a + 2]};
            const char* which = a == 0 ? "first" : "second";
            if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) {
                return fail(state, "%s: the %s axis has length zero", key.word, which);
            }
            // The ellipsoid divides the axis by this length.
            if (!(sqrtf(vec_dot(axis, axis)) > 0.0f)) {
                // The square of a component like 1e-30 is too small for a float, so the length
                // comes out as zero although the axis is not.
                return fail(state, "%s: the %s axis is too short to give a direction",
                            key.word, which);
            }
            // Kept as written, not scaled to length one, so the printer gives back the same
            // numbers.
            c.axes[key.index + a] = axis;
        }
        if (axes_parallel(c.axes[key.index], c.axes[key.index + 1])) {
            return fail(state, "%s: the two axes are parallel, so they span no plane", key.word);
        }
        return true;
    }
    case numbersKey: {
        // Sets a rule for the tables: a numbersKey can have a count of at most 3.
        float v[3];
        if (!read_numbers(key.word, values, valueCount, key.count, key.range, v, state)) {
            return false;
        }
        for (int i = 0; i < key.count; i++) {
            // Squared only after the range check, which therefore applies to the number as
            // written: radius 0.5 is checked as 0.5 and kept as 0.25.
            c.numbers[key.index + i] = key.squares ? v[i] * v[i] : v[i];
        }
        return true;
    }
    case axisKey: {
        const char* at = valueCount == 1 && !values[0].quoted && strlen(values[0].text) == 1
                             ? strchr(axisLetters, values[0].text[0])
                             : nullptr;
        if (at == nullptr || *at == '\0') {
            return fail(state, "axis takes x, y or z");
        }
        // The place in axisLetters is the axis number, so "y" gives 1; the printer uses it as an
        // index into the same letters.
        row.axis = static_cast<int>(at - axisLetters);
        return true;
    }
    }
    return true;
}

bool read_formula(SceneDefinition& scene, const TextWord& word, SceneRow& row, SceneParseState& state)
{
    if (scene.formulaCount == maxSceneExpressions) {
        return fail(state, "more than %d expression rows", maxSceneExpressions);
    }
    FormulaError error;
    // Compiles straight into the next free formula slot, which is counted only on success.
    if (!compile_formula(word.text, strlen(word.text), formulaVariables, 3,
                         scene.formulas[scene.formulaCount], error)) {
        // An error at column 3 of a formula whose word is at column 12 is shown at 15, before
        // fail_at adds its shift. An error without a column counts as column 1.
        const int column = word.column + (error.column > 0 ? error.column : 1);
        return fail_at(state, column, error.message);
    }
    row.formula = scene.formulaCount++;
    return true;
}

// Every needed key given, and of each choice exactly one.
static bool check_needed_keys(const KindForm& form, const bool seen[], SceneParseState& state)
{
    const int n = key_count(form);
    for (int k = 0; k < n; k++) {
        const KeyForm& key = form.keys[k];
        if (key.choice == 0) {
            // Optional keys are left at the zero that read_row gave them.
            if (!seen[k] && !key.optional) {
                return fail(state, "%s needs %s", form.word, key.word);
            }
            continue;
        }
        int given = 0;
        const char* other = nullptr;
        // Counts the given keys that share this choice number and remembers another one for the
        // message. The messages name two keys, so they fit choices between two.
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

bool read_keys(const KindForm& form, const TextWord words[], int first, int count,
                      SceneRow& row, bool inBlend, SceneParseState& state)
{
    // Indexed like form.keys, so the order of the table's keys matters here.
    bool seen[maxKindKeys] = {};
    bool seenColour = false;
    bool seenWeight = false;
    int i = first;
    while (i < count) {
        const TextWord& keyWord = words[i];
        if (keyWord.quoted) {
            return fail(state, "quoted text belongs to an expression only");
        }
        int end = i + 1;
        // Takes values up to the next word that cannot be one. With the key at word 3 and the next
        // key at word 7, end is 7 and the three values are words 4 to 6.
        while (end < count && is_value_word(words[end])) {
            end++;
        }
        const TextWord* values = words + i + 1;
        const int valueCount = end - i - 1;
        const KeyForm* key = find_key(form, keyWord.text);
        if (key != nullptr) {
            const int k = static_cast<int>(key - form.keys);
            // Refused because a second value would silently replace the first.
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
            // A known word in the wrong place gets a message of its own instead of "has no key".
            return fail(state, "weight belongs to the rows of a blend");
        } else {
            return fail(state, "%s has no key \"%s\"", form.word, keyWord.text);
        }
        i = end;
    }
    if (inBlend && !seenWeight) {
        return fail(state, "a row of a blend needs weight");
    }
    if (!check_needed_keys(form, seen, state)) {
        return false;
    }
    // The third key of the sphere's table gives the radius in its squared form, which has a row
    // kind of its own.
    if (form.kind == sphereRow && seen[2]) {
        row.kind = sphereSquaredRow;
    }
    return true;
}

bool check_row(const SceneRow& row, SceneParseState& state)
{
    const Vec3* p = row.component.points;
    // Every kind has these two points in its component, but only the kinds tested below use the
    // answer.
    const bool sameEnds = p[0].x == p[1].x && p[0].y == p[1].y && p[0].z == p[1].z;
    if ((row.kind == cylinderRow || row.kind == tubeRow) && sameEnds) {
        return fail(state, "%s: from and to are the same point", kind_form(row.kind).word);
    }
    if (row.kind == coneRow && sameEnds) {
        return fail(state, "cone: apex and base are the same point");
    }
    // A trial run of the preparation, its result thrown away, so that numbers which pass one by
    // one but give infinity or NaN together are refused while the line is still known. Equal end
    // points were caught above with a plainer message, so the ends of a cylinder, tube or cone
    // differ here.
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

