// The built-in scenes as scene definitions and as scene-file text, made from
// the same tables and constants the scenes' own functions read
// (scene_tables.h, scene_constants.h).
#ifndef PAINTER_SCENES_BUILTIN_SCENE_FILE_H
#define PAINTER_SCENES_BUILTIN_SCENE_FILE_H

#include <cstddef>

#include "painter/scenes/scene_definition.h"

// The built-in scene of a catalogue number (painter/scenes/scenes.h) as a
// definition: where the incoming colour is fillColour it gives, bit for bit,
// the built-in scene's value, gradient and colour at every position. False
// for a number outside the catalogue.
bool builtin_scene_definition(int sceneId, SceneDefinition& scene);

// The same scene's text (format_scene_definition), with a comment line
// naming it; -1 for a number outside the catalogue or a buffer too small.
long builtin_scene_text(int sceneId, char* buffer, size_t size);

#endif
