// The painter's menu tree as JSON, for the page to build its menu from: the
// same entries as the window's GLUT menus (painter/app/menu.cpp), from the
// one command table (painter/session/commands.h).
//
//   {"entries":[{"label":"Scenes","entries":[{"label":"Sphere","value":1},
//     ...]}, ..., {"label":"Rotate","value":140}, ...]}
//
// The main menu's submenus come first in their MenuPlace order, then its own
// commands; each submenu's entries are in menu order, the scenes from the
// catalogue, then the scene file's entry when there is one. Labels are
// written as they are, trailing blanks included.
#ifndef PAINTER_WEB_MENU_JSON_H
#define PAINTER_WEB_MENU_JSON_H

#include <cstddef>

// Writes the tree into buffer (zero-terminated), with an entry labelled
// sceneFileLabel for the scene file (null for none); returns its length, or
// -1 when it does not fit.
long format_menu_json(char* buffer, size_t size, const char* sceneFileLabel);

#endif
