// One way in: every front end (the window, painter-render, the page) starts
// its painting through start_painting, from a recipe it builds (recipe.h):
// the header, the scene file it paints, the events.
//
// The recipe comes from a recipe file (load_recipe, read_recipe_bytes) or
// from what the front end was given: its size, brushes and seed, a
// background colour (read_background_text), a scene file read once
// (read_recipe_scene) or a scene's text (set_recipe_scene), and the events
// it stands for. Each of these reads its part once and checks it, and on
// failure gives the one message every front end prints after its program's
// name. start_painting then checks the header, begins the session at it and
// hands it the recipe's scene, parsed where it was read. The events are the
// front end's to replay (replay.h), at its own pace.
#ifndef PAINTER_SESSION_PAINTING_START_H
#define PAINTER_SESSION_PAINTING_START_H

#include <cstddef>

#include "painter/session/recipe.h"
#include "painter/session/session.h"

// How a start ended, for the front end's exit status.
enum StartOutcome {
    paintingStarted,
    startRefused,      // the recipe cannot be painted: a usage error (status 2)
    startOutOfMemory   // the painting or its canvas cannot be had (status 1)
};

// Reads text, a background colour as the front end was given it (#rrggbb
// or R,G,B), into the header; false with the one refusal, which names it
// as the front end calls it (name: "--background:", "?background:").
bool read_background_text(RecipeHeader& header, const char* name, const char* text,
                          char* message, size_t messageSize);

// Reads the scene file at path into the recipe, once: its text (named after
// the file, as the Scenes menu and the recipe name it) and its definition,
// parsed with messages naming path. False with the one message: what the
// file reader refuses (scene_file.h) or the parse's.
bool read_recipe_scene(Recipe& recipe, const char* path, char* message, size_t messageSize);

// The same for length bytes of a scene's text, called name in messages,
// the Scenes menu and the recipe.
bool set_recipe_scene(Recipe& recipe, const char* text, size_t length, const char* name,
                      char* message, size_t messageSize);

// The view a front end was asked for (--turn, --fit, --zoom): the rotate
// view's drag, then the zoom and shift that frame the scene's surface, then
// a zoom on top. noFraming asks for nothing: the window's own view.
struct Framing {
    int turnX;   // the drag, pixels (a tenth of a degree each)
    int turnY;
    bool fit;    // --fit: the scene's surface fills the picture with a margin
    float zoom;  // --zoom: times the zoom (and the shift), minZoom to maxZoom
};

const Framing noFraming = {0, 0, false, 1.0f};
const int maxTurnText = 10000;  // pixels --turn drags at most, either way

// Reads the texts of --zoom (null for none) and --turn (two, or null) into
// framing; false with the refusal naming the option ("--zoom: "0" is not a
// number from 0.01 to 100").
bool read_framing_text(Framing& framing, const char* zoom, const char* turnX, const char* turnY,
                       char* message, size_t messageSize);

// Sets view's zoom and shift so that the surface of the scene sceneId (a
// catalogue scene, or definition's for sceneFileSceneId) fills the picture
// as --fit frames it under view's angles: its larger side 88 % of the
// picture's, the House (a landscape) edge to edge by what the cage holds.
void fit_view(ViewParams& view, int sceneId, const SceneDefinition* definition);

// Adds the framing's events to the recipe as the window records them while
// paused: the turn (menu Rotate, the drag, leave-rotate), then the zoom and
// shift (fit_view under the turned view, times the zoom, within the view's
// ranges) for the scene sceneId, a scene file's being the recipe's. Nothing
// for noFraming. False when the events do not fit the recipe.
bool add_framing_events(Recipe& recipe, const Framing& framing, int sceneId);

// Starts the session's painting from the recipe: checks its header (sides
// of 1 to maxRecipeSize, 1 to maxBrushes brushes), begins the session at
// it (begin_session, at the view's canvas size) and gives it the recipe's
// scene, taking the definition read with it (the recipe keeps the text) or
// parsing the text when it has none. The recipe's events are not played.
// Anything but paintingStarted leaves the one message in message.
StartOutcome start_painting(Session& session, Recipe& recipe, char* message, size_t messageSize);

#endif
