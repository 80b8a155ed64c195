// painter: paints a 3-D implicit surface with a population of brushes.
#include <GL/freeglut.h>

#include <cstdio>

#include "common/window_errors.h"
#include "common/window_options.h"
#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/scenes/scenes.h"
#include "painter/session/painting_start.h"
#include "painter/session/replay.h"
#include "painter/session/session.h"
#include "painter/session/settings.h"

// The painting's recipe, read or built before the window opens: a recipe
// file's, replayed in view, or the window's start with what the options add.
static Recipe startRecipe;

// The window's start: its size, brushes and seed, with the options'
// background and scene file, and their events (the scene file's scene
// chosen, surface-only set, the framing's turn, zoom and shift, as
// painter-render makes them). False after the one line on standard error.
static bool recipe_from_options(const WindowOptions& options, Recipe& recipe)
{
    recipe.header = RecipeHeader{defaultViewParams.canvasWidth, defaultViewParams.canvasHeight,
                                 defaultPaintParams.brushCount, startRandom.state};
    recipe.eventCount = 0;
    char message[maxSceneMessage];
    Framing framing = noFraming;
    framing.fit = options.fit;
    if (!read_framing_text(framing, options.zoom[0] != '\0' ? options.zoom : nullptr,
                           options.turnGiven ? options.turnX : nullptr,
                           options.turnGiven ? options.turnY : nullptr, message, sizeof message) ||
        (options.background[0] != '\0' &&
         !read_background_text(recipe.header, "--background:", options.background, message,
                               sizeof message)) ||
        (options.sceneFile[0] != '\0' &&
         !read_recipe_scene(recipe, options.sceneFile, message, sizeof message))) {
        fprintf(stderr, "painter: %s\n", message);
        return false;
    }
    if (options.sceneFile[0] != '\0') {
        recipe.events[recipe.eventCount++] = menu_event(sceneFileSceneId);
    }
    if (options.surfaceOnly) {
        recipe.events[recipe.eventCount++] = set_event(find_setting("surface-only"), 1.0f);
    }
    const int sceneId = options.sceneFile[0] != '\0' ? sceneFileSceneId : defaultPaintParams.sceneId;
    add_framing_events(recipe, framing, sceneId);
    return true;
}

int main(int argc, char** argv)
{
    WindowOptions options = {"painter",
                             "painter: paints a 3-D implicit surface with a population of "
                             "brushes, in a window.",
                             true, ""};
    const int status = parse_window_options(argc, argv, options);
    if (status >= 0) {
        return status;
    }
    // Everything given is checked before the session is made.
    char message[maxSceneMessage];
    const bool replayed = options.recipe[0] != '\0';
    if (replayed && !load_recipe(options.recipe, startRecipe, message, sizeof message)) {
        fprintf(stderr, "painter: %s\n", message);
        return 2;
    }
    if (!replayed && !recipe_from_options(options, startRecipe)) {
        return 2;
    }

    // The window's session, until the process ends, painted at the window's
    // size whatever the recipe's.
    Session* session = create_session();
    if (session == nullptr) {
        fprintf(stderr, "painter: not enough memory for a painting\n");
        return 1;
    }
    startRecipe.header.width = session->view.canvasWidth;
    startRecipe.header.height = session->view.canvasHeight;
    const StartOutcome started = start_painting(*session, startRecipe, message, sizeof message);
    if (started != paintingStarted) {
        fprintf(stderr, "painter: %s\n", message);
        destroy_session(session);
        return started == startRefused ? 2 : 1;
    }
    report_window_errors_in_one_line("painter");
    glutInit(&argc, argv);
    if (!open_window(*session)) {
        destroy_session(session);
        return 1;
    }
    create_menus();
    init_gl_state(session->view);
    if (replayed) {
        replay_when_shown(startRecipe);
    } else {
        replay_events(*session, startRecipe, nullptr, nullptr);
    }
    glutMainLoop();
    return 0;
}
