// Two recipes that paint differently in every respect the session holds
// (scene, style, parameters, view, brush count, seed), for the tests of
// sessions side by side, and how to read one into a Recipe.
#ifndef TESTS_SESSION_PAIRED_RECIPES_H
#define TESTS_SESSION_PAIRED_RECIPES_H

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "painter/session/recipe.h"

const int pairedSize = 300;  // either side of both pictures, in pixels

const char* const pairedRecipes[2] = {
    "painter-recipe 1 size=300x300 brushes=400 seed=7\n"
    "menu Face\nmenu Paint\nmenu Wider\nmenu Width Changing\n"
    "resume\npaint 40\npause\n"
    "menu Rotate\nturn 30 -10\nleave-rotate\n"
    "resume\npaint 25\npause\n",
    "painter-recipe 1 size=300x300 brushes=900 seed=1\n"
    "menu Torus\nmenu Mosaic Mode\nmenu More Random\n"
    "resume\npaint 50\npause\n"
    "menu More Transparent\nmenu Not Random\n"
    "resume\npaint 20\npause\n",
};

inline std::unique_ptr<Recipe> paired_recipe(int which)
{
    std::unique_ptr<Recipe> recipe = std::make_unique<Recipe>();
    char message[256];
    const char* text = pairedRecipes[which];
    EXPECT_TRUE(parse_recipe(text, strlen(text), "paired", *recipe, message, sizeof message))
        << message;
    return recipe;
}

#endif
