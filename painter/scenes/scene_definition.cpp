// Scene definitions cleared and prepared; see scene_definition.h.
#include "painter/scenes/scene_definition.h"

// Empties a definition by resetting counts and clearing formulas, and works out every counted
// row's constants, which go stale if its component changes afterwards.
void clear_scene_definition(SceneDefinition& scene)
{
    scene.rowCount = 0;
    scene.formulaCount = 0;
    for (Formula& f : scene.formulas) {
        clear_formula(f);
    }
}

void prepare_scene_definition(SceneDefinition& scene)
{
    for (int i = 0; i < scene.rowCount; i++) {
        SceneRow& row = scene.rows[i];
        row.prepared = prepare_component(row.component);
        row.prepared.row = nullptr;
    }
}
