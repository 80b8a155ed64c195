// Blended ellipsoid models: a table of weighted ellipsoids melted into one
// surface by blob_blend.
//
// The value returned is 1 - sum(weight * exp(-v)) over the ellipsoid values v
// (negative inside), the gradient sum(weight * exp(-v) * g) over their
// half-scale gradients g, and the colour (all four components) the blend's
// mixture, in which each row's alpha is its dominance factor. A weight of 1
// adds an ellipsoid, -2 carves it out. Row order matters only for the colour:
// the earliest of equally dominant rows wins. The rows are constants: a
// model prepares its table once (prepare_blob_model), working out every
// ellipsoid's frame from a normalised copy of its axes; blob_model_field
// works them out on every call, with the same results.
#ifndef PAINTER_SCENES_BLOB_MODEL_H
#define PAINTER_SCENES_BLOB_MODEL_H

#include "painter/field/field.h"

static const int maxBlobComponents = 14;  // rows of the largest model

struct BlobComponent {
    Vec3 centre;
    Vec3 axes[2];    // first, second; need not be unit or perpendicular
    float radii[3];  // along the first axis, the second, and their cross product
    Rgba colour;
    int weight;
};

// A table with its ellipsoids' frames; the table must outlive it.
struct PreparedBlobModel {
    const BlobComponent* rows;
    EllipsoidFrame frames[maxBlobComponents];
    int count;
};

// count at most maxBlobComponents.
PreparedBlobModel prepare_blob_model(const BlobComponent components[], int count);

// Evaluates rows 0..count-1 (count at most maxBlobComponents) at position.
// The incoming colour is not read.
float blob_model_field(const BlobComponent components[], int count, const Vec3& position,
                       Vec3& gradient, Rgba& colour);
// The same over a prepared table.
float prepared_blob_model_field(const PreparedBlobModel& model, const Vec3& position,
                                Vec3& gradient, Rgba& colour);

// The blob blend (field.h) of inputs in slots 0 .. count - 1, as the models
// and a scene file's blend rows take it: the value with the usual sign
// (negative inside), its gradient and the blended colour written out.
float blended_sample(float values[], Vec3 gradients[], Rgba colours[], const int weights[],
                     int count, Vec3& gradient, Rgba& colour);

#endif
