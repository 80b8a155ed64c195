// The GLUT menus and their callback; see menu.h.
#include "painter/app/menu.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "painter/app/shell.h"
#include "painter/scenes/scenes.h"
#include "painter/session/canvas.h"
#include "painter/session/save_image.h"

// Builds one GLUT menu per submenu place and then the main menu that links them, all answered by a
// single callback. That callback passes the chosen entry's value to session_menu, whose outcome
// decides between exiting, saving and only redrawing. The main menu's id is left in the window
// session's appState for the shell to attach, so a window session must be set first.
static void add_entry(const char* label, int value, void*)
{
    glutAddMenuEntry(label, value);
}

void create_menus()
{
    const Session& session = window_session();
    int ids[subMenuCount];
    for (int i = 0; i < subMenuCount; i++) {
        const MenuPlace place = subMenuCreationOrder[i].place;
        // A new menu becomes GLUT's current one, so the entries added next land in it. Storing the
        // id by place lets the main menu list submenus in an order independent of their creation.
        ids[place] = glutCreateMenu(menu_command);
        for_each_menu_entry(place, add_entry, nullptr);
        if (place == scenesMenu && session.painting.sceneFile != nullptr) {
            char label[maxSceneName + 16];
            scene_file_label(session.painting.sceneFile->source.name, label, sizeof label);
            glutAddMenuEntry(label, sceneFileSceneId);
        }
    }
    AppState& appState = window_session().appState;
    appState.mainMenu = glutCreateMenu(menu_command);
    for (int place = 0; place < subMenuCount; place++) {
        glutAddSubMenu(sub_menu_label(static_cast<MenuPlace>(place)), ids[place]);
    }
    for_each_menu_entry(mainMenuPlace, add_entry, nullptr);
    appState.menuAttached = true;
    // During a replay this attaches nothing; a later display or idle call does it.
    apply_menu_attachment();
}

// The picture and the recipe that makes it again, as a pair; a session
// too long to record saves the picture alone.
static void save_image(Session& session)
{
    const bool complete = recording_complete(session);
    if (!complete) {
        fprintf(stderr, "painter: cannot save %s: the session has more than %d events\n",
                recipeFileName, maxRecipeEvents);
    }
    save_canvas_and_recipe(session.canvas, complete ? &canvas_recipe(session) : nullptr);
}

// A menu left open when space started painting still gives its entries,
// as a recipe may give them while painting, but "Rotate", which is chosen
// while paused; none counts while a recipe replays.
void menu_command(int value)
{
    Session& session = window_session();
    const bool rotateWhilePainting = value == rotateCommand && !session.appState.paused;
    if (value != exitCommand && (replaying() || rotateWhilePainting)) {
        return;
    }
    begin_menu_callback();
    const CommandOutcome outcome = session_menu(session, value);
    end_menu_callback();
    if (outcome == commandExit) {
        exit(1);
    }
    if (outcome == commandSave) {
        save_image(session);
    }
    glutPostRedisplay();
}
