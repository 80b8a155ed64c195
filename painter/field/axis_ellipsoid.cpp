// Axis primitives (cylinder, cone, tube) and ellipsoid primitives (ellipsoid,
// ellipsoid shell). All gradients are half the true gradients.
#include <math.h>

#include "painter/field/field.h"
#include "common/vec_ops.h"

// Evaluates capped cylinders, cones, tubes, ellipsoids and ellipsoid shells at a position, in two
// stages. Constants that depend on the shape alone come first (axis_line, the ellipsoid frames);
// the line and frame variants then do the work for one position, and the plain functions run both
// stages in one call. An axis shape puts its endless side surface in slot 0 and the slab between
// its end planes in slot 1, and field_intersect keeps the larger value. No state is held between
// calls.
static const float tubeInnerDarkening = 0.2f;              // colour factor of the hole's wall
static const float ellipsoidInnerDarkening = 5.0f / 9.0f;  // colour factor of the carved-out ellipsoid
static const float coneCutDivisor = 9.0f;                 // the cone is cut at L / 9 from its apex

// The axis segment seen from one position.
struct AxisFrame {
    Vec3 unit;       // u = (B - A) / L
    float length;    // L = |B - A|
    Vec3 offset;     // D = p - A
    float along;     // t = D . u
    Vec3 radial;     // r = D - t u
    float radial2;   // |r|^2
    float pastEnd;   // (D - L u) . u, the signed distance beyond B
};

// A and B must differ, since a zero span makes the unit vector 0/0. For A at the origin and B =
// (0, 0, 9), length is 9, unit (0, 0, 1) and coneCut (0, 0, 1).
AxisLine axis_line(const Vec3 axis[2])
{
    AxisLine line;
    const Vec3 span = vec_sub(axis[1], axis[0]);
    line.start = axis[0];
    line.length = sqrtf(vec_dot(span, span));
    line.unit = Vec3{span.x / line.length, span.y / line.length, span.z / line.length};
    line.scaledUnit = vec_scale(line.unit, line.length);
    line.coneCut = vec_scale(line.unit, line.length / coneCutDivisor);
    return line;
}

// Splits the offset from A into a part along the axis and a part across it. With A at the origin,
// B = (0, 0, 2) and position (3, 0, 5), along is 5, radial (3, 0, 0), radial2 9 and pastEnd 3.
static AxisFrame axis_frame(const Vec3& position, const AxisLine& line)
{
    AxisFrame f;
    f.length = line.length;
    f.unit = line.unit;
    f.offset = vec_sub(position, line.start);
    f.along = vec_dot(f.offset, f.unit);
    f.radial = vec_sub(f.offset, vec_scale(f.unit, f.along));
    f.radial2 = vec_dot(f.radial, f.radial);
    f.pastEnd = vec_dot(vec_sub(f.offset, line.scaledUnit), f.unit);
    return f;
}

// Slab between two planes across the axis at signed distances near and far:
// value near * far, negative between them; gradient (near + far) / 2 along u.
static float axis_slab(const AxisFrame& f, float nearDistance, float farDistance, Vec3& gradient)
{
    // The product's derivative is (near + far) u, halved to match the side surfaces. On a segment
    // of length 2 at t = 0.5 the distances are 0.5 and -1.5: value -0.75, gradient -0.5 u, towards
    // the nearer end.
    gradient = vec_scale(f.unit, 0.5f * (nearDistance + farDistance));
    return nearDistance * farDistance;
}

float cylinder_line_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                          const AxisLine& axis, float radius)
{
    const AxisFrame f = axis_frame(position, axis);
    float values[2];
    Vec3 gradients[2];
    // Both slots hold the same colour, so whichever surface wins, the caller's colour needs no
    // update; the array exists because field_intersect copies colours too.
    Rgba colours[2] = {colour, colour};
    values[0] = f.radial2 - radius * radius;
    gradients[0] = f.radial;
    values[1] = axis_slab(f, f.along, f.pastEnd, gradients[1]);
    field_intersect(values, gradients, colours);
    gradient = gradients[0];
    return values[0];
}

float cone_line_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const AxisLine& axis, float slope)
{
    const AxisFrame f = axis_frame(position, axis);
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2] = {colour, colour};
    const float coneRadius = slope * f.along;
    values[0] = f.radial2 - coneRadius * coneRadius;
    // Half the derivative of |r|^2 - (slope t)^2 is r - slope^2 t u; putting r = D - t u into it
    // gives this form.
    gradients[0] = vec_sub(f.offset, vec_scale(f.unit, (1.0f + slope * slope) * f.along));
    // Starting the slab past the apex also removes the mirror cone that squaring t creates behind
    // A. With L = 9 the slab spans t = 1 to 9, and at the apex its value is (-1)(-9) = 9, so the
    // apex lies outside.
    const float pastCut = vec_dot(vec_sub(f.offset, axis.coneCut), f.unit);
    values[1] = axis_slab(f, pastCut, f.pastEnd, gradients[1]);
    field_intersect(values, gradients, colours);
    gradient = gradients[0];
    return values[0];
}

