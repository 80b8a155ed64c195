// The states of the window that a recipe's lines pass through: each line
// must be one the window could record in the state the lines before it
// leave. Painting needs the painting view; the space bar (pause, resume)
// toggles outside the rotate view and does nothing in it; turns and the
// right press that leaves happen only in the rotate view, which the menu
// enters while paused; no menu is shown in the rotate view. These are the
// session's own transitions (session.h: set_paused, enter_rotate_mode,
// leave_rotate_mode, clean_canvas) and the window's rules for the input it
// takes in each view (the menu attached only while paused), followed here
// on two flags without a session.
#ifndef PAINTER_SESSION_RECIPE_STATES_H
#define PAINTER_SESSION_RECIPE_STATES_H

#include "painter/session/recipe.h"

struct WindowStates {
    bool paused;
    bool rotate;
};

const WindowStates startStates = {true, false};

// Takes event e (sceneLabel: the Scenes menu's label of the recipe's scene
// file, or null) in states: null when the window could record it there,
// states then moved on; else the refusal as a printf format with one "%s",
// which *detail fills (a word or label of the line, to be escaped).
const char* follow_window_states(const RecipeEvent& e, const char* sceneLabel,
                                 WindowStates& states, const char** detail);

#endif
