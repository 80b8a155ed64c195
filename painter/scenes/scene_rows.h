// One row of a scene file read: its keys and their values into a SceneRow,
// and the checks of what they make (scene_rows.cpp), for the scene-file
// reader (scene_reader.cpp), which reads the lines, the join words and the
// kinds and places the rows in their groups.
#ifndef PAINTER_SCENES_SCENE_ROWS_H
#define PAINTER_SCENES_SCENE_ROWS_H

#include "painter/scenes/scene_kinds.h"
#include "painter/scenes/scene_parse.h"

// True for a decimal number: optional sign, digits with an optional point
// (at least one digit), an optional exponent.
bool decimal_syntax(const char* word);

// The expression row's formula, compiled into scene's next formula slot:
// word is the quoted word after the kind.
bool read_formula(SceneDefinition& scene, const TextWord& word, SceneRow& row, SceneParseState& state);

// The keys of a row of form from words[first] on, and their values, into row
// (inBlend: the row is a blend's, which needs a weight).
bool read_keys(const KindForm& form, const TextWord words[], int first, int count, SceneRow& row,
               bool inBlend, SceneParseState& state);

// The geometric checks the keys alone do not make.
bool check_row(const SceneRow& row, SceneParseState& state);

#endif
