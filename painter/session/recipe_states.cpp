// The window's states a recipe's lines pass through; see recipe_states.h.
#include "painter/session/recipe_states.h"

#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"
#include "painter/session/settings.h"

// The refusal's format and its detail; returns the format.
static const char* refusal(const char** detail, const char* format, const char* text)
{
    *detail = text;
    return format;
}

// Each case tests the flags before changing them, so a refused event leaves states as they were,
// and *detail is written only with a refusal. From startStates on, rotate implies paused: the menu
// sets rotate only while paused, and resume is refused until rotate is cleared.
const char* follow_window_states(const RecipeEvent& e, const char* sceneLabel,
                                 WindowStates& states, const char** detail)
{
    switch (e.kind) {
    case paintEvent:
        // Tested before paused, since both flags hold in the rotate view and the "resume" the
        // other message asks for would itself be refused there.
        if (states.rotate) {
            return refusal(detail, "%s", "\"paint\" in the rotate view: \"leave-rotate\" comes first");
        }
        if (states.paused) {
            return refusal(detail, "%s", "\"paint\" while paused: \"resume\" comes first");
        }
        return nullptr;
    case pauseEvent:
    case resumeEvent: {
        const char* word = e.kind == pauseEvent ? "pause" : "resume";
        if (states.rotate) {
            return refusal(detail, "\"%s\" in the rotate view, where the space bar does nothing",
                        word);
        }
        // A toggle that would change nothing is refused: with paused true, "pause" compares true
        // with true; with paused false, "resume" compares false with false.
        if (states.paused == (e.kind == pauseEvent)) {
            return refusal(detail, e.kind == pauseEvent ? "\"%s\" while paused" : "\"%s\" while painting",
                        word);
        }
        states.paused = e.kind == pauseEvent;
        return nullptr;
    }
    case menuEvent:
        if (states.rotate) {
            return refusal(detail, "menu \"%s\" in the rotate view, where no menu is shown",
                        e.command == sceneFileSceneId && sceneLabel != nullptr
                            ? sceneLabel
                            : command_label(e.command));
        }
        if (e.command == rotateCommand) {
            if (!states.paused) {
                return refusal(detail, "%s", "menu \"Rotate\" while painting: it is chosen while paused");
            }
            states.rotate = true;
        } else if (e.command == cleanCommand) {
            // Clean pauses even when chosen while painting, so a "paint" after it needs a "resume"
            // first.
            states.paused = true;
        }
        return nullptr;
    case turnEvent:
    case leaveRotateEvent:
        if (!states.rotate) {
            return refusal(detail, "\"%s\" outside the rotate view: \"menu Rotate\" comes first",
                        e.kind == turnEvent ? "turn" : "leave-rotate");
        }
        // A turn keeps the rotate view and leave-rotate ends it; paused stays true, so the paused
        // view comes back.
        states.rotate = e.kind == turnEvent;
        return nullptr;
    case setEvent:
        if (states.rotate) {
            return refusal(detail, "\"set %s\" in the rotate view, where no menu is shown",
                        settingTable[e.setting].name);
        }
        return nullptr;
    case backgroundEvent:
        if (states.rotate) {
            return refusal(detail, "%s", "\"background\" in the rotate view, where no menu is shown");
        }
        states.paused = true;
        return nullptr;
    case zoomEvent:
    case shiftEvent:
        // The rotate view implies paused, so zoom and shift are accepted there too.
        if (!states.paused) {
            return refusal(detail, "\"%s\" while painting: the view is set while paused",
                        e.kind == zoomEvent ? "zoom" : "shift");
        }
        return nullptr;
    case resizeEvent:
        return nullptr;
    }
    return nullptr;
}
