// The painting session's state machine and views; see session.h.
#include "painter/session/session.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/text_escape.h"
#include "painter/session/cage.h"
#include "painter/session/settings.h"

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

// The storage comes from calloc, whose large blocks are pages the system
// gives zeroed and maps only when first touched; the session is made in it
// without value-initialisation, so its large arrays (brush.h, frame_step.h)
// stay those zeros and a small painting touches only what it uses.
Session* create_session()
{
    void* storage = calloc(1, sizeof(Session));
    return storage != nullptr ? new (storage) Session : nullptr;
}

void destroy_session(Session* session)
{
    if (session != nullptr) {
        free_canvas(session->canvas);
        session->~Session();
        free(session);
    }
}

static void store_event(SessionRecord& record, const RecipeEvent& event)
{
    if (record.recipe.eventCount == maxRecipeEvents) {
        record.full = true;
        return;
    }
    record.recipe.events[record.recipe.eventCount++] = event;
}

static RecipeEvent* last_event(SessionRecord& record)
{
    const int count = record.recipe.eventCount;
    return count > 0 ? &record.recipe.events[count - 1] : nullptr;
}

// Frames since the last event go in as one paint line (added to a paint
// line just before, as reading the record between frames leaves), split at
// the limit of one line.
static void record_frames(SessionRecord& record)
{
    RecipeEvent* last = last_event(record);
    if (last != nullptr && last->kind == paintEvent && record.unrecordedFrames > 0) {
        const long room = maxPaintCount - last->count;
        const long n = record.unrecordedFrames < room ? record.unrecordedFrames : room;
        last->count += n;
        record.unrecordedFrames -= n;
    }
    while (record.unrecordedFrames > 0) {
        const long n =
            record.unrecordedFrames < maxPaintCount ? record.unrecordedFrames : maxPaintCount;
        store_event(record, RecipeEvent{paintEvent, 0, 0, n, 0.0f});
        record.unrecordedFrames -= n;
    }
}

static void record_event(Session& session, RecipeEventKind kind, int a, int b,
                         float value = 0.0f, float value2 = 0.0f)
{
    record_frames(session.record);
    store_event(session.record, RecipeEvent{kind, a, b, 0, value, value2});
}

bool begin_session(Session& session, const RecipeHeader& header)
{
    session.painting.random.state = header.seed;
    session.painting.params.brushCount = header.brushes;
    if (header.backgroundGiven) {
        background_colour(header.background, session.view.background);
    }
    seed_brushes(session.painting, true);
    if (!init_canvas(session.canvas, session.view.canvasWidth, session.view.canvasHeight)) {
        return false;
    }
    fill_canvas(session.canvas, session.view.background);
    session.painting.sceneFile.reset();
    SessionRecord& record = session.record;
    record.recipe.header = header;
    record.recipe.sceneGiven = false;
    record.recipe.eventCount = 0;
    record.unrecordedFrames = 0;
    record.full = false;
    return true;
}

bool session_use_scene(Session& session, const SceneText& scene, char* message,
                       size_t messageSize)
{
    Painting& painting = session.painting;
    if (painting.sceneFile == nullptr) {
        painting.sceneFile.reset(new (std::nothrow) LoadedScene);
        if (painting.sceneFile == nullptr) {
            char shownName[maxSceneName * 4];
            escape_control_chars(scene.name, shownName, sizeof shownName);
            snprintf(message, messageSize, "%s: %s", shownName, strerror(ENOMEM));
            return false;
        }
    }
    LoadedScene& loaded = *painting.sceneFile;
    if (&loaded.source != &scene) {
        loaded.source = scene;
    }
    if (!parse_scene_file(loaded.source.text, loaded.source.length, loaded.source.name,
                          loaded.definition, message, messageSize)) {
        painting.sceneFile.reset();
        return false;
    }
    Recipe& recipe = session.record.recipe;
    recipe.sceneGiven = true;
    recipe.scene = loaded.source;
    return true;
}

ViewMode current_view_mode(const Session& session)
{
    if (session.appState.rotateMode) {
        return rotateView;
    }
    return session.appState.paused ? pausedView : paintingView;
}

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

// The snapshot is taken before the paused display draws the prompt, so the
// canvas never holds the prompt text.
void set_paused(Session& session, bool pause, bool snapshot)
{
    AppState& appState = session.appState;
    appState.paused = pause;
    if (pause) {
        if (snapshot) {
            if (session.hooks.snapshot_canvas != nullptr) {
                session.hooks.snapshot_canvas(session.canvas);
            } else {
                snapshot_canvas(session.canvas);
            }
            appState.canvasRestorePending = true;
        }
        appState.menuAttached = true;
    } else {
        appState.menuAttached = false;
    }
}

void toggle_pause(Session& session)
{
    set_paused(session, !session.appState.paused, true);
}

void enter_rotate_mode(Session& session)
{
    session.appState.menuAttached = false;
    session.appState.rotateMode = true;
}

void leave_rotate_mode(Session& session)
{
    session.appState.menuAttached = true;
    session.appState.rotateMode = false;
}

void turn_view(Session& session, int dx, int dy)
{
    if (!session.appState.rotateMode) {
        return;
    }
    turn_view_by_drag(session.view, dx, dy);
}

void drawable_resized(Session& session)
{
    session.appState.depthClearPending = true;
}

void clean_canvas(Session& session)
{
    session.appState.clearPending = true;
    set_paused(session, true, false);
    session.appState.canvasRestorePending = false;
    fill_canvas(session.canvas, session.view.background);
}

// In the rotate view the space bar does nothing: a pause there would copy
// the cage over the painting in the canvas.
void session_toggle_pause(Session& session)
{
    if (session.appState.rotateMode) {
        return;
    }
    record_event(session, session.appState.paused ? resumeEvent : pauseEvent, 0, 0);
    toggle_pause(session);
}

