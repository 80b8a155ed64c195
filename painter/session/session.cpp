// The painting session's state machine and views; see session.h.
#include "painter/session/session.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdlib>
#include <cstring>

#include "common/random.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"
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
SessionHooks sessionHooks = {nullptr, nullptr, nullptr, nullptr, nullptr};

// The record of this session: events so far, and painting frames drawn
// since the last recorded event.
static Recipe record;
static long unrecordedFrames = 0;
static bool recordFull = false;

static void store_event(const RecipeEvent& event)
{
    if (record.eventCount == maxRecipeEvents) {
        recordFull = true;
        return;
    }
    record.events[record.eventCount++] = event;
}

// Frames since the last event go in as one paint line (added to a paint
// line just before, as reading the record between frames leaves), split at
// the limit of one line.
static void record_frames()
{
    RecipeEvent* last = record.eventCount > 0 ? &record.events[record.eventCount - 1] : nullptr;
    if (last != nullptr && last->kind == paintEvent && unrecordedFrames > 0) {
        const long room = maxPaintCount - last->count;
        const long n = unrecordedFrames < room ? unrecordedFrames : room;
        last->count += n;
        unrecordedFrames -= n;
    }
    while (unrecordedFrames > 0) {
        const long n = unrecordedFrames < maxPaintCount ? unrecordedFrames : maxPaintCount;
        store_event(RecipeEvent{paintEvent, 0, 0, n});
        unrecordedFrames -= n;
    }
}

static void record_event(RecipeEventKind kind, int a, int b)
{
    record_frames();
    store_event(RecipeEvent{kind, a, b, 0});
}

bool begin_session(const RecipeHeader& header)
{
    set_random_state(header.seed);
    paintParams.brushCount = header.brushes;
    seed_brushes(true);
    if (!init_canvas()) {
        return false;
    }
    fill_canvas();
    record.header = header;
    record.eventCount = 0;
    unrecordedFrames = 0;
    recordFull = false;
    return true;
}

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
    if (sessionHooks.draw_canvas != nullptr) {
        sessionHooks.draw_canvas();
    } else {
        draw_canvas();
    }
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
    unrecordedFrames++;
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
            if (sessionHooks.snapshot_canvas != nullptr) {
                sessionHooks.snapshot_canvas();
            } else {
                snapshot_canvas();
            }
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

void session_toggle_pause()
{
    record_event(appState.paused ? resumeEvent : pauseEvent, 0, 0);
    toggle_pause();
}

void session_pause()
{
    if (!appState.paused) {
        session_toggle_pause();
    }
}

void session_resume()
{
    if (appState.paused) {
        session_toggle_pause();
    }
}

CommandOutcome session_menu(int value)
{
    if (value != saveImageCommand && value != exitCommand) {
        record_event(menuEvent, value, 0);
    }
    return run_menu_command(value);
}

void session_leave_rotate()
{
    record_event(leaveRotateEvent, 0, 0);
    leave_rotate_mode();
}

// A drag's many small turns go in as one line while nothing comes between.
void session_turn(int dx, int dy)
{
    if (!appState.rotateMode || (dx == 0 && dy == 0)) {
        return;
    }
    RecipeEvent* last = record.eventCount > 0 ? &record.events[record.eventCount - 1] : nullptr;
    if (unrecordedFrames == 0 && last != nullptr && last->kind == turnEvent &&
        std::abs(last->a + dx) <= maxTurn && std::abs(last->b + dy) <= maxTurn) {
        last->a += dx;
        last->b += dy;
    } else {
        record_event(turnEvent, dx, dy);
    }
    turn_view(dx, dy);
}

// A resize before the first frame, or while a clear is pending anyway,
// changes nothing and is not recorded.
void session_resized(int width, int height)
{
    if (!appState.clearPending && !appState.depthClearPending) {
        // The size is only told, not used: kept within what a recipe may say.
        const int w = width < 1 ? 1 : (width > maxRecipeSize ? maxRecipeSize : width);
        const int h = height < 1 ? 1 : (height > maxRecipeSize ? maxRecipeSize : height);
        record_event(resizeEvent, w, h);
    }
    drawable_resized();
}

const Recipe& session_recipe()
{
    record_frames();
    return record;
}

bool recording_complete()
{
    return !recordFull;
}

// Large: kept static, filled only when the session is painting.
static Recipe canvasRecord;

const Recipe& canvas_recipe()
{
    const Recipe& all = session_recipe();
    if (appState.paused) {
        return all;
    }
    int count = all.eventCount;
    while (count > 0 && all.events[count - 1].kind != pauseEvent &&
           !(all.events[count - 1].kind == menuEvent && all.events[count - 1].a == cleanCommand)) {
        count--;
    }
    canvasRecord.header = all.header;
    canvasRecord.eventCount = count;
    memcpy(canvasRecord.events, all.events, sizeof(RecipeEvent) * static_cast<size_t>(count));
    return canvasRecord;
}

void replay_events(const Recipe& recipe, void (*frame_done)(long frames, void* context),
                   void* context)
{
    long frames = 0;
    for (int i = 0; i < recipe.eventCount; i++) {
        const RecipeEvent& e = recipe.events[i];
        switch (e.kind) {
        case paintEvent:
            // Frames are painted only in the painting view, as a window counts them.
            for (long f = 0; f < e.count && current_view_mode() == paintingView; f++) {
                session_display();
                frames++;
                if (frame_done != nullptr) {
                    frame_done(frames, context);
                }
            }
            break;
        case pauseEvent:
            session_pause();
            break;
        case resumeEvent:
            session_resume();
            break;
        case menuEvent:
            session_menu(e.a);
            break;
        case leaveRotateEvent:
            if (appState.rotateMode) {
                session_leave_rotate();
            }
            break;
        case turnEvent:
            session_turn(e.a, e.b);
            break;
        case resizeEvent:
            session_resized(e.a, e.b);
            break;
        }
        if (e.kind != paintEvent && current_view_mode() == rotateView) {
            session_display();
        }
    }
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
