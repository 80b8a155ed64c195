// The painter's window: the GLUT front end of the painting session.
//
// The window paints one session, the window session: GLUT's callbacks reach
// it through the one pointer this front end keeps, which nothing below the
// front end knows. Every callback translates its event into session calls
// (painter/session/session.h) and then makes the right button's menu match
// appState.menuAttached. Keys: Esc ends the process with status 0, space
// pauses and resumes. In the rotate view a left drag turns the view and a
// right press leaves it; elsewhere the mouse only records its position.
// While a pop-up menu is open GLUT takes the mouse's buttons, and keys still
// come here: Esc quits, space pauses or resumes, and the menu's attachment
// follows once the menu has closed (GLUT allows no change to an open menu).
//
// The session draws into the window's picture, a framebuffer of the
// canvas's size (common/gl_framebuffer.h) drawn exactly as the renderer
// draws its own, and every display shows the picture in the window, whole
// and centred (fit_picture, common/window_place.h: scaled down into a
// smaller window, never up), with the session's text over it at its place
// in the picture. The window's own buffers only show: a resized window
// neither cuts nor loses any of the painting, and painting goes on as if
// nothing happened. While painting,
// the picture is shown at most every showIntervalMs; every other view shows
// at once.
#ifndef PAINTER_APP_SHELL_H
#define PAINTER_APP_SHELL_H

#include "painter/session/session.h"

extern const char windowTitle[];

// Least time between two showings of the picture while painting.
const int showIntervalMs = 15;

// Creates the window at the session's canvas size, centred, registers the
// callbacks and makes the window's picture, into which session is drawn from
// then on; makes session the window session. False, with one line on
// standard error, when this OpenGL has no framebuffer objects.
bool open_window(Session& session);

// Makes session (of the picture's size) the one the callbacks drive from now
// on, drawn into the window's picture, with the window's text.
void set_window_session(Session& session);
Session& window_session();

// Replays recipe once the window is on the screen, a slice of frames a
// display, with its progress in the prompt's place ("Replaying recipe: 1031
// of 1468 frames"); the input waits meanwhile (Esc still quits). Then the
// session is paused with the recipe's canvas shown.
void replay_when_shown(const Recipe& recipe);
// True while that replay goes on.
bool replaying();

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
// Makes the right button's menu match appState.menuAttached (no menu while
// a recipe replays), once no menu is open.
void apply_menu_attachment();

#endif
