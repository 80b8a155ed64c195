// The GLUT menus and their callback; see menu.h.
#include "painter/app/menu.h"

#include <GL/freeglut.h>

#include <cstdio>
#include <cstdlib>

#include "painter/app/shell.h"
#include "painter/session/canvas.h"

static void add_entry(const char* label, int value, void*)
{
    glutAddMenuEntry(label, value);
}

void create_menus()
{
    int ids[subMenuCount];
    for (int i = 0; i < subMenuCount; i++) {
        ids[subMenuCreationOrder[i].place] = glutCreateMenu(menu_command);
        for_each_menu_entry(subMenuCreationOrder[i].place, add_entry, nullptr);
    }
    appState.mainMenu = glutCreateMenu(menu_command);
    for (int place = 0; place < subMenuCount; place++) {
        glutAddSubMenu(sub_menu_label(static_cast<MenuPlace>(place)), ids[place]);
    }
    for_each_menu_entry(mainMenuPlace, add_entry, nullptr);
    appState.menuAttached = true;
    apply_menu_attachment();
}

// The picture, then the recipe that makes it again.
static void save_image()
{
    save_canvas();
    if (!recording_complete()) {
        fprintf(stderr, "painter: cannot save %s: the session has more than %d events\n",
                recipeFileName, maxRecipeEvents);
        return;
    }
    FileError error;
    if (!save_recipe(recipeFileName, canvas_recipe(), &error)) {
        fprintf(stderr, "painter: cannot save %s: %s\n", recipeFileName, error.reason);
    }
}

void menu_command(int value)
{
    begin_menu_callback();
    const CommandOutcome outcome = session_menu(value);
    end_menu_callback();
    if (outcome == commandExit) {
        exit(1);
    }
    if (outcome == commandSave) {
        save_image();
    }
    glutPostRedisplay();
}
