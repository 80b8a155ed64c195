// The painting session's state machine and views; see session.h.
#include "painter/session/session.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include "painter/brush/brush.h"
#include "painter/render/view.h"
#include "painter/session/cage.h"
#include "painter/session/canvas.h"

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

AppState appState = initialAppState;
long paintedFrames = 0;
SessionHooks sessionHooks = {nullptr, nullptr, nullptr};

ViewMode current_view_mode()
{
    if (appState.rotateMode) {
        return rotateView;
    }
    return appState.paused ? pausedView : paintingView;
}

void init_gl_state()
{
    const float* bg = viewParams.background;
    glClearColor(bg[0], bg[1], bg[2], 0.0f);
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glEnable(GL_BLEND);
}

void set_canvas_viewport()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, viewParams.canvasWidth, viewParams.canvasHeight);
    gluPerspective(startFovy, viewParams.canvasWidth / viewParams.canvasHeight, 1.0, startFar);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -startDistance);
}

static void draw_canvas_pixels()
{
    if (sessionHooks.begin_canvas_pixels != nullptr) {
        sessionHooks.begin_canvas_pixels();
    }
    draw_canvas();
    if (sessionHooks.end_canvas_pixels != nullptr) {
        sessionHooks.end_canvas_pixels();
    }
}

static void display_rotate()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    apply_view_camera(viewParams.rotateFar);
    draw_orientation_cage();
    glPopMatrix();
    begin_overlay();
    glColor3f(0.0f, 0.0f, 0.0f);
    draw_text(rotateLabelX, rotateLabelY, rotateLabel);
    end_overlay();
    glFlush();
}

// Nothing is cleared here: the canvas covers the whole viewport.
static void display_paused()
{
    glDisable(GL_DEPTH_TEST);
    glDepthMask(GL_FALSE);
    begin_overlay();
    draw_canvas_pixels();
    glColor3f(0.0f, 0.0f, 0.0f);
    draw_text(promptX, promptY, pausePrompt);
    end_overlay();
    glDepthMask(GL_TRUE);
    glEnable(GL_DEPTH_TEST);
    glFlush();
}

// The depth buffer is cleared only on a pending clear (or after the drawable
// got new buffers), so strokes are depth-tested against everything painted
// since; the canvas writes no depth.
static void display_painting()
{
    if (appState.clearPending) {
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
        begin_overlay();
        draw_canvas_pixels();
        end_overlay();
        glDepthMask(GL_TRUE);
        appState.canvasRestorePending = false;
    }
    glPushMatrix();
    frame_step();
    glPopMatrix();
    glFlush();
    paintedFrames++;
}

void session_display()
{
    switch (current_view_mode()) {
    case rotateView:
        display_rotate();
        break;
    case pausedView:
        display_paused();
        break;
    case paintingView:
        display_painting();
        break;
    }
}

// The snapshot is taken before the paused display draws the prompt, so the
// canvas never holds the prompt text.
void set_paused(bool pause, bool snapshot)
{
    appState.paused = pause;
    if (pause) {
        if (snapshot) {
            snapshot_canvas();
            appState.canvasRestorePending = true;
        }
        appState.menuAttached = true;
    } else {
        appState.menuAttached = false;
    }
}

void toggle_pause()
{
    set_paused(!appState.paused, true);
}

void enter_rotate_mode()
{
    appState.menuAttached = false;
    appState.rotateMode = true;
}

void leave_rotate_mode()
{
    appState.menuAttached = true;
    appState.rotateMode = false;
}

void turn_view(int dx, int dy)
{
    if (!appState.rotateMode) {
        return;
    }
    viewParams.angleY += dx;
    viewParams.angleX += dy;
}

void drawable_resized()
{
    appState.depthClearPending = true;
}

void clean_canvas()
{
    appState.clearPending = true;
    set_paused(true, false);
    appState.canvasRestorePending = false;
    fill_canvas();
}

void begin_overlay()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluOrtho2D(0, viewParams.canvasWidth, viewParams.canvasHeight, 0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
}

void draw_text(int x, int y, const char* text)
{
    if (sessionHooks.draw_text != nullptr) {
        sessionHooks.draw_text(x, y, text);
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
