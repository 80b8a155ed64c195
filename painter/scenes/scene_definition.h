// Scene definitions: a scene as rows of primitives, groups and blends, the
// form a scene file is read into (scene_file.h), the built-in scenes can be
// written in (builtin_scene_file.h) and the update stage samples
// (scene_field.h).
//
// The rows are in file order; each later row joins everything above it, and
// a group's rows follow its own row (SceneRow::end closes it). The limits
// bound what a definition holds, so that every row's prepared constants and
// samples are finite numbers.
#ifndef PAINTER_SCENES_SCENE_DEFINITION_H
#define PAINTER_SCENES_SCENE_DEFINITION_H

#include <cstddef>

#include "common/formula.h"
#include "painter/field/field.h"
#include "painter/scenes/component.h"

const int maxSceneRows = 100;            // rows, group lines included
const int maxSceneExpressions = 8;       // expression rows
const int maxSceneGroupDepth = 4;        // groups inside groups
const int maxBlendRows = 14;             // rows of one blend
const int maxBlendWeight = 100;          // |weight| of a blend row
const float maxSceneNumber = 1000000.0f; // |number| in a row
const float minSceneSize = 0.000001f;    // a size in a row (a squared one: its square)

// The colour a row has when it names none: the frame step's fill colour
// (painter/brush/advance.h), which the built-in scenes pass on in the
// components they do not write.
const Rgba defaultRowColour = {0.95f, 0.95f, 0.95f, 0.5f};

// The kinds of row, as the text names them.
enum SceneRowKind {
    sphereRow,
    sphereSquaredRow,  // a sphere given radius-squared
    sphereShellRow,
    boxRow,
    pyramidRow,
    twoPlaneRow,
    cylinderRow,
    coneRow,
    tubeRow,
    ellipsoidRow,
    ellipsoidShellRow,
    torusRow,
    ringRow,
    expressionRow,
    groupRow,
    blendRow,
    pairBlendRow
};

// True for the kinds that gather the rows after them up to their end.
inline bool is_group_kind(SceneRowKind kind)
{
    return kind == groupRow || kind == blendRow || kind == pairBlendRow;
}

// One row. The primitive kinds keep their parameters in component, in the
// slots of component.h (component.kind the primitive, component.join
// unused); the others in these slots:
//   sphereSquaredRow  points[0] centre, numbers[0] squared radius
//   torusRow          points[0] centre, numbers[0] R2, numbers[1] r2, axis
//   ringRow           points[0] centre, numbers[0] R2, axis
//   expressionRow     formula (index into SceneDefinition::formulas)
//   groupRow          numbers[0] offset; end
//   blendRow          end
//   pairBlendRow      component.colour; end
// A group's rows are rows[i + 1 .. end - 1] (its groups' rows among them).
struct SceneRow {
    SceneRowKind kind;
    JoinKind join;            // startJoin for a first row and a blend's rows
    SceneComponent component;
    int axis;                 // 0 x, 1 y, 2 z
    int weight;               // a blend's row
    int formula;
    int end;
    PreparedComponent prepared;  // the primitive's constants; prepared.row is null
};

// A whole scene: rows in file order, the compiled formulas of its expression
// rows. A value: copies evaluate alike, each with formulas of its own.
// Large (keep instances static or on the heap).
struct SceneDefinition {
    int rowCount;
    SceneRow rows[maxSceneRows];
    int formulaCount;
    Formula formulas[maxSceneExpressions];
};

// No rows, no formulas.
void clear_scene_definition(SceneDefinition& scene);

// Works out the prepared constants of every primitive row; parsing does it,
// code that builds a definition row by row calls it once at the end.
void prepare_scene_definition(SceneDefinition& scene);

#endif
