// Union, intersection and negation of field samples held in slot arrays.
#include "painter/field/field.h"

// Copies slot 1 (value, gradient, colour) over slot 0.
static void take_candidate(float values[2], Vec3 gradients[2], Rgba colours[2])
{
    values[0] = values[1];
    gradients[0] = gradients[1];
    colours[0] = colours[1];
}

void field_union(float values[2], Vec3 gradients[2], Rgba colours[2])
{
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
    value = -value;
    gradient.x = -gradient.x;
    gradient.y = -gradient.y;
    gradient.z = -gradient.z;
}
