// The painter's GLUT pop-up menus, built from the command table
// (painter/session/commands.h), and their one callback.
#ifndef PAINTER_APP_MENU_H
#define PAINTER_APP_MENU_H

#include "painter/session/commands.h"

// Builds the tree, records the window session's appState.mainMenu and
// attaches it to the right button; a session with a scene file gets its
// entry at the end of the Scenes menu. Needs the window.
void create_menus();

// The GLUT callback of every menu: runs the command on the window session;
// "Save Image" writes the canvas, "[Esc] Exit" ends the process with
// status 1. "Rotate" from a menu left open when space started painting does
// nothing, nor does any entry but "[Esc] Exit" while a recipe replays.
void menu_command(int value);

#endif
