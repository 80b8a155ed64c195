// painter-render: the painting session with no window. A run is a recipe:
// from the options (start paused, the --menu commands, resume, the frames,
// pause) or from --recipe; it is replayed into a framebuffer object of an
// EGL context, paused at its end, and the canvas, the picture at the last
// pause, is written; with --video, also the painting as it grows.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/image_file.h"
#include "common/text_escape.h"
#include "common/video_output.h"
#include "egl/gl_context.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"  // set_frame_threads
#include "painter/shading/view.h"
#include "painter/renderer/print_scene.h"
#include "painter/renderer/progress.h"
#include "painter/renderer/render_options.h"
#include "painter/scenes/scenes.h"
#include "painter/session/coverage_watch.h"
#include "painter/session/painting_start.h"
#include "painter/session/replay.h"
#include "painter/session/session.h"
#include "painter/session/settings.h"

static const char program[] = "painter-render";

static RenderOptions options;
static Recipe recipe;
static char recipeText[maxRecipeText + 1];
static Session* session = nullptr;          // the one painting of the run
static unsigned char* timeLapse = nullptr;  // the drawable at a time-lapse frame
static VideoOutput video;
static FILE* pictureStream = nullptr;       // standard output kept for the picture, with -o -
static int autoPaintEvent = -1;             // with --frames auto, the recipe's paint line it ends
static CoverageWatch coverage = {nullptr, 0, {0, 0, 0}, false, 0, -1.0};  // --frames auto's checks

static void add_event(const RecipeEvent& event)
{
    if (recipe.eventCount < maxRecipeEvents) {
        recipe.events[recipe.eventCount++] = event;
    }
}

// The options as the recipe they stand for: the scene file's text, if
// any; while paused the style, the scene, the menu commands, the settings,
// the turn (the rotate view's drag) and the framing (painting_start.h);
// then the settling frames cleaned away, the frames. A scene file's
// definition is the recipe's, read with it.
static void recipe_from_options()
{
    recipe.header = RecipeHeader{options.width, options.height, options.brushes, options.seed};
    recipe.header.backgroundGiven = options.backgroundGiven;
    memcpy(recipe.header.background, options.background, sizeof options.background);
    recipe.eventCount = 0;
    if (options.style == paint) {
        add_event(menu_event(paintCommand));
    }
    if (options.sceneId != defaultPaintParams.sceneId) {
        add_event(menu_event(options.sceneId));
    }
    for (int i = 0; i < options.menuCount; i++) {
        add_event(menu_event(options.menuCommands[i]));
    }
    for (int i = 0; i < options.settingCount; i++) {
        add_event(set_event(options.settings[i], options.settingValues[i]));
    }
    if (options.surfaceOnly) {
        add_event(set_event(find_setting("surface-only"), 1.0f));
    }
    const Framing framing = {options.turnX, options.turnY, options.fit, options.zoom};
    add_framing_events(recipe, framing, options.sceneId);
    if (options.settle > 0) {
        add_event(plain_event(resumeEvent));
        add_event(paint_event(options.settle));
        add_event(menu_event(cleanCommand));
    }
    add_event(plain_event(resumeEvent));
    if (options.autoFrames) {
        // Painted until the surface is covered: the count is set once known.
        autoPaintEvent = recipe.eventCount;
        add_event(paint_event(maxAutoFrames));
    } else if (options.frames > 0) {
        add_event(paint_event(options.frames));
    }
    add_event(plain_event(pauseEvent));
}

// Standard output apart from descriptor 1, which is silenced unless
// --diagnostics is given, for the picture of -o -.
static bool keep_standard_output()
{
    const int fd = dup(STDOUT_FILENO);
    pictureStream = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (pictureStream == nullptr) {
        perror("painter-render: standard output");
        if (fd >= 0) {
            close(fd);
        }
    }
    return pictureStream != nullptr;
}

