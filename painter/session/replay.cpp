// Recipes replayed through a session; see replay.h.
#include "painter/session/replay.h"

// Every event but a paint line, as the front end gave it; the rotate view is
// redrawn after it, as a window redraws it.
static void replay_event(Session& session, const RecipeEvent& e)
{
    switch (e.kind) {
    case paintEvent:
        break;
    case pauseEvent:
        session_pause(session);
        break;
    case resumeEvent:
        session_resume(session);
        break;
    case menuEvent:
        session_menu(session, e.command);
        break;
    case leaveRotateEvent:
        // session_leave_rotate records and switches without testing the mode itself, unlike
        // session_turn, so the test is made here.
        if (session.appState.rotateMode) {
            session_leave_rotate(session);
        }
        break;
    case turnEvent:
        session_turn(session, e.dx, e.dy);
        break;
    case resizeEvent:
        session_resized(session, e.width, e.height);
        break;
    case setEvent:
        session_set(session, e.setting, e.value);
        break;
    case zoomEvent:
        session_zoom(session, e.value);
        break;
    case shiftEvent:
        session_shift(session, e.across, e.up);
        break;
    case backgroundEvent: {
        // Undoes the packing in session_background: 0x112233 becomes 0x11, 0x22, 0x33.
        const unsigned char bytes[3] = {static_cast<unsigned char>(e.colour >> 16),
                                        static_cast<unsigned char>(e.colour >> 8),
                                        static_cast<unsigned char>(e.colour)};
        session_background(session, bytes);
        break;
    }
    }
    if (current_view_mode(session) == rotateView) {
        session_display(session);
    }
}

// Frames are painted only in the painting view, as a window counts them.
bool replay_next(Session& session, const Recipe& recipe, ReplayPosition& position)
{
    // After a painted frame the position stays on its paint line: "paint 3" returns true three
    // times, with frame 1, 2, 3, and the fourth call moves on. A paint line met outside the
    // painting view is passed over whole. The session_* calls record events of their own, so the
    // recipe must not be the session's own record, which would grow during the loop.
    while (position.event < recipe.eventCount) {
        const RecipeEvent& e = recipe.events[position.event];
        if (e.kind != paintEvent) {
            replay_event(session, e);
        } else if (position.frame < e.count && current_view_mode(session) == paintingView) {
            session_display(session);
            position.frame++;
            return true;
        }
        // The frame count belongs to one line, so it starts again at 0 for the next.
        position.event++;
        position.frame = 0;
    }
    return false;
}

void replay_events(Session& session, const Recipe& recipe,
                   bool (*frame_done)(long frames, void* context), void* context)
{
    ReplayPosition position = replayStart;
    long frames = 0;
    // The call that returns false has already played the events after the last frame; when
    // frame_done stops the replay, those events are not played.
    while (replay_next(session, recipe, position)) {
        frames++;
        if (frame_done != nullptr && !frame_done(frames, context)) {
            return;
        }
    }
}
