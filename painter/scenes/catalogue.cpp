// Scene dispatch by number; see scenes.h.
#include "painter/scenes/scenes.h"

// In the order of the Scenes menu; the numbers 9 and 11 are not used.
static const SceneEntry catalogue[] = {
    // id, menu label, field
    {sphereSceneId, "Sphere", sphere_scene},
    {torusSceneId, "Torus", torus_scene},
    {twoToroidsSceneId, "Two Toroids", two_toroids_scene},
    {fourSpheresSceneId, "Four Spheres", four_spheres_scene},
    {cylindersSceneId, "Cylinders", cylinders_scene},
    {cowboySceneId, "Cowboy", cowboy_scene},
    {houseSceneId, "House", house_scene},
    {blinnSceneId, "Blinn", blinn_scene},
    {chickenSceneId, "Chicken", chicken_scene},
    {faceSceneId, "Face", face_scene},
};

const int sceneCount = sizeof(catalogue) / sizeof(catalogue[0]);

const SceneEntry& scene_entry(int index)
{
    return catalogue[index];
}

SceneFunction scene_function(int sceneId)
{
    for (int i = 0; i < sceneCount; ++i) {
        if (catalogue[i].id == sceneId) {
            return catalogue[i].scene;
        }
    }
    return sphere_scene;
}
