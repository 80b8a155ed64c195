// painter-render: the painting session with no window. A run is a recipe:
// from the options (start paused, the --menu commands, resume, the frames,
// pause) or from --recipe; it is replayed into a framebuffer object of an
// EGL context, paused at its end, and the canvas, the picture at the last
// pause, is written.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "common/image_file.h"
#include "headless/gl_context.h"
#include "painter/brush/brush.h"
#include "painter/render/view.h"
#include "painter/renderer/progress.h"
#include "painter/renderer/render_options.h"
#include "painter/session/canvas.h"
#include "painter/session/recipe.h"
#include "painter/session/session.h"

static const char program[] = "painter-render";

static RenderOptions options;
static Recipe recipe;
static char recipeText[maxRecipeText + 1];
static unsigned char* timeLapse = nullptr;  // the drawable at a time-lapse frame

// The options as the recipe they stand for.
static void recipe_from_options()
{
    recipe.header = RecipeHeader{options.width, options.height, options.brushes, options.seed};
    recipe.eventCount = 0;
    if (options.style == paint) {
        recipe.events[recipe.eventCount++] = RecipeEvent{menuEvent, paintCommand, 0, 0};
    }
    if (options.sceneId != defaultPaintParams.sceneId) {
        recipe.events[recipe.eventCount++] = RecipeEvent{menuEvent, options.sceneId, 0, 0};
    }
    for (int i = 0; i < options.menuCount && recipe.eventCount < maxRecipeEvents - 6; i++) {
        recipe.events[recipe.eventCount++] = RecipeEvent{menuEvent, options.menuCommands[i], 0, 0};
    }
    if (options.settle > 0) {
        recipe.events[recipe.eventCount++] = RecipeEvent{resumeEvent, 0, 0, 0};
        recipe.events[recipe.eventCount++] = RecipeEvent{paintEvent, 0, 0, options.settle};
        recipe.events[recipe.eventCount++] = RecipeEvent{menuEvent, cleanCommand, 0, 0};
    }
    recipe.events[recipe.eventCount++] = RecipeEvent{resumeEvent, 0, 0, 0};
    if (options.frames > 0) {
        recipe.events[recipe.eventCount++] = RecipeEvent{paintEvent, 0, 0, options.frames};
    }
    recipe.events[recipe.eventCount++] = RecipeEvent{pauseEvent, 0, 0, 0};
}

static void flip_origin_lower_left()
{
    set_clip_origin(lowerLeftOrigin);
}

static void flip_origin_upper_left()
{
    set_clip_origin(upperLeftOrigin);
}

// Writes image to path as PNG (with the run's recipe) or PPM; false after
// printing why.
static bool write_picture(const char* path, const RgbImage& image)
{
    FileError error;
    bool ok = false;
    if (is_ppm_path(path)) {
        ok = save_ppm(path, image, &error);
    } else {
        const long length = format_recipe(session_recipe(), recipeText, sizeof recipeText);
        ok = save_png(path, image, length > 0 ? recipeTextKey : nullptr,
                      length > 0 ? recipeText : nullptr, &error);
    }
    if (!ok) {
        fprintf(stderr, "%s: cannot write %s: %s\n", program, path, error.reason);
    }
    return ok;
}

struct FrameObserver {
    bool failed;
};

// After every painting frame: the progress bar, and the time-lapse pictures.
static void frame_done(long frames, void* context)
{
    FrameObserver* observer = static_cast<FrameObserver*>(context);
    update_progress(frames);
    if (options.every > 0 && frames % options.every == 0 && !observer->failed) {
        char path[maxPathLength + 32];
        time_lapse_path(options.output, frames, path, sizeof path);
        const RowOrder order = read_framebuffer_rgb(timeLapse);
        const RgbImage image = {timeLapse, viewParams.canvasWidth, viewParams.canvasHeight, order};
        observer->failed = !write_picture(path, image);
    }
}

static int usage_error(const char* message)
{
    fprintf(stderr, "%s: %s\n", program, message);
    return 2;
}

int main(int argc, char** argv)
{
    char message[8192];
    switch (parse_render_options(argc, argv, options, message, sizeof message)) {
    case renderHelp:
        fputs(message, stdout);
        return 0;
    case renderUsageError:
        return usage_error(message);
    case renderRun:
        break;
    }
    if (options.recipe[0] != '\0') {
        if (!load_recipe(options.recipe, recipe, message, sizeof message)) {
            return usage_error(message);
        }
        if (!options.sizeGiven) {
            options.width = recipe.header.width;
            options.height = recipe.header.height;
        }
    } else {
        recipe_from_options();
    }

    GlContextError contextError;
    if (!open_gl_context(anyEglPlatform, &contextError)) {
        fprintf(stderr, "%s: %s\n", program, contextError.message);
        return 1;
    }
    const int limit = max_framebuffer_size();
    if (options.width > limit || options.height > limit) {
        snprintf(message, sizeof message,
                 "--size: %dx%d is beyond this driver's largest picture, %dx%d", options.width,
                 options.height, limit, limit);
        close_gl_context();
        return usage_error(message);
    }
    if (!create_framebuffer(options.width, options.height, &contextError)) {
        fprintf(stderr, "%s: %s\n", program, contextError.message);
        close_gl_context();
        return 1;
    }
    if (!options.diagnostics && freopen("/dev/null", "w", stdout) == nullptr) {
        fprintf(stderr, "%s: cannot silence standard output\n", program);
        return 1;
    }

    viewParams.canvasWidth = options.width;
    viewParams.canvasHeight = options.height;
    canvasRowOrder = topRowFirst;
    sessionHooks.begin_canvas_pixels = flip_origin_lower_left;
    sessionHooks.end_canvas_pixels = flip_origin_upper_left;
    RecipeHeader header = recipe.header;
    header.width = options.width;
    header.height = options.height;
    if (!begin_session(header)) {
        fprintf(stderr, "%s: not enough memory for a %dx%d canvas\n", program, options.width,
                options.height);
        return 1;
    }
    if (options.every > 0) {
        timeLapse = static_cast<unsigned char*>(
            malloc(static_cast<size_t>(options.width) * options.height * 3));
        if (timeLapse == nullptr) {
            fprintf(stderr, "%s: not enough memory for the time-lapse pictures\n", program);
            return 1;
        }
    }
    set_clip_origin(upperLeftOrigin);
    init_gl_state();
    set_canvas_viewport();

    FrameObserver observer = {false};
    begin_progress(recipe_frames(recipe), options.quiet);
    replay_events(recipe, frame_done, &observer);
    // A recipe may end while painting (a time-lapse picture's does): the
    // picture is then its last frame, as when the window replays it.
    session_pause();
    end_progress(paintedFrames);
    fflush(stdout);

    const bool written = !observer.failed && write_picture(options.output, canvas_image());
    free(timeLapse);
    close_gl_context();
    return written ? 0 : 1;
}