// Writes the picture to standard output and closes it.
static bool write_standard_output(const RgbImage& image, const char* textKey, const char* text,
                                  FileError* error)
{
    bool ok = options.destination.format == ppmPicture
                  ? write_ppm_stream(pictureStream, image, error)
                  : write_png_stream(pictureStream, image, textKey, text, error);
    errno = 0;
    if (fclose(pictureStream) != 0 && ok) {
        ok = errno_error(error, errno);
    }
    pictureStream = nullptr;
    return ok;
}

// Writes image to path (or standard output) as PNG, with the run's recipe,
// or PPM; false after printing why.
static bool write_picture(const char* path, const RgbImage& image)
{
    FileError error;
    const bool ppm = options.destination.format == ppmPicture;
    // The painting's record; for a transparent picture, the recipe as given
    // (its two paintings had other backgrounds).
    const Recipe& record = options.transparent ? recipe : session_recipe(*session);
    const long length = ppm ? 0 : format_recipe(record, recipeText, sizeof recipeText);
    const char* textKey = length > 0 ? recipeTextKey : nullptr;
    const char* text = length > 0 ? recipeText : nullptr;
    bool ok = false;
    if (options.destination.toStandardOutput) {
        ok = write_standard_output(image, textKey, text, &error);
    } else {
        ok = ppm ? save_ppm(path, image, &error) : save_png(path, image, textKey, text, &error);
    }
    if (!ok) {
        char name[maxPathLength * 4];
        escape_control_chars(options.destination.toStandardOutput ? "standard output" : path, name,
                             sizeof name);
        fprintf(stderr, "%s: cannot write %s: %s\n", program, name, error.reason);
    }
    return ok;
}

struct FrameObserver {
    Progress progress;
    long framesBefore;  // of the runs painted before this one (--transparent paints two)
    long framesDone;    // of every run so far, as the bar shows them
    bool failed;
    bool watching;      // --frames auto decides this run's end
    bool settled;       // and it has: the run ended there
};

// With --frames auto, whether the painting has settled after frame `frames`
// of the run (the settling frames first, then the painting's own).
static bool painting_settled(long frames)
{
    const long painted = frames - options.settle;
    if (!coverage_check_due(painted)) {
        return false;
    }
    read_framebuffer_rgb(timeLapse);
    return coverage_settled(coverage, timeLapse);
}

// After every painting frame: the progress bar, the end of a --frames auto
// painting, the time-lapse pictures and the video's frames, from one read of
// the framebuffer. False when the run ends there.
static bool frame_done(long frames, void* context)
{
    FrameObserver* observer = static_cast<FrameObserver*>(context);
    observer->framesDone = observer->framesBefore + frames;
    update_progress(observer->progress, observer->framesDone);
    if (observer->watching && painting_settled(frames)) {
        // The picture now is the last: the video ends with it.
        observer->settled = true;
        video.lastStep = frames;
    }
    const bool picture = options.every > 0 && frames % options.every == 0;
    const bool videoFrame = video_frame_due(video, frames);
    if (observer->failed || !(picture || videoFrame)) {
        return !observer->settled;
    }
    const RowOrder order = read_framebuffer_rgb(timeLapse);
    const RgbImage image = {timeLapse, session->view.canvasWidth, session->view.canvasHeight, order};
    if (picture) {
        char path[maxPathLength + 32];
        time_lapse_path(options.output, frames, path, sizeof path);
        observer->failed = !write_picture(path, image);
    }
    if (videoFrame && !observer->failed) {
        observer->failed = !add_video_output_frame(&video, image);
    }
    return !observer->settled;
}

