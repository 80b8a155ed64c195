// What the two parts of the scene-file reader share: where parsing stands
// and how it fails, a line's words, and the reading of one row's keys and
// values (scene_rows.cpp) for the reader of the lines, groups and files
// (scene_reader.cpp).
#ifndef PAINTER_SCENES_SCENE_PARSE_H
#define PAINTER_SCENES_SCENE_PARSE_H

#include <cstddef>

#include "painter/scenes/scene_kinds.h"

struct SceneParseState {
    const char* fileName;  // as messages show it, control characters escaped
    int line;
    char* message;
    size_t messageSize;
    int columnShift;  // added to every column named in a message
};

// The message "FILE:LINE: reason", the reason formatted as printf does;
// returns false.
bool fail(SceneParseState& state, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The message "FILE:LINE:COLUMN: reason", column shifted by columnShift;
// returns false.
bool fail_at(SceneParseState& state, int column, const char* reason);

struct Word {
    char* text;
    int column;   // 1-based column of its first byte (of the opening quote when quoted)
    bool quoted;  // text is what stood between the quotes
};

// True for a decimal number: optional sign, digits with an optional point
// (at least one digit), an optional exponent.
bool decimal_syntax(const char* word);

// The expression row's formula, compiled into scene's next formula slot:
// word is the quoted word after the kind.
bool read_formula(SceneDefinition& scene, const Word& word, SceneRow& row, SceneParseState& state);

// The keys of a row of form from words[first] on, and their values, into row
// (inBlend: the row is a blend's, which needs a weight).
bool read_keys(const KindForm& form, const Word words[], int first, int count, SceneRow& row,
               bool inBlend, SceneParseState& state);

// The geometric checks the keys alone do not make.
bool check_row(const SceneRow& row, SceneParseState& state);

#endif
