// The words of a scene file's rows: every kind of row with its keys (what
// each key's values are and where in a SceneRow they go), the join words and
// the axis letters. The reader (scene_reader.cpp) and the printer
// (scene_printer.cpp) both walk these tables, so a row's text reads back
// as it is written.
#ifndef PAINTER_SCENES_SCENE_KINDS_H
#define PAINTER_SCENES_SCENE_KINDS_H

#include "painter/scenes/scene_definition.h"

const char sceneHeaderWord[] = "painter-scene";  // the header's first word
const char axisLetters[] = "xyz";                // an axis key's values, in axis order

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

struct KeyForm {
    const char* word;
    KeySlot slot;
    int index;
    int count;        // numbers, for numbersKey
    int choice;       // 0: needed; n > 0: exactly one of the keys with choice n
    NumberRange range;
    bool squares;     // a radius, kept squared (the printer writes the squared key)
    bool optional;    // may be left out (defaults to zero)
};

const int maxKindKeys = 8;

struct KindForm {
    const char* word;
    SceneRowKind kind;
    PrimitiveKind primitive;  // the component kind of the primitive rows
    bool takesColour;
    KeyForm keys[maxKindKeys];  // ended by a null word
};

// The kind a word names (the first entry of that word), or null.
const KindForm* kind_by_word(const char* word);
// The entry of a kind.
const KindForm& kind_form(SceneRowKind kind);
// The keys of a kind's entry.
int key_count(const KindForm& form);

// The join a join word names; false for any other word.
bool join_by_word(const char* word, JoinKind& join);
// The word of a join, or null for startJoin (a first row's).
const char* join_word(JoinKind join);

#endif