// --frames auto, once the first run has found its count: the recipe paints
// that many frames, and the line that says so.
static void settle_frame_count(const FrameObserver& observer)
{
    const long frames = session->paintedFrames - options.settle;
    recipe.events[autoPaintEvent].count = frames;
    autoPaintEvent = -1;
    if (options.quiet) {
        return;
    }
    if (observer.settled) {
        fprintf(stderr,
                "%s: --frames auto: %ld frames (fewer than %.0f%% of the changed pixels newly "
                "covered, %d checks running)\n",
                program, frames, settledShare * 100.0, settledChecks);
    } else {
        fprintf(stderr,
                "%s: --frames auto: %ld frames, the most it paints (%.1f%% of the changed "
                "pixels still newly covered)\n",
                program, frames, coverage.share * 100.0);
    }
}

// A session at the run's size started from the recipe on header's
// background (the transparent picture's two runs have their own), the
// recipe replayed and paused at its end; false after a line on standard
// error. The session stays for the caller.
static bool paint_run(const RecipeHeader& header, FrameObserver& observer)
{
    destroy_session(session);
    session = create_session();
    if (session == nullptr) {
        fprintf(stderr, "%s: not enough memory for a painting\n", program);
        return false;
    }
    session->view.canvasWidth = options.width;
    session->view.canvasHeight = options.height;
    session->canvas.rowOrder = topRowFirst;
    session->hooks.begin_canvas_pixels = set_lower_left_origin;
    session->hooks.end_canvas_pixels = set_upper_left_origin;
    const RecipeHeader given = recipe.header;
    recipe.header = header;
    recipe.header.width = options.width;
    recipe.header.height = options.height;
    char message[maxSceneMessage];
    const StartOutcome started = start_painting(*session, recipe, message, sizeof message);
    recipe.header = given;
    if (started != paintingStarted) {
        fprintf(stderr, "%s: %s\n", program, message);
        return false;
    }
    set_clip_origin(upperLeftOrigin);
    init_gl_state(session->view);
    set_canvas_viewport(session->view);
    observer.watching = autoPaintEvent >= 0;
    observer.settled = false;
    unsigned char background[3];
    for (int c = 0; c < 3; c++) {
        background[c] = colour_to_byte(session->view.background[c]);
    }
    if (observer.watching &&
        !begin_coverage_watch(coverage, options.width, options.height, background)) {
        fprintf(stderr, "%s: not enough memory to watch the painting's coverage\n", program);
        return false;
    }
    replay_events(*session, recipe, frame_done, &observer);
    if (observer.watching) {
        end_coverage_watch(coverage);
        settle_frame_count(observer);
    }
    // A recipe may end while painting (a time-lapse picture's does): the
    // picture is then its last frame, as when the window replays it.
    session_pause(*session);
    return true;
}

// The picture painted on black (k) and on white (w), the same strokes over
// either: where a stroke covers a pixel with alpha a, k = a c and w = a c +
// (1 - a) 255. So a is 255 minus their difference (the channels' mean),
// and the colour k / a. Laid over any background the RGBA picture is what
// painting over that background gives, but for the rounding of the
// blending.
static void compose_transparent(const unsigned char* k, const unsigned char* w,
                                unsigned char* rgba, size_t pixels)
{
    for (size_t i = 0; i < pixels; i++) {
        int difference = 0;
        for (int c = 0; c < 3; c++) {
            difference += w[3 * i + c] - k[3 * i + c];
        }
        const int alpha = 255 - (difference + 1) / 3;
        const int a = alpha < 0 ? 0 : (alpha > 255 ? 255 : alpha);
        for (int c = 0; c < 3; c++) {
            const int colour = a == 0 ? 0 : (k[3 * i + c] * 255 + a / 2) / a;
            rgba[4 * i + c] = static_cast<unsigned char>(colour > 255 ? 255 : colour);
        }
        rgba[4 * i + 3] = static_cast<unsigned char>(a);
    }
}

