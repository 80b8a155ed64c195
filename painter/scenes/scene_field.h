// Scene definitions evaluated: a definition's value, gradient and colour at
// a point (scene_field.cpp), and SceneSampler, what the update stage samples:
// a catalogue scene's function or a definition on a formula lane.
#ifndef PAINTER_SCENES_SCENE_FIELD_H
#define PAINTER_SCENES_SCENE_FIELD_H

#include "painter/field/field.h"
#include "painter/scenes/scene_definition.h"

// The scene's sample at position on one formula lane (common/formula.h;
// 0 <= lane < maxFormulaLanes, one thread per lane at a time): returns the
// value, writes all three gradient components and all four of the colour.
// A definition of no rows (cleared) is outside everywhere: value 1, gradient
// zero, the default colour.
float scene_definition_field(const SceneDefinition& scene, int lane, const Vec3& position,
                             Vec3& gradient, Rgba& colour);

// What the update stage samples: a catalogue scene's function, or a
// definition on one formula lane (a lane no other thread uses meanwhile).
struct SceneSampler {
    SceneFunction function;              // sampled when definition is null
    const SceneDefinition* definition;
    int lane;
};

inline SceneSampler function_sampler(SceneFunction function)
{
    return SceneSampler{function, nullptr, 0};
}

inline float sample_scene(const SceneSampler& scene, const Vec3& position, Vec3& gradient,
                          Rgba& colour)
{
    return scene.definition != nullptr
               ? scene_definition_field(*scene.definition, scene.lane, position, gradient,
                                        colour)
               : scene.function(position, gradient, colour);
}

#endif
