// The tables and constants the built-in scenes are made of, for the code
// that writes them out as scene files (scene_file.h). The scenes' own
// functions read the same definitions.
#ifndef PAINTER_SCENES_SCENE_TABLES_H
#define PAINTER_SCENES_SCENE_TABLES_H

#include "painter/scenes/blob_model.h"
#include "painter/scenes/component.h"

extern const SceneComponent cowboyComponents[];
extern const int cowboyComponentCount;
extern const SceneComponent houseComponents[];
extern const int houseComponentCount;
extern const SceneComponent cylinderComponents[];
extern const int cylinderComponentCount;
extern const SceneComponent faceComponents[];
extern const int faceComponentCount;
extern const BlobComponent headComponents[];
extern const int headComponentCount;
extern const BlobComponent chickenComponents[];
extern const int chickenComponentCount;

#endif