// --transparent: the recipe painted twice, on black and on white, and the
// RGBA picture of the two, with the recipe as given inside it.
static int render_transparent(FrameObserver& observer)
{
    const size_t pixels = static_cast<size_t>(options.width) * options.height;
    unsigned char* onBlack = static_cast<unsigned char*>(malloc(pixels * 3));
    unsigned char* rgba = static_cast<unsigned char*>(malloc(pixels * 4));
    bool ok = onBlack != nullptr && rgba != nullptr;
    if (!ok) {
        fprintf(stderr, "%s: not enough memory for a transparent picture\n", program);
    }
    const unsigned char grounds[2][3] = {{0, 0, 0}, {255, 255, 255}};
    for (int run = 0; ok && run < 2; run++) {
        RecipeHeader header = recipe.header;
        header.backgroundGiven = true;
        memcpy(header.background, grounds[run], sizeof header.background);
        ok = paint_run(header, observer);
        if (ok && run == 0) {
            memcpy(onBlack, session->canvas.pixels, pixels * 3);
            observer.framesBefore = observer.framesDone;
        }
    }
    if (ok) {
        compose_transparent(onBlack, session->canvas.pixels, rgba, pixels);
        end_progress(observer.progress, 2 * recipe_frames(recipe));
        fflush(stdout);
        RgbImage image = {rgba, options.width, options.height, topRowFirst};
        image.channels = 4;
        ok = write_picture(options.output, image);
    }
    free(rgba);
    free(onBlack);
    destroy_session(session);
    close_gl_context();
    return ok ? 0 : 1;
}

static int usage_error(const char* message)
{
    fprintf(stderr, "%s: %s\n", program, message);
    return 2;
}

int main(int argc, char** argv)
{
    if (!remove_temporaries_on_signals()) {
        perror("painter-render: signal handlers");
        return 1;
    }
    char message[8192];
    switch (parse_render_options(argc, argv, options, message, sizeof message)) {
    case renderHelp:
    case renderPrintSettings:
    case renderVersion:
        fputs(message, stdout);
        return 0;
    case renderUsageError:
        return usage_error(message);
    case renderRun:
        break;
    }
    set_frame_threads(options.threads);
    if (options.printSceneId != 0) {
        return print_builtin_scene(options.printSceneId, stdout, program);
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
        // Read and checked before anything is made: a bad file is bad usage.
        if (options.sceneFile[0] != '\0' &&
            !read_recipe_scene(recipe, options.sceneFile, message, sizeof message)) {
            return usage_error(message);
        }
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
    if (options.destination.toStandardOutput && !keep_standard_output()) {
        return 1;
    }
    if (!options.diagnostics && freopen("/dev/null", "w", stdout) == nullptr) {
        fprintf(stderr, "%s: cannot silence standard output\n", program);
        return 1;
    }

    if (options.every > 0 || options.video[0] != '\0' || options.autoFrames) {
        timeLapse = static_cast<unsigned char*>(
            malloc(static_cast<size_t>(options.width) * options.height * 3));
        if (timeLapse == nullptr) {
            fprintf(stderr, "%s: not enough memory for the time-lapse pictures\n", program);
            return 1;
        }
    }
    if (!begin_video_output(&video, program, options.video, options.width, options.height,
                            options.fps, options.videoEvery, recipe_frames(recipe))) {
        return 1;
    }
    FrameObserver observer = {};
    const int runs = options.transparent ? 2 : 1;
    // With --frames auto the bar has no end until the count is found.
    begin_progress(observer.progress, options.autoFrames ? unknownTotal : runs * recipe_frames(recipe),
                   options.quiet);
    if (options.transparent) {
        return render_transparent(observer);
    }
    if (!paint_run(recipe.header, observer)) {
        abandon_video_output(&video);
        return 1;
    }
    if (observer.failed) {
        abandon_video_output(&video);
    } else {
        observer.failed = !end_video_output(&video, canvas_image(session->canvas));
    }
    end_progress(observer.progress, session->paintedFrames);
    fflush(stdout);

    const bool written =
        !observer.failed && write_picture(options.output, canvas_image(session->canvas));
    free(timeLapse);
    destroy_session(session);
    close_gl_context();
    return written ? 0 : 1;
}
