// The catalogue maps every Scenes menu value to its scene, and anything else
// to the sphere.
#include <gtest/gtest.h>

#include "painter/scenes/scenes.h"
#include "tests/support/near.h"

namespace {

// The label only names the entry in a failure message; the check itself pairs menuValue with
// scene.
struct MenuScene {
    const char* label;
    int menuValue;
    SceneFunction scene;
};

// The Scenes menu, in its order.
const MenuScene menuScenes[] = {
    {"Sphere", 1, sphere_scene},        {"Torus", 4, torus_scene},
    {"Two Toroids", 5, two_toroids_scene}, {"Four Spheres", 6, four_spheres_scene},
    {"Cylinders", 7, cylinders_scene},  {"Cowboy", 2, cowboy_scene},
    {"House", 3, house_scene},          {"Blinn", 8, blinn_scene},
    {"Chicken", 10, chicken_scene},     {"Face", 12, face_scene},
};

TEST(Catalogue, EachMenuValueSelectsItsScene)
{
    for (const MenuScene& entry : menuScenes) {
        // Compares function addresses without evaluating a field, so a wrong mapping fails even if
        // two scenes agree at some points.
        EXPECT_EQ(entry.scene, scene_function(entry.menuValue)) << entry.label;
    }
}

TEST(Catalogue, NumbersOutsideTheCatalogueGiveTheSphere)
{
    // Zero, the gaps 9 and 11 between menuScenes' values, 13 just past the largest, then a
    // negative and two far larger numbers.
    const int unused[] = {0, 9, 11, 13, -1, 140, 1000};
    for (int id : unused) {
        EXPECT_EQ(sphere_scene, scene_function(id)) << id;
    }
}

// Scene 1 is sphere_field about the origin with radius 0.6.
TEST(Catalogue, SceneOneIsTheSphereOfRadiusPointSix)
{
    // On, inside and outside the sphere: squared distances 0.36, 0.14 and 14 against a squared
    // radius of 0.36.
    const Vec3 points[] = {{0.6f, 0.0f, 0.0f}, {0.1f, -0.2f, 0.3f}, {1.0f, 2.0f, -3.0f}};
    for (const Vec3& p : points) {
        Vec3 gradient;
        Vec3 expectedGradient;
        // Four distinct components, so that a scene writing any other colour is caught by the last
        // check.
        Rgba colour = {0.1f, 0.2f, 0.3f, 0.4f};
        Rgba unused = colour;
        const float expected = sphere_field(p, expectedGradient, unused, {0.0f, 0.0f, 0.0f}, 0.6f);
        EXPECT_EQ(expected, scene_function(1)(p, gradient, colour));
        expect_vec3_near(expectedGradient, gradient, 0.0f);
        expect_rgba_eq({0.1f, 0.2f, 0.3f, 0.4f}, colour);
    }
}

}  // namespace
