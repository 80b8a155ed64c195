// The painter's window: the GLUT front end of the painting session.
//
// Every GLUT callback translates its event into session calls
// (painter/session/session.h) and then makes the right button's menu match
// appState.menuAttached. Keys: Esc ends the process with status 0, space
// pauses and resumes. In the rotate view a left drag turns the view and a
// right press leaves it; elsewhere the mouse only records its position.
#ifndef PAINTER_APP_SHELL_H
#define PAINTER_APP_SHELL_H

#include "painter/session/session.h"

extern const char windowTitle[];

// Creates the window at the canvas size, centred, and registers the
// callbacks; lends the session GLUT's bitmap text.
void open_window();

// Replays recipe at the first display, once the window is on the screen
// (pixels read back from a window not shown are undefined), and leaves the
// session paused with the recipe's canvas shown.
void replay_when_shown(const Recipe& recipe);

void display();
void reshape(int w, int h);
void idle();
void keyboard(unsigned char key, int x, int y);
void mouse(int button, int state, int x, int y);
void motion(int x, int y);

// Inside a menu callback GLUT does not let the menu be attached or detached;
// attachment changes made there wait until the next callback. The menu code
// brackets its callback with these.
void begin_menu_callback();
void end_menu_callback();
// Makes the right button's menu match appState.menuAttached.
void apply_menu_attachment();

#endif
