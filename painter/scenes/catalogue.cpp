// Scene dispatch by number; see scenes.h.
#include "painter/scenes/scenes.h"

struct CatalogueEntry {
    SceneId id;
    SceneFunction scene;
};

// In scene-number order; the numbers 9 and 11 are not used.
static const CatalogueEntry catalogue[] = {
    {sphereSceneId, sphere_scene},
    {cowboySceneId, cowboy_scene},
    {houseSceneId, house_scene},
    {torusSceneId, torus_scene},
    {twoToroidsSceneId, two_toroids_scene},
    {fourSpheresSceneId, four_spheres_scene},
    {cylindersSceneId, cylinders_scene},
    {blinnSceneId, blinn_scene},
    {chickenSceneId, chicken_scene},
    {faceSceneId, face_scene},
};

static const int catalogueSize = sizeof(catalogue) / sizeof(catalogue[0]);

SceneFunction scene_function(int sceneId)
{
    for (int i = 0; i < catalogueSize; ++i) {
        if (catalogue[i].id == sceneId) {
            return catalogue[i].scene;
        }
    }
    return sphere_scene;
}
