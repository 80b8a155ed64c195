// The row kinds, their keys and the join words; see scene_kinds.h.
#include "painter/scenes/scene_kinds.h"

#include <cstring>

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

// Pairs a scene file's spelling with the join it stands for. One table of these serves both
// directions, so the parsing and printing lookups can't drift apart.
struct JoinWord {
    const char* word;
    JoinKind join;
};

// Each word and each join appears once here, which makes join_by_word and join_word exact
// inverses. A second spelling for a join would parse, but join_word would return whichever entry
// comes first.
static const JoinWord joinWords[] = {
    {"union", unionJoin},
    {"intersect", intersectJoin},
    {"subtract", subtractJoin},
    {"union-outside", negatedUnionJoin},
};

// Scans the table from the top for an exact, case-sensitive match; word must not be null. The
// result points into the static table, so it stays valid for the whole run and is not the caller's
// to free.
const KindForm* kind_by_word(const char* word)
{
    for (const KindForm& k : kindForms) {
        // Two entries spell "sphere", and the scan stops at the first, so this lookup yields
        // sphereRow with its three keys and never sphereSquaredRow. Swapping the two entries would
        // make "radius" unknown to the form found here.
        if (strcmp(k.word, word) == 0) {
            return &k;
        }
    }
    return nullptr;
}

// Looks up by row kind instead of word, so sphereSquaredRow reaches its own entry, the one listing
// only "centre" and "radius-squared".
const KindForm& kind_form(SceneRowKind kind)
{
    for (const KindForm& k : kindForms) {
        if (k.kind == kind) {
            return k;
        }
    }
    // A kind with no table entry gets the plain sphere form, since a reference can't be null; the
    // caller can't tell this from a real sphereRow, so a new kind needs its own entry.
    return kindForms[0];
}

// Counts the leading keys that have a word; entries left out of a table row have a null word and
// end the count. Alternatives count separately: "sphere" gives 3, "torus" 6 and "expression" 0.
int key_count(const KindForm& form)
{
    int n = 0;
    // The bound is tested before the word, so a form that fills all maxKindKeys places has no
    // terminator and is still not read past its end.
    while (n < maxKindKeys && form.keys[n].word != nullptr) {
        n++;
    }
    return n;
}

// Returns false for an unknown word and leaves join as it was, so a caller must test the result
// before using join.
bool join_by_word(const char* word, JoinKind& join)
{
    for (const JoinWord& j : joinWords) {
        // The whole word has to match, so "union-outside" is not taken for "union" although that
        // entry is tried first.
        if (strcmp(word, j.word) == 0) {
            join = j.join;
            return true;
        }
    }
    return false;
}

const char* join_word(JoinKind join)
{
    for (const JoinWord& j : joinWords) {
        if (j.join == join) {
            return j.word;
        }
    }
    // Null means the join has no spelling in the table; test for it before handing the result to a
    // string function.
    return nullptr;
}
