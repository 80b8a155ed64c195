// A scene's mesh and volume rows given their models: each row's file found
// (SceneModelFiles), read, converted or found in the cache
// (painter/model/model_source.h), and placed as its keys say.
//
// A model with open edges is painted as a shell; that is said on notes
// (standard error, or null for nothing) when it is loaded: "bunny.scene:3:
// model "teapot.obj": 192 open edges: painted as a shell 0.02 thick". A model that cannot be had stops the
// whole scene with one line, "SCENE:LINE: model "NAME": reason", SCENE the
// scene's name (its control characters escaped) and LINE its row's; and so
// does a file whose SHA-256 is not the one the recipe names:
// "r.recipe:4: model "bunny.obj": /models/bunny.obj is not the file the
// recipe was painted with (another SHA-256)".
#ifndef PAINTER_SCENES_SCENE_MODELS_H
#define PAINTER_SCENES_SCENE_MODELS_H

#include <cstddef>
#include <cstdio>

#include "painter/scenes/scene_file.h"

// Loads every model of the definition; false with the message, the
// definition's models then left without grids. A null sceneName leaves
// "SCENE:LINE: " out of the message (a one-row scene of --mesh).
bool load_scene_models(SceneDefinition& scene, const char* sceneName,
                       const SceneModelFiles& files, FILE* notes, char* message,
                       size_t messageSize);

// The files and digests of a loaded definition's models, as a recipe
// names them, into files (its folder and checked left as they are).
void record_model_digests(const SceneDefinition& scene, SceneModelFiles& files);

// The one-row scene of a model file (--mesh): "painter-scene 1" and
// "mesh "NAME"", NAME the file's name in its folder, which is where the
// scene finds it; the scene is called NAME too. False with the reason for
// a name that cannot stand in a row (a double quote, a control character,
// too long).
bool mesh_scene_text(const char* path, SceneText& scene, char* reason, size_t reasonSize);

// The path a row's file is opened at.
void model_file_path(const SceneModelFiles& files, const char* file, char* path, size_t size);

#endif
