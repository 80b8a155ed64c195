// Paintings started from their recipes; see painting_start.h.
#include "painter/session/painting_start.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/text_escape.h"
#include "painter/brush/brush.h"
#include "painter/scenes/scenes.h"
#include "painter/shading/framing.h"

// Turns what a front end was given into a Recipe and starts a Session from it. The readers check
// one part each and write their refusal into message; a scene ends up in the recipe as text and as
// a parsed definition. add_framing_events works out the view on a local copy and records it as
// events. start_painting moves the definition into the session, so framing that fits a scene file
// has to be added before the start.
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

// --fit's share of the picture for the scene's larger side; House, a
// landscape whose ground and sky close around the view, is framed by what
// the cage holds, edge to edge.
static const float fitFill = 0.88f;
static const float landscapeFill = 1.0f;

// A whole number from -maxTurnText to maxTurnText: digits, a leading minus
// for a negative one.
static bool read_turn(const char* text, int& value)
{
    const char* digits = text[0] == '-' ? text + 1 : text;
    const size_t length = strlen(digits);
    // At most 18 digits are let through to strtol. Where long is 32 bits, strtol clamps a larger
    // number to the ends of long, which the range test below still refuses. A second minus, as in
    // "--5", is not in the digit set and fails here.
    if (length == 0 || length > 18 || strspn(digits, "0123456789") != length) {
        return false;
    }
    const long number = strtol(text, nullptr, 10);
    if (number < -maxTurnText || number > maxTurnText) {
        return false;
    }
    value = static_cast<int>(number);
    return true;
}

bool read_framing_text(Framing& framing, const char* zoom, const char* turnX, const char* turnY,
                       char* message, size_t messageSize)
{
    if (zoom != nullptr) {
        char* end = nullptr;
        framing.zoom = strtof(zoom, &end);
        // strtof accepts "nan", which makes both comparisons false, so the test is written as a
        // negated range. An end still at zoom means no number was read, and a byte left at end
        // means something follows it, as in "2x".
        if (end == zoom || *end != '\0' || !(framing.zoom >= minZoom && framing.zoom <= maxZoom)) {
            snprintf(message, messageSize, "--zoom: \"%s\" is not a number from 0.01 to 100",
                     escaped(zoom).c_str());
            return false;
        }
    }
    // turnX alone says whether a turn was given, so turnY must not be null when turnX is not. A
    // refusal can leave framing partly changed: with "5 x", turnX is already 5.
    if (turnX != nullptr &&
        (!read_turn(turnX, framing.turnX) || !read_turn(turnY, framing.turnY))) {
        snprintf(message, messageSize,
                 "--turn: \"%s %s\" is not two whole numbers from -%d to %d",
                 escaped(turnX).c_str(), escaped(turnY).c_str(), maxTurnText, maxTurnText);
        return false;
    }
    return true;
}

void fit_view(ViewParams& view, int sceneId, const SceneDefinition* definition)
{
    // The house id counts only without a definition; a scene file is framed with fitFill whatever
    // id comes with it.
    const bool landscape = definition == nullptr && sceneId == houseSceneId;
    const SceneSampler scene = {scene_function(sceneId), definition, 0};
    const PictureExtent extent = surface_extent(scene, landscape ? cageReach : paintedReach, view);
    frame_extent(extent, landscape ? landscapeFill : fitFill, view);
}

// Adds one event; false when the recipe is full.
static bool add_event(Recipe& recipe, const RecipeEvent& event)
{
    if (recipe.eventCount == maxRecipeEvents) {
        return false;
    }
    recipe.events[recipe.eventCount++] = event;
    return true;
}

// When the recipe fills up midway, the events added so far stay in it and false is returned.
bool add_framing_events(Recipe& recipe, const Framing& framing, int sceneId)
{
    ViewParams view = defaultViewParams;
    bool added = true;
    // The turn goes into the local view before the fit, because surface_extent measures the scene
    // under the view it is given.
    if (framing.turnX != 0 || framing.turnY != 0) {
        turn_view_by_drag(view, framing.turnX, framing.turnY);
        added = add_event(recipe, menu_event(rotateCommand)) &&
                add_event(recipe, turn_event(framing.turnX, framing.turnY)) &&
                add_event(recipe, plain_event(leaveRotateEvent));
    }
    if (framing.fit) {
        const bool sceneFile = sceneId == sceneFileSceneId && recipe.sceneDefinition != nullptr;
        fit_view(view, sceneId, sceneFile ? recipe.sceneDefinition.get() : nullptr);
    }
    // The shift is multiplied too, so it stays in proportion to the zoom: a fitted zoom of 1.5
    // with a shift of 0.2, under --zoom 2, become 3 and 0.4 before limit_framing.
    view.zoom *= framing.zoom;
    view.shiftX *= framing.zoom;
    view.shiftY *= framing.zoom;
    limit_framing(view);
    if (view.zoom != 1.0f) {
        added = added && add_event(recipe, zoom_event(view.zoom));
    }
    if (view.shiftX != 0.0f || view.shiftY != 0.0f) {
        added = added && add_event(recipe, shift_event(view.shiftX, view.shiftY));
    }
    return added;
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
        // A definition is kept only after a full parse, since give_scene takes a non-null one as
        // ready to use.
        recipe.sceneDefinition.reset();
        return false;
    }
    return true;
}

// The text is read straight into the recipe and parsed from there, and sceneGiven is set only when
// both steps succeeded; start_painting looks at that flag, not at the text.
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
    // The definition is moved out, and the recipe's pointer is then cleared so that the emptied
    // object is not taken for a usable one. Starting again from the same recipe parses the text
    // instead.
    painting.sceneFile->definition = std::move(*recipe.sceneDefinition);
    recipe.sceneDefinition.reset();
    Recipe& record = session.record.recipe;
    record.sceneGiven = true;
    record.scene = recipe.scene;
    return paintingStarted;
}

// The header is checked before the session is touched, and the scene follows begin_session because
// it is stored in the session itself. A refused scene therefore leaves a session already begun.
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
