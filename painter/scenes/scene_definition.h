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
#include <memory>

#include "common/formula.h"
#include "painter/model/model_placement.h"
#include "painter/field/field.h"
#include "painter/scenes/component.h"

const int maxSceneRows = 100;            // rows, group lines included
const int maxSceneExpressions = 8;       // expression rows
const int maxSceneGroupDepth = 4;        // groups inside groups
const int maxBlendRows = 14;             // rows of one blend
const int maxBlendWeight = 100;          // |weight| of a blend row
const float maxSceneNumber = 1000000.0f; // |number| in a row
const float minSceneSize = 0.000001f;    // a size in a row (a squared one: its square)
const int maxSceneModels = 8;            // mesh and volume rows
const int maxModelName = 1024;           // bytes of a row's file or grid name, terminator included
const float defaultModelSize = 1.6f;     // a fitted model's largest side
const int minSceneModelVoxels = 16;      // a mesh row's voxels key
const int maxSceneModelVoxels = 1024;
const int sha256Digits = 64;             // hexadecimal digits of a model file's SHA-256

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
    meshRow,
    volumeRow,
    groupRow,
    blendRow,
    pairBlendRow
};

// True for the kinds that gather the rows after them up to their end.
inline bool is_group_kind(SceneRowKind kind)
{
    return kind == groupRow || kind == blendRow || kind == pairBlendRow;
}

// True for the kinds whose model comes from a file (scene_models.h).
inline bool is_model_kind(SceneRowKind kind)
{
    return kind == meshRow || kind == volumeRow;
}

// One row. The primitive kinds keep their parameters in component, in the
// slots of component.h (component.kind the primitive, component.join
// unused); the others in these slots:
//   sphereSquaredRow  points[0] centre, numbers[0] squared radius
//   torusRow          points[0] centre, numbers[0] R2, numbers[1] r2, axis
//   ringRow           points[0] centre, numbers[0] R2, axis
//   expressionRow     formula (index into SceneDefinition::formulas)
//   meshRow           model (index into SceneDefinition::models), points[0]
//   volumeRow         centre, points[1] turn, numbers[0] size (0: none given),
//                     numbers[1] voxels (0: none given)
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
    int model;
    int end;
    PreparedComponent prepared;  // the primitive's constants; prepared.row is null
};

// A mesh or volume row's file and the keys that are not numbers; once
// loaded (scene_models.h), its grids, placement and file digest. The grids
// are shared by copies and never change.
struct SceneModel {
    char file[maxModelName];  // as the row names it
    char grid[maxModelName];  // a volume's grid; "" for its first float grid
    int line;                 // the row's line, for messages
    bool shell;               // a mesh row's shell key
    float thickness;          // its value; 0 for none
    bool ownCoordinates;
    std::shared_ptr<const ModelGrids> grids;  // null until loaded
    ModelPlacement placement;
    char sha256[sha256Digits + 1];
};

// A whole scene: rows in file order, the compiled formulas of its expression
// rows, the models of its mesh and volume rows. A value: copies evaluate
// alike, each with formulas of its own. Large (keep instances static or on
// the heap).
struct SceneDefinition {
    int rowCount;
    SceneRow rows[maxSceneRows];
    int formulaCount;
    Formula formulas[maxSceneExpressions];
    int modelCount;
    SceneModel models[maxSceneModels];
};

// No rows, no formulas, no models.
void clear_scene_definition(SceneDefinition& scene);

// Works out the prepared constants of every primitive row; parsing does it,
// code that builds a definition row by row calls it once at the end.
void prepare_scene_definition(SceneDefinition& scene);

#endif
