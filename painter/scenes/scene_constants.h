// Constants of the simple scenes (sphere, torus, two toroids, four spheres),
// fixed for the whole run.
#ifndef PAINTER_SCENES_SCENE_CONSTANTS_H
#define PAINTER_SCENES_SCENE_CONSTANTS_H

const float ringOffset = 0.3f;      // two toroids: each ring's centre from the origin along x
const float radiusSq = 0.09f;       // four spheres: squared ball radius; two toroids: a
                                    // quarter of the squared ring radius
const float torusRadiusSq = 0.64f;  // torus: squared major radius
const float ballOffset = 0.55f;     // four spheres: each ball's centre from the origin

#endif
