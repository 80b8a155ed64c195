// Implicit-field library: field samples, combinators, primitives, blob blends.
//
// A field maps a position to a value (negative inside the solid, zero on its
// surface, positive outside; not a distance), a gradient and a colour.
// Gradients are never normalised and each field's scale is part of its
// contract:
//   - sphere, sphere shell, cylinder, cone, tube, ellipsoid, ellipsoid shell:
//     exactly half the true gradient (a sphere centred at c returns p - c);
//   - box, pyramid, two-plane shape: the true gradient (the active plane's
//     scaled normal);
//   - blob blends: built from their inputs' gradients, so they inherit them.
//
// Composite fields work in three parallel arrays indexed by slot: values,
// gradients and colours; one slot across the three is one FieldSample. For the
// combinators slot 0 is the accumulator and slot 1 the candidate. Comparisons
// are strict everywhere, so ties keep the earlier sample.
//
// Every primitive takes (position, gradient out, colour in/out) followed by
// its own parameters, writes all three gradient components and returns the
// value. Only the primitives that darken a carved-out inner surface (sphere
// shell, tube, ellipsoid shell) touch the colour. Nothing here allocates,
// keeps state or needs OpenGL; the one side effect is that the ellipsoid
// primitives normalise their axis vectors in the caller's array.
//
// The constants a primitive works out from its parameters alone (an axis
// segment's direction and length, an ellipsoid's frame from its normalised
// axes, the planes of a box or pyramid scaled by its size) can be worked out
// once: the *_line, *_frame and *_planes variants take them prepared and
// give, bit for bit, what the plain primitive gives. The plain primitives
// are those variants applied to constants worked out on the spot.
#ifndef PAINTER_FIELD_FIELD_H
#define PAINTER_FIELD_FIELD_H

#include "common/vec3.h"

struct FieldSample {
    float value;
    Vec3 gradient;
    Rgba colour;
};

// The signature of every scene: position read, gradient written (all three
// components), colour read and written as the scene states; returns the value.
typedef float (*SceneFunction)(const Vec3& position, Vec3& gradient, Rgba& colour);

// Slot 1 replaces slot 0 (value, gradient, colour) when values[1] < values[0].
void field_union(float values[2], Vec3 gradients[2], Rgba colours[2]);
// Slot 1 replaces slot 0 when values[1] > values[0].
void field_intersect(float values[2], Vec3 gradients[2], Rgba colours[2]);
// Turns a sample into its complement: value and gradient negated. Subtraction
// of B from A is: evaluate B into slot 1, field_negate it, field_intersect.
void field_negate(float& value, Vec3& gradient);
// A shell: the outer sample in slot 0 with the inner one in slot 1 carved out
// of it (field_negate, then field_intersect), the outer surface in colour and
// the carved-out one in colour times innerDarkening.
void field_shell(float values[2], Vec3 gradients[2], Rgba colours[2], const Rgba& colour,
                 float innerDarkening);

// Sphere and plane primitives.
float sphere_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                   const Vec3& centre, float radius);
// centres and radii: outer first, inner second. Inner surface colour x 0.125.
float sphere_shell_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                         const Vec3 centres[2], const float radii[2]);
float box_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                const Vec3& centre, const Vec3& halfSize);
// size: half-width of the base along x, height along y, half-width along z.
float pyramid_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                    const Vec3& baseCentre, const Vec3& size);
float two_plane_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const Vec3& point);

// Axis and ellipsoid primitives. axis[0] is end A (the cone's apex), axis[1]
// end B.
float cylinder_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                     const Vec3 axis[2], float radius);
float cone_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                 const Vec3 axis[2], float slope);
// radii: outer, inner. Inner wall colour x 0.2.
float tube_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                 const Vec3 axis[2], const float radii[2]);
// axes: first, second; normalised in place. radii: three, one per frame row.
float ellipsoid_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const Vec3& centre, Vec3 axes[2], const float radii[3]);
// centres: outer, inner. axes: outer first, outer second, inner first, inner
// second; normalised in place. radii: outer three, inner three. Inner surface
// colour x 5/9.
float ellipsoid_shell_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                            const Vec3 centres[2], Vec3 axes[4], const float radii[6]);

// Prepared constants.

// Axis segment from A to B: u = (B - A) / L with L = |B - A|.
struct AxisLine {
    Vec3 start;        // A
    Vec3 unit;         // u
    float length;      // L
    Vec3 scaledUnit;   // u * L
    Vec3 coneCut;      // u * (L / 9): where the cone is cut off
};

// Rows of an ellipsoid's local frame, each divided by its radius.
struct EllipsoidFrame {
    Vec3 rows[3];
};

const int maxScaledPlanes = 6;

// Plane normals of a box or pyramid, divided by its size.
struct ScaledPlanes {
    Vec3 normals[maxScaledPlanes];
};

AxisLine axis_line(const Vec3 axis[2]);
// The frame of axes (first, second; unit or not, left unchanged) and radii.
EllipsoidFrame ellipsoid_frame(const Vec3 axes[2], const float radii[3]);
ScaledPlanes box_planes(const Vec3& halfSize);
ScaledPlanes pyramid_planes(const Vec3& size);

float cylinder_line_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                          const AxisLine& axis, float radius);
float cone_line_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const AxisLine& axis, float slope);
float tube_line_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const AxisLine& axis, const float radii[2]);
float ellipsoid_frame_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                            const Vec3& centre, const EllipsoidFrame& frame);
// frames: outer, inner.
float ellipsoid_shell_frame_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                                  const Vec3 centres[2], const EllipsoidFrame frames[2]);
float box_planes_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                       const Vec3& centre, const ScaledPlanes& planes);
float pyramid_planes_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                           const Vec3& baseCentre, const ScaledPlanes& planes);

// Blob blends.
// Inputs in slots 0 and 1; result (negative inside) in slot 0; slot 2 is
// working space.
void blob_pair_blend(float values[3], Vec3 gradients[3]);
// Inputs in slots 0..n-1 with integer weights (1 adds, -2 carves); result in
// slot n with the opposite sign (positive inside). Inputs are not changed.
// The colour is the colour-weighted average (weights e^-v^2) mixed with the
// dominant input's colour by its alpha. Far from every input all colour
// weights underflow to zero; the colour is then that of the input with the
// smallest |value| (the earliest on ties), never NaN.
void blob_blend(float values[], Vec3 gradients[], Rgba colours[],
                const int weights[], int n);

#endif
