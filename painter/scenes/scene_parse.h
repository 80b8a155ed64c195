// What the two parts of the scene-file reader (scene_reader.cpp, the lines,
// groups and files; scene_rows.cpp, one row's keys and values) share: where
// parsing stands and how it fails.
#ifndef PAINTER_SCENES_SCENE_PARSE_H
#define PAINTER_SCENES_SCENE_PARSE_H

#include <cstddef>

#include "common/text_lines.h"  // a line's words, TextWord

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

#endif
