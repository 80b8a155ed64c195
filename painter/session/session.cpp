// The painting session: its making, its state machine, its events and
// their record; see session.h (session_display.cpp draws its views).
#include "painter/session/session.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "common/text_escape.h"
#include "painter/scenes/scene_models.h"
#include "painter/session/cage.h"
#include "painter/session/settings.h"

// The storage comes from calloc, whose large blocks are pages the system
// gives zeroed and maps only when first touched; the session is made in it
// without value-initialisation, so its large arrays (the recipe's events)
// stay those zeros and a session touches only what it uses. The brushes'
// arrays are the painting's and the frame's own, sized by begin_session.
Session* create_session()
{
    // Placement new needs storage that really exists, so a failed calloc is passed on as null and
    // the caller has to test for it.
    void* storage = calloc(1, sizeof(Session));
    return storage != nullptr ? new (storage) Session : nullptr;
}

// Undoes create_session by hand: the memory came from calloc, so the destructor is called
// explicitly and free, not delete, gives it back. The canvas is released first, while the session
// is still alive. Null is accepted.
void destroy_session(Session* session)
{
    if (session != nullptr) {
        free_canvas(session->canvas);
        session->~Session();
        free(session);
    }
}

// Appends one event. With maxRecipeEvents already held, the event is dropped and full is set,
// which stays set until begin_session; recording_complete reports it.
static void store_event(SessionRecord& record, const RecipeEvent& event)
{
    if (record.recipe.eventCount == maxRecipeEvents) {
        record.full = true;
        return;
    }
    record.recipe.events[record.recipe.eventCount++] = event;
}

// The pointer leads into the record itself, so record_frames and session_turn can extend the
// newest line in place; null when nothing is recorded yet.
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
        store_event(record, paint_event(n));
        record.unrecordedFrames -= n;
    }
}

static void record_event(Session& session, const RecipeEvent& event)
{
    record_frames(session.record);
    store_event(session.record, event);
}

bool begin_session(Session& session, const RecipeHeader& header, char* message,
                   size_t messageSize)
{
    if (!size_painting(session.painting, header.brushes) ||
        !size_frame_state(session.frame, header.brushes)) {
        if (message != nullptr) {
            snprintf(message, messageSize, "not enough memory for %d brushes", header.brushes);
        }
        return false;
    }
    session.painting.random.state = header.seed;
    if (header.backgroundGiven) {
        background_colour(header.background, session.view.background);
    }
    seed_brushes(session.painting, true);
    if (!init_canvas(session.canvas, session.view.canvasWidth, session.view.canvasHeight)) {
        if (message != nullptr) {
            snprintf(message, messageSize, "not enough memory for a %dx%d canvas",
                     session.view.canvasWidth, session.view.canvasHeight);
        }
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
                          loaded.definition, message, messageSize) ||
        !load_scene_models(loaded.definition, loaded.source.name, loaded.source.models, nullptr,
                           message, messageSize)) {
        painting.sceneFile.reset();
        return false;
    }
    record_model_digests(loaded.definition, loaded.source.models);
    Recipe& recipe = session.record.recipe;
    recipe.sceneGiven = true;
    recipe.scene = loaded.source;
    return true;
}

ViewMode current_view_mode(const Session& session)
{
    // Tested before paused, because entering the rotate view leaves the paused flag alone; leaving
    // it therefore returns to the paused view.
    if (session.appState.rotateMode) {
        return rotateView;
    }
    return session.appState.paused ? pausedView : paintingView;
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

// Touches only the menu and the mode flag; recording the change is left to the caller, as with the
// other helpers that do not start with session_.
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

// Pauses on an empty canvas; the window and its depth are cleared by the first frame after the
// resume, through clearPending.
void clean_canvas(Session& session)
{
    session.appState.clearPending = true;
    set_paused(session, true, false);
    // An earlier pause may have left a restore pending. The coming clear already shows the plain
    // background the canvas now holds, so drawing it again is not needed.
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
    record_event(session, plain_event(session.appState.paused ? resumeEvent : pauseEvent));
    toggle_pause(session);
}

// Unlike the toggle, this does nothing when already paused, so no second pause line is recorded
// and the prompt is not copied into the canvas.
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

// The multiplications have no bounds: repeated doubling grows without end.
static CommandOutcome apply(Session& session, const CommandEntry& c)
{
    PaintParams& params = session.painting.params;
    switch (c.effect) {
    case scaleEffect:
        params.*c.parameter *= c.amount;
        break;
    case setEffect:
        params.*c.parameter = c.amount;
        break;
    case speedEffect:
        params.attraction *= c.amount;
        params.stepLength *= c.amount;
        break;
    case styleEffect:
        params.style = static_cast<int>(c.amount);
        break;
    case mosaicEffect:
        params.mosaic = (params.mosaic + 1) % 2;
        break;
    case reseedEffect:
        seed_brushes(session.painting, c.amount != 0.0f);
        break;
    case rotateEffect:
        enter_rotate_mode(session);
        break;
    case cleanEffect:
        clean_canvas(session);
        break;
    case saveEffect:
        return commandSave;
    case exitEffect:
        return commandExit;
    }
    return commandApplied;
}

CommandOutcome run_menu_command(Session& session, int value)
{
    for (int i = 0; i < commandCount; i++) {
        if (commandTable[i].value == value) {
            return apply(session, commandTable[i]);
        }
    }
    if (value > exitCommand && value < firstNonSceneValue) {
        session.painting.params.sceneId = value;
    }
    return commandApplied;
}

CommandOutcome session_menu(Session& session, int value)
{
    if (value != saveImageCommand && value != exitCommand) {
        record_event(session, menu_event(value));
    }
    return run_menu_command(session, value);
}

void session_set(Session& session, int setting, float value)
{
    record_event(session, set_event(setting, value));
    set_setting(settingTable[setting], session.painting.params, value);
}

void session_zoom(Session& session, float zoom)
{
    record_event(session, zoom_event(zoom));
    session.view.zoom = zoom;
}

void session_background(Session& session, const unsigned char bytes[3])
{
    if (session.appState.rotateMode) {
        return;
    }
    record_event(session, background_event(bytes[0] << 16 | bytes[1] << 8 | bytes[2]));
    background_colour(bytes, session.view.background);
    clean_canvas(session);
}

void session_shift(Session& session, float across, float up)
{
    record_event(session, shift_event(across, up));
    session.view.shiftX = across;
    session.view.shiftY = up;
}

void session_leave_rotate(Session& session)
{
    record_event(session, plain_event(leaveRotateEvent));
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
        std::llabs(static_cast<long long>(last->dx) + dx) <= maxTurn &&
        std::llabs(static_cast<long long>(last->dy) + dy) <= maxTurn) {
        last->dx += dx;
        last->dy += dy;
    } else {
        long long restX = dx;
        long long restY = dy;
        while (restX != 0 || restY != 0) {
            const int x = within_turn(restX);
            const int y = within_turn(restY);
            record_event(session, turn_event(x, y));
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
        record_event(session, resize_event(w, h));
    }
    drawable_resized(session);
}

// Returns the live record, not a copy: later events appear in it, and begin_session empties it.
// Frames painted after this call are added to the paint line it may have closed with.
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
           !(all.events[count - 1].kind == menuEvent && all.events[count - 1].command == cleanCommand)) {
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
