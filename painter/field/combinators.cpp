// Union, intersection, negation and shells of field samples held in slot
// arrays.
#include "painter/field/field.h"

#include "common/vec_ops.h"

// Copies slot 1 (value, gradient, colour) over slot 0.
static void take_candidate(float values[2], Vec3 gradients[2], Rgba colours[2])
{
    values[0] = values[1];
    gradients[0] = gradients[1];
    colours[0] = colours[1];
}

void field_union(float values[2], Vec3 gradients[2], Rgba colours[2])
{
    // A candidate that is not a number compares false and is dropped.
    if (values[1] < values[0]) {
        take_candidate(values, gradients, colours);
    }
}

void field_intersect(float values[2], Vec3 gradients[2], Rgba colours[2])
{
    if (values[1] > values[0]) {
        take_candidate(values, gradients, colours);
    }
}

void field_negate(float& value, Vec3& gradient)
{
    // The gradient flips with the value so that it still points towards increasing values.
    value = -value;
    gradient.x = -gradient.x;
    gradient.y = -gradient.y;
    gradient.z = -gradient.z;
}

void field_shell(float values[2], Vec3 gradients[2], Rgba colours[2], const Rgba& colour,
                 float innerDarkening)
{
    colours[0] = colour;
    colours[1] = colour_scale(colour, innerDarkening);
    // Inside the cavity, samples of -5 and -2 become -5 and 2, and the result 2 reads as outside.
    // Slot 1 stays negated and darkened afterwards, so a caller reusing it must refill it.
    field_negate(values[1], gradients[1]);
    field_intersect(values, gradients, colours);
}