float tube_line_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const AxisLine& axis, const float radii[2])
{
    const AxisFrame f = axis_frame(position, axis);
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2];
    values[0] = f.radial2 - radii[0] * radii[0];
    gradients[0] = f.radial;
    values[1] = f.radial2 - radii[1] * radii[1];
    gradients[1] = f.radial;
    // Leaves the wall between the radii in slot 0. For radii 1 and 0.5 at distance 0.6 the samples
    // are -0.64 and 0.11; the second is negated to -0.11 and wins, with its gradient reversed and
    // the darker colour.
    field_shell(values, gradients, colours, colour, tubeInnerDarkening);
    // Slot 1 still holds the darkened colour, so it is reset before the intersection; otherwise
    // the end faces would be dark too.
    colours[1] = colour;
    values[1] = axis_slab(f, f.along, f.pastEnd, gradients[1]);
    field_intersect(values, gradients, colours);
    gradient = gradients[0];
    colour = colours[0];
    return values[0];
}

// Replaces v by v / |v| and returns it.
static Vec3 normalise_in_place(Vec3& v)
{
    const float length = sqrtf(vec_dot(v, v));
    v = Vec3{v.x / length, v.y / length, v.z / length};
    return v;
}

// The frame of unit axes e0 and e1. Its rows F1 and F2 are not unit vectors
// when the axes are not perpendicular, and vanish when they are parallel.
static EllipsoidFrame frame_of_unit_axes(const Vec3& e0, const Vec3& e1, const float radii[3])
{
    const Vec3 f2 = vec_cross(e0, e1);
    // Crossing f2 with e0 gives the part of e1 perpendicular to e0. For axes x and y, f2 is z and
    // the middle row is y.
    const Vec3 rows[3] = {e0, vec_cross(f2, e0), f2};
    EllipsoidFrame frame;
    for (int j = 0; j < 3; j++) {
        frame.rows[j] = Vec3{rows[j].x / radii[j], rows[j].y / radii[j], rows[j].z / radii[j]};
    }
    return frame;
}

EllipsoidFrame ellipsoid_frame(const Vec3 axes[2], const float radii[3])
{
    // Normalising writes to its argument, so it works on copies here.
    Vec3 copies[2] = {axes[0], axes[1]};
    const Vec3 e0 = normalise_in_place(copies[0]);
    const Vec3 e1 = normalise_in_place(copies[1]);
    return frame_of_unit_axes(e0, e1, radii);
}

float ellipsoid_frame_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                            const Vec3& centre, const EllipsoidFrame& frame)
{
    (void)colour;
    const Vec3 d = vec_sub(position, centre);
    float value = 0.0f;
    Vec3 g = {0.0f, 0.0f, 0.0f};
    for (int j = 0; j < 3; j++) {
        const Vec3& row = frame.rows[j];
        const float q = vec_dot(row, d);
        // Each row contributes (distance / radius)^2, and q times the row is half its derivative.
        // With radius 2 along x and an offset of 4, q is 2, adding 4 to the value and 1 to the
        // gradient's x.
        value += q * q;
        g = Vec3{g.x + q * row.x, g.y + q * row.y, g.z + q * row.z};
    }
    gradient = g;
    return value - 1.0f;
}

float ellipsoid_shell_frame_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                                  const Vec3 centres[2], const EllipsoidFrame frames[2])
{
    float values[2];
    Vec3 gradients[2];
    Rgba colours[2];
    values[0] = ellipsoid_frame_field(position, gradients[0], colour, centres[0], frames[0]);
    values[1] = ellipsoid_frame_field(position, gradients[1], colour, centres[1], frames[1]);
    field_shell(values, gradients, colours, colour, ellipsoidInnerDarkening);
    gradient = gradients[0];
    colour = colours[0];
    return values[0];
}

float cylinder_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                     const Vec3 axis[2], float radius)
{
    return cylinder_line_field(position, gradient, colour, axis_line(axis), radius);
}

float cone_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                 const Vec3 axis[2], float slope)
{
    return cone_line_field(position, gradient, colour, axis_line(axis), slope);
}

float tube_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                 const Vec3 axis[2], const float radii[2])
{
    return tube_line_field(position, gradient, colour, axis_line(axis), radii);
}

float ellipsoid_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                      const Vec3& centre, Vec3 axes[2], const float radii[3])
{
    const Vec3 e0 = normalise_in_place(axes[0]);
    const Vec3 e1 = normalise_in_place(axes[1]);
    return ellipsoid_frame_field(position, gradient, colour, centre,
                                 frame_of_unit_axes(e0, e1, radii));
}

float ellipsoid_shell_field(const Vec3& position, Vec3& gradient, Rgba& colour,
                            const Vec3 centres[2], Vec3 axes[4], const float radii[6])
{
    // The order in which a call's two axes are normalised does not matter, as each call touches
    // only its own vector.
    const EllipsoidFrame frames[2] = {
        frame_of_unit_axes(normalise_in_place(axes[0]), normalise_in_place(axes[1]), radii),
        frame_of_unit_axes(normalise_in_place(axes[2]), normalise_in_place(axes[3]), radii + 3),
    };
    return ellipsoid_shell_frame_field(position, gradient, colour, centres, frames);
}
