// One way to put the painter's global state back between tests. Each
// helper resets what its comment names and nothing else; the test sets the
// rest. Link what the state lives in: the brushes and paintParams
// vp_brush_records, viewParams vp_render, appState vp_session (only what a
// test calls must be linked).
#ifndef TESTS_SUPPORT_PAINTER_STATE_H
#define TESTS_SUPPORT_PAINTER_STATE_H

#include <cstring>

#include "common/random.h"
#include "painter/brush/brush.h"
#include "painter/render/view.h"
#include "painter/session/session.h"

// The brushes as a fresh process has them: the random source at its start,
// every ring slot of every brush zero, slot 0 current, and paintParams at
// its defaults.
inline void reset_brushes()
{
    reset_random();
    memset(brushes, 0, sizeof brushes);
    paintParams = defaultPaintParams;
    currentSlot = 0;
}

// paintParams and viewParams at their defaults.
inline void reset_painting_params()
{
    paintParams = defaultPaintParams;
    viewParams = defaultViewParams;
}

// appState as at start-up (paused, no menu id yet) and the painting
// parameters at their defaults.
inline void reset_session_state()
{
    appState = initialAppState;
    reset_painting_params();
}

#endif
