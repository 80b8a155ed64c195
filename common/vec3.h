// Small value types shared by the painter and flowsketch.
//
// Vec3 is a point or direction in scene coordinates (y up), three 32-bit
// floats. Rgba is a colour, four 32-bit floats in [0, 1] by convention; in the
// blob blends the fourth component is the colour's dominance factor rather
// than an opacity.
#ifndef COMMON_VEC3_H
#define COMMON_VEC3_H

struct Vec3 {
    float x;
    float y;
    float z;
};

struct Rgba {
    float r;
    float g;
    float b;
    float a;
};

#endif
