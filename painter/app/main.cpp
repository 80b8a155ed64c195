// painter: paints a 3-D implicit surface with a population of brushes.
#include <GL/freeglut.h>

#include <cstdio>
#include <cstring>

#include "common/text_escape.h"
#include "common/window_errors.h"
#include "common/window_options.h"
#include "painter/app/menu.h"
#include "painter/app/shell.h"
#include "painter/scenes/scenes.h"
#include "painter/session/session.h"
#include "painter/session/settings.h"

// The recipe to go on from, read before the window opens.
static Recipe startRecipe;
// The scene file to start on, read before the window opens.
static SceneText startScene;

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
    RecipeHeader header = {defaultViewParams.canvasWidth, defaultViewParams.canvasHeight,
                           defaultPaintParams.brushCount, startRandom.state};
    if (options.recipe[0] != '\0') {
        char message[512];
        if (!load_recipe(options.recipe, startRecipe, message, sizeof message)) {
            fprintf(stderr, "painter: %s\n", message);
            return 2;
        }
        header.brushes = startRecipe.header.brushes;
        header.seed = startRecipe.header.seed;
        header.backgroundGiven = startRecipe.header.backgroundGiven;
        memcpy(header.background, startRecipe.header.background, sizeof header.background);
    }
    if (options.background[0] != '\0') {
        if (!read_colour_bytes(options.background, header.background)) {
            fprintf(stderr, "painter: %s\n", colour_refusal("--background:", options.background).c_str());
            return 2;
        }
        header.backgroundGiven = true;
    }
    char message[maxSceneMessage];
    if (options.sceneFile[0] != '\0') {
        static SceneDefinition checked;
        if (!read_scene_file(options.sceneFile, startScene, message, sizeof message) ||
            !parse_scene_file(startScene.text, startScene.length, options.sceneFile, checked,
                              message, sizeof message)) {
            fprintf(stderr, "painter: %s\n", message);
            return 2;
        }
    }

    // The window's session, until the process ends.
    Session* session = create_session();
    if (session == nullptr) {
        fprintf(stderr, "painter: not enough memory for a painting\n");
        return 1;
    }
    report_window_errors_in_one_line("painter");
    glutInit(&argc, argv);
    if (!open_window(*session)) {
        destroy_session(session);
        return 1;
    }
    if (!begin_session(*session, header)) {
        fprintf(stderr, "painter: not enough memory for the canvas\n");
        destroy_session(session);
        return 1;
    }
    const SceneText* scene = options.sceneFile[0] != '\0' ? &startScene
                             : startRecipe.sceneGiven   ? &startRecipe.scene
                                                        : nullptr;
    if (scene != nullptr && !session_use_scene(*session, *scene, message, sizeof message)) {
        fprintf(stderr, "painter: %s\n", message);
        destroy_session(session);
        return 1;
    }
    create_menus();
    init_gl_state(session->view);
    if (options.sceneFile[0] != '\0') {
        session_menu(*session, sceneFileSceneId);
    }
    if (options.surfaceOnly) {
        session_set(*session, find_setting("surface-only"), 1.0f);
    }
    if (options.recipe[0] != '\0') {
        replay_when_shown(startRecipe);
    }
    glutMainLoop();
    return 0;
}
