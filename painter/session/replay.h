// Replay: a recipe's events given to a session one by one, as the front
// end that recorded them gave them (session.h's session_* events), with its
// painting frames painted in the painting view, as a window counts them.
#ifndef PAINTER_SESSION_REPLAY_H
#define PAINTER_SESSION_REPLAY_H

#include "painter/session/session.h"

// Replays a recipe's events through the session, which begin_session has
// put at the recipe's start. The rotate view is drawn after every event
// that shows it, as a window redraws it; frame_done (may be null) is called
// after every painting frame with the frames painted by the replay so far,
// and ends the replay there when it returns false.
void replay_events(Session& session, const Recipe& recipe,
                   bool (*frame_done)(long frames, void* context), void* context);

// Where a replay stands: the next event, and the frames of it painted.
struct ReplayPosition {
    int event;
    long frame;
};

const ReplayPosition replayStart = {0, 0};

// The replay one painting frame at a time: plays the events up to the next
// painting frame and paints it. True when it painted one; false when the
// recipe has ended (its last events played).
bool replay_next(Session& session, const Recipe& recipe, ReplayPosition& position);

#endif
