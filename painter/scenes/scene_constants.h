// Constants of the simple scenes (sphere, torus, two toroids, four spheres,
// Blinn), fixed for the whole run; the scenes and their scene-file form
// (scene_file.h) read them.
#ifndef PAINTER_SCENES_SCENE_CONSTANTS_H
#define PAINTER_SCENES_SCENE_CONSTANTS_H

#include "common/vec3.h"

const float sphereRadius = 0.6f;     // sphere: radius about the origin
const float ringOffset = 0.3f;      // two toroids: each ring's centre from the origin along x
const float radiusSq = 0.09f;       // four spheres: squared ball radius; two toroids: a
                                    // quarter of the squared ring radius
const float torusRadiusSq = 0.64f;  // torus: squared major radius
const float tubeRadiusSq = 0.016f;  // torus: squared radius of the ring's tube
const float ringThickness = 0.008f; // two toroids: subtracted from the chosen ring's field
const float ballOffset = 0.55f;     // four spheres: each ball's centre from the origin

// Four spheres: the balls' centres, in the order ties are settled.
const Vec3 ballCentres[4] = {
    {ballOffset, 0.0f, 0.0f},
    {-ballOffset, 0.0f, 0.0f},
    {0.0f, -ballOffset, 0.0f},
    {0.0f, ballOffset, 0.0f},
};

enum RingAxis { ringAxisX, ringAxisY, ringAxisZ };

// Two toroids: a ring's centre and the axis perpendicular to its plane.
struct Ring {
    Vec3 centre;
    RingAxis normal;
};

const Ring rings[2] = {
    {{ringOffset, 0.0f, 0.0f}, ringAxisZ},   // ring 1, in the plane z = 0
    {{-ringOffset, 0.0f, 0.0f}, ringAxisY},  // ring 2, in the plane y = 0
};

// Blinn: the two balls the pair blend joins.
struct BlinnBall {
    Vec3 centre;
    float radius;
};

const BlinnBall blinnBalls[2] = {
    {{0.0f, 0.91f, 0.0f}, 0.5f},   // larger ball, above
    {{0.0f, -0.91f, 0.0f}, 0.2f},  // smaller ball, below
};

const float blinnGrey = 0.55f;  // Blinn: red, green and blue of the surface

#endif
