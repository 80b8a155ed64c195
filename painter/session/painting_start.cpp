// Paintings started from their recipes; see painting_start.h.
#include "painter/session/painting_start.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "common/text_escape.h"
#include "painter/brush/brush.h"

bool read_background_text(RecipeHeader& header, const char* name, const char* text,
                          char* message, size_t messageSize)
{
    if (!read_colour_bytes(text, header.background)) {
        snprintf(message, messageSize, "%s", colour_refusal(name, text).c_str());
        return false;
    }
    header.backgroundGiven = true;
    return true;
}

// length bytes of text parsed as the recipe's scene, messages naming
// fileName; the recipe keeps the definition.
static bool parse_recipe_scene(Recipe& recipe, const char* text, size_t length,
                               const char* fileName, char* message, size_t messageSize)
{
    recipe.sceneDefinition.reset(new (std::nothrow) SceneDefinition);
    if (recipe.sceneDefinition == nullptr) {
        file_message(fileName, "not enough memory to read it", message, messageSize);
        return false;
    }
    if (!parse_scene_file(text, length, fileName, *recipe.sceneDefinition, message,
                          messageSize)) {
        recipe.sceneDefinition.reset();
        return false;
    }
    return true;
}

bool read_recipe_scene(Recipe& recipe, const char* path, char* message, size_t messageSize)
{
    SceneText& scene = recipe.scene;
    if (!read_scene_file(path, scene, message, messageSize) ||
        !parse_recipe_scene(recipe, scene.text, scene.length, path, message, messageSize)) {
        return false;
    }
    recipe.sceneGiven = true;
    return true;
}

// The reader refuses a text longer than a scene file, so what it takes fits
// the recipe.
bool set_recipe_scene(Recipe& recipe, const char* text, size_t length, const char* name,
                      char* message, size_t messageSize)
{
    if (!parse_recipe_scene(recipe, text, length, name, message, messageSize)) {
        return false;
    }
    SceneText& scene = recipe.scene;
    snprintf(scene.name, sizeof scene.name, "%s", name);
    memcpy(scene.text, text, length);
    scene.length = length;
    recipe.sceneGiven = true;
    return true;
}

// The header's numbers within what a recipe's header may say.
static bool check_header(const RecipeHeader& header, char* message, size_t messageSize)
{
    if (header.width < 1 || header.width > maxRecipeSize || header.height < 1 ||
        header.height > maxRecipeSize) {
        snprintf(message, messageSize, "size %dx%d is not WxH with sides from 1 to %d",
                 header.width, header.height, maxRecipeSize);
        return false;
    }
    if (header.brushes < 1 || header.brushes > maxBrushes) {
        snprintf(message, messageSize, "brushes %d is not a whole number from 1 to %d",
                 header.brushes, maxBrushes);
        return false;
    }
    return true;
}

// The recipe's scene given to the painting: its definition taken over, or
// parsed from the text (session_use_scene) when the recipe has none.
static StartOutcome give_scene(Session& session, Recipe& recipe, char* message,
                               size_t messageSize)
{
    if (recipe.sceneDefinition == nullptr) {
        return session_use_scene(session, recipe.scene, message, messageSize) ? paintingStarted
                                                                              : startRefused;
    }
    Painting& painting = session.painting;
    painting.sceneFile.reset(new (std::nothrow) LoadedScene);
    if (painting.sceneFile == nullptr) {
        file_message(recipe.scene.name, strerror(ENOMEM), message, messageSize);
        return startOutOfMemory;
    }
    painting.sceneFile->source = recipe.scene;
    painting.sceneFile->definition = std::move(*recipe.sceneDefinition);
    recipe.sceneDefinition.reset();
    Recipe& record = session.record.recipe;
    record.sceneGiven = true;
    record.scene = recipe.scene;
    return paintingStarted;
}

StartOutcome start_painting(Session& session, Recipe& recipe, char* message, size_t messageSize)
{
    if (!check_header(recipe.header, message, messageSize)) {
        return startRefused;
    }
    if (!begin_session(session, recipe.header, message, messageSize)) {
        return startOutOfMemory;
    }
    return recipe.sceneGiven ? give_scene(session, recipe, message, messageSize) : paintingStarted;
}
