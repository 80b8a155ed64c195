// A primitive bound to fixed parameters, evaluated like a scene, and one row
// of expected results for it; rows are named by case_name<PrimitiveCase>.
#ifndef TESTS_FIELD_PRIMITIVE_CASE_H
#define TESTS_FIELD_PRIMITIVE_CASE_H

#include "painter/field/field.h"
#include "tests/support/case_name.h"
#include "tests/support/near.h"

struct PrimitiveCase {
    const char* name;
    SceneFunction probe;
    Vec3 position;
    Rgba colourIn;
    float value;
    Vec3 gradient;
    Rgba colourOut;
};

inline void check_primitive_case(const PrimitiveCase& c)
{
    Vec3 gradient = {99.0f, 99.0f, 99.0f};
    Rgba colour = c.colourIn;
    const float value = c.probe(c.position, gradient, colour);
    EXPECT_FIELD_NEAR(value, c.value);
    EXPECT_VEC3_NEAR(gradient, c.gradient);
    EXPECT_RGBA_NEAR(colour, c.colourOut);
}

#endif
