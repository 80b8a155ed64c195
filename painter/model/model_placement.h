// Where a model stands in a scene: a turn, a scale and a move from the
// model's own coordinates, and its grids' sample seen through them.
//
// A scene point p is the model point R (m - pivot) s + centre: the pivot
// (the model's box centre when it is fitted, else its origin) is moved to
// the centre, scaled by s and turned by R, the turns about x, y and z in
// that order (degrees). The sample is the model's distance times s, and its
// gradient turned by R, so it is a distance in the scene's units too.
#ifndef PAINTER_MODEL_MODEL_PLACEMENT_H
#define PAINTER_MODEL_MODEL_PLACEMENT_H

#include "common/vec3.h"
#include "painter/model/mesh_file.h"

struct ModelGrids;

struct ModelPlacement {
    float turn[3][3];  // R, rows
    Vec3 centre;
    Vec3 pivot;
    float scale;
};

// The placement of a model of box: fitted (pivot the box's centre, scale
// size over its largest side) or in its own coordinates (pivot the origin,
// scale 1), then moved to centre and turned by turnDegrees.
ModelPlacement model_placement(const ModelBox& box, bool fitted, float size, const Vec3& centre,
                               const Vec3& turnDegrees);

// The scene point of model point m, and the model point of scene point p.
Vec3 placed_point(const ModelPlacement& placement, const Vec3& m);
Vec3 model_point(const ModelPlacement& placement, const Vec3& p);

// The grids' sample at scene point p.
float placed_model_sample(const ModelGrids& grids, const ModelPlacement& placement,
                          const Vec3& p, Vec3& gradient);

#endif
