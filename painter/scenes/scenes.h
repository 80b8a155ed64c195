// Scene catalogue: the scenes selectable by number.
//
// Every scene is a SceneFunction (see painter/field/field.h): it reads the
// position, writes all three gradient components and returns the value.
// Colour handling differs per scene and is part of its contract: the sphere,
// torus, two toroids and four spheres leave the caller's colour unchanged;
// some scenes write all four components, others only red, green and blue.
#ifndef PAINTER_SCENES_SCENES_H
#define PAINTER_SCENES_SCENES_H

#include "painter/field/field.h"

// Scene numbers as the Scenes menu stores them (9 and 11 are unused).
enum SceneId {
    sphereSceneId = 1,
    cowboySceneId = 2,
    houseSceneId = 3,
    torusSceneId = 4,
    twoToroidsSceneId = 5,
    fourSpheresSceneId = 6,
    cylindersSceneId = 7,
    blinnSceneId = 8,
    chickenSceneId = 10,
    faceSceneId = 12
};

// The Scenes menu's entry of a scene read from a scene file (scene_file.h),
// after the catalogue's; where a painting has no scene file it paints the
// sphere, as every other number outside the catalogue does.
const int sceneFileSceneId = 13;

// One scene of the catalogue: its number, its label in the Scenes menu and
// its field.
struct SceneEntry {
    SceneId id;
    const char* label;
    SceneFunction scene;
};

// The catalogue in the order of the Scenes menu: entries 0 .. sceneCount - 1.
extern const int sceneCount;
const SceneEntry& scene_entry(int index);

// The scene for a catalogue number; the sphere for a number outside it.
SceneFunction scene_function(int sceneId);

float sphere_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float cowboy_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float house_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float torus_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float two_toroids_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float four_spheres_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float cylinders_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float blinn_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float chicken_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float head_scene(const Vec3& position, Vec3& gradient, Rgba& colour);
float face_scene(const Vec3& position, Vec3& gradient, Rgba& colour);

#endif
