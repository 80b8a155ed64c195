// The painting session's views drawn: the rotate view's cage, the paused
// canvas under its prompt, one painting frame; see session.h.
#include <GL/gl.h>
#include <GL/glu.h>

#include "painter/session/cage.h"
#include "painter/session/session.h"

const char pausePrompt[] = "Press <SPACE> to start/pause.";
const char rotateLabel[] = "Rotate";

// Where the labels start on their baseline, in overlay pixels.
static const int promptX = 20;
static const int promptY = 30;
static const int rotateLabelX = 10;
static const int rotateLabelY = 30;

// Field of view and far plane of the start-up projection.
static const double startFovy = 60.0;
static const double startFar = 10000.0;
static const float startDistance = 100.0f;

void init_gl_state(const ViewParams& view)
{
    const float* bg = view.background;
    glClearColor(bg[0], bg[1], bg[2], 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

void set_canvas_viewport(const ViewParams& view)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, view.canvasWidth, view.canvasHeight);
    gluPerspective(startFovy, view.canvasWidth / view.canvasHeight, 1.0, startFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -startDistance);
}

static void draw_canvas_pixels(const Session& session)
{
    const SessionHooks& hooks = session.hooks;
    if (hooks.begin_canvas_pixels != nullptr) {
        hooks.begin_canvas_pixels();
    }
    if (hooks.draw_canvas != nullptr) {
        hooks.draw_canvas(session.canvas);
    } else {
        draw_canvas(session.canvas);
    }
    if (hooks.end_canvas_pixels != nullptr) {
        hooks.end_canvas_pixels();
    }
}

static void display_rotate(const Session& session)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    apply_view_camera(session.view, session.view.rotateFar);
    draw_orientation_cage();
    glPopMatrix();
    begin_overlay(session.view);
    glColor3f(0.0f, 0.0f, 0.0f);
    draw_text(session, rotateLabelX, rotateLabelY, rotateLabel);
    end_overlay();
    glFlush();
}

// Nothing is cleared here: the canvas covers the whole viewport.
static void display_paused(const Session& session)
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    begin_overlay(session.view);
    draw_canvas_pixels(session);
    glColor3f(0.0f, 0.0f, 0.0f);
    draw_text(session, promptX, promptY, pausePrompt);
    end_overlay();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glFlush();
}

// The depth buffer is cleared only on a pending clear (or after the drawable
// got new buffers), so strokes are depth-tested against everything painted
// since; the canvas writes no depth.
static void display_painting(Session& session)
{
    AppState& appState = session.appState;
    if (appState.clearPending) {
        // The background may have changed since init_gl_state.
        const float* bg = session.view.background;
        glClearColor(bg[0], bg[1], bg[2], 0.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
        appState.clearPending = false;
        appState.depthClearPending = false;
    }
    if (appState.depthClearPending) {
        glClear(GL_DEPTH_BUFFER_BIT);
        appState.depthClearPending = false;
    }
    if (appState.canvasRestorePending) {
        glClear(GL_COLOR_BUFFER_BIT);
        glDepthMask(GL_FALSE);
        begin_overlay(session.view);
        draw_canvas_pixels(session);
        end_overlay();
        glDepthMask(GL_TRUE);
        appState.canvasRestorePending = false;
    }
    glPushMatrix();
    frame_step(session.painting, session.frame, session.view);
    glPopMatrix();
    glFlush();
    session.paintedFrames++;
    session.record.unrecordedFrames++;
}

void session_display(Session& session)
{
    switch (current_view_mode(session)) {
    case rotateView:
        display_rotate(session);
        break;
    case pausedView:
        display_paused(session);
        break;
    case paintingView:
        display_painting(session);
        break;
    }
}

void begin_overlay(const ViewParams& view)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, view.canvasWidth, view.canvasHeight, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void draw_text(const Session& session, int x, int y, const char* text)
{
    if (session.hooks.draw_text != nullptr) {
        session.hooks.draw_text(x, y, text);
    }
}

void end_overlay()
{
    glPopMatrix();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_DEPTH_TEST);
}