void session_pause(Session& session)
{
    if (!session.appState.paused) {
        session_toggle_pause(session);
    }
}

void session_resume(Session& session)
{
    if (session.appState.paused) {
        session_toggle_pause(session);
    }
}

CommandOutcome session_menu(Session& session, int value)
{
    if (value != saveImageCommand && value != exitCommand) {
        record_event(session, menuEvent, value, 0);
    }
    return run_menu_command(session, value);
}

void session_set(Session& session, int setting, float value)
{
    record_event(session, setEvent, setting, 0, value);
    set_setting(settingTable[setting], session.painting.params, value);
}

void session_zoom(Session& session, float zoom)
{
    record_event(session, zoomEvent, 0, 0, zoom);
    session.view.zoom = zoom;
}

void session_background(Session& session, const unsigned char bytes[3])
{
    if (session.appState.rotateMode) {
        return;
    }
    record_event(session, backgroundEvent, bytes[0] << 16 | bytes[1] << 8 | bytes[2], 0);
    background_colour(bytes, session.view.background);
    clean_canvas(session);
}

void session_shift(Session& session, float across, float up)
{
    record_event(session, shiftEvent, 0, 0, across, up);
    session.view.shiftX = across;
    session.view.shiftY = up;
}

void session_leave_rotate(Session& session)
{
    record_event(session, leaveRotateEvent, 0, 0);
    leave_rotate_mode(session);
}

static int within_turn(long long offset)
{
    return static_cast<int>(offset < -maxTurn ? -maxTurn : (offset > maxTurn ? maxTurn : offset));
}

// A drag's many small turns go in as one line while nothing comes between
// and the line stays within maxTurn; a move longer than that goes in as
// several lines, which turn the view as far.
void session_turn(Session& session, int dx, int dy)
{
    if (!session.appState.rotateMode || (dx == 0 && dy == 0)) {
        return;
    }
    RecipeEvent* last = last_event(session.record);
    if (session.record.unrecordedFrames == 0 && last != nullptr && last->kind == turnEvent &&
        std::llabs(static_cast<long long>(last->a) + dx) <= maxTurn &&
        std::llabs(static_cast<long long>(last->b) + dy) <= maxTurn) {
        last->a += dx;
        last->b += dy;
    } else {
        long long restX = dx;
        long long restY = dy;
        while (restX != 0 || restY != 0) {
            const int x = within_turn(restX);
            const int y = within_turn(restY);
            record_event(session, turnEvent, x, y);
            restX -= x;
            restY -= y;
        }
    }
    turn_view(session, dx, dy);
}

// A resize before the first frame, or while a clear is pending anyway,
// changes nothing and is not recorded.
void session_resized(Session& session, int width, int height)
{
    if (!session.appState.clearPending && !session.appState.depthClearPending) {
        // The size is only told, not used: kept within what a recipe may say.
        const int w = width < 1 ? 1 : (width > maxRecipeSize ? maxRecipeSize : width);
        const int h = height < 1 ? 1 : (height > maxRecipeSize ? maxRecipeSize : height);
        record_event(session, resizeEvent, w, h);
    }
    drawable_resized(session);
}

const Recipe& session_recipe(Session& session)
{
    record_frames(session.record);
    return session.record.recipe;
}

bool recording_complete(const Session& session)
{
    return !session.record.full;
}

const Recipe& canvas_recipe(Session& session)
{
    const Recipe& all = session_recipe(session);
    if (session.appState.paused) {
        return all;
    }
    int count = all.eventCount;
    while (count > 0 && all.events[count - 1].kind != pauseEvent &&
           all.events[count - 1].kind != backgroundEvent &&
           !(all.events[count - 1].kind == menuEvent && all.events[count - 1].a == cleanCommand)) {
        count--;
    }
    Recipe& canvasRecipe = session.record.canvasRecipe;
    canvasRecipe.header = all.header;
    canvasRecipe.sceneGiven = all.sceneGiven;
    if (all.sceneGiven) {
        canvasRecipe.scene = all.scene;
    }
    canvasRecipe.eventCount = count;
    memcpy(canvasRecipe.events, all.events, sizeof(RecipeEvent) * static_cast<size_t>(count));
    return canvasRecipe;
}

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
        session_menu(session, e.a);
        break;
    case leaveRotateEvent:
        if (session.appState.rotateMode) {
            session_leave_rotate(session);
        }
        break;
    case turnEvent:
        session_turn(session, e.a, e.b);
        break;
    case resizeEvent:
        session_resized(session, e.a, e.b);
        break;
    case setEvent:
        session_set(session, e.a, e.value);
        break;
    case zoomEvent:
        session_zoom(session, e.value);
        break;
    case shiftEvent:
        session_shift(session, e.value, e.value2);
        break;
    case backgroundEvent: {
        const unsigned char bytes[3] = {static_cast<unsigned char>(e.a >> 16),
                                        static_cast<unsigned char>(e.a >> 8),
                                        static_cast<unsigned char>(e.a)};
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
    while (position.event < recipe.eventCount) {
        const RecipeEvent& e = recipe.events[position.event];
        if (e.kind != paintEvent) {
            replay_event(session, e);
        } else if (position.frame < e.count && current_view_mode(session) == paintingView) {
            session_display(session);
            position.frame++;
            return true;
        }
        position.event++;
        position.frame = 0;
    }
    return false;
}

void replay_events(Session& session, const Recipe& recipe,
                   void (*frame_done)(long frames, void* context), void* context)
{
    ReplayPosition position = replayStart;
    long frames = 0;
    while (replay_next(session, recipe, position)) {
        frames++;
        if (frame_done != nullptr) {
            frame_done(frames, context);
        }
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
