// The two quartic rings of the scenes: the torus of scene 4 and a scene
// file's torus rows, the rings of scene 5 and a scene file's ring rows. Each
// takes d, the position less the centre, and the axis the ring is about
// (0 x, 1 y, 2 z); writes the quartic's true gradient and returns its value.
#ifndef PAINTER_SCENES_QUARTIC_H
#define PAINTER_SCENES_QUARTIC_H

#include "common/vec3.h"

// (|d|^2 + R2 - r2)^2 - 4 R2 (the square of d across the axis), majorSq R2
// and minorSq r2.
float torus_quartic(const Vec3& d, int axis, float majorSq, float minorSq, Vec3& gradient);

// (rho^2 - R2)^2 + h^2, rho d's length across the axis and h its part along
// it, radiusSq R2: zero only on the circle.
float ring_quartic(const Vec3& d, int axis, float radiusSq, Vec3& gradient);

#endif
