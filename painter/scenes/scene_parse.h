// What the two parts of the scene-file reader (scene_reader.cpp, the lines,
// groups and files; scene_rows.cpp, one row's keys and values) share: where
// parsing stands and how it fails, and a line's words.
#ifndef PAINTER_SCENES_SCENE_PARSE_H
#define PAINTER_SCENES_SCENE_PARSE_H

#include <cstddef>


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

#endif
