// painter-render: the painting session with no window. A run is a recipe:
// from the options (start paused, the --menu commands, resume, the frames,
// pause) or from --recipe; it is replayed into a framebuffer object of an
// EGL context, paused at its end, and the canvas, the picture at the last
// pause, is written; with --video, also the painting as it grows. A
// picture in tiles, supersampled, on a page or as a PDF takes the print
// path (print_render.h): the recipe replayed once for each tile. With
// --plot the first run's frames also go into the pen plot (painter/plot).
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/image_file.h"
#include "common/pdf_file.h"
#include "common/text_escape.h"
#include "common/video_output.h"
#include "egl/gl_context.h"
#include "painter/brush/brush.h"
#include "painter/frame/frame_step.h"  // set_frame_threads
#include "painter/shading/view.h"
#include "painter/renderer/compose.h"
#include "painter/plot/plot.h"
#include "painter/renderer/print_render.h"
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
static Plot* plot = nullptr;                // --plot's, collected in the run that paints it
static bool plotting = false;               // the run being painted collects it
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

// The picture's place on the plot's paper: the page of --paper, or the
// picture alone at --dpi.
static PlotArea plot_area_of(const PageLayout& page)
{
    const double mm = mmPerInch / page.dpi;
    return PlotArea{page.pageWidth * mm, page.pageHeight * mm, page.pictureX * mm,
                    page.pictureY * mm, page.pictureWidth * mm, page.pictureHeight * mm};
}

static PageLayout page_of_run()
{
    return options.print.paperGiven ? options.print.page
                                    : picture_page(options.width, options.height, options.print.dpi);
}

// The plot for --plot, made before painting; false after a line on
// standard error.
static bool begin_plot()
{
    if (options.print.plot[0] == '\0') {
        return true;
    }
    const PlotSettings settings = {options.print.pens, options.print.minLengthMm};
    plot = new_plot(plot_area_of(page_of_run()), settings);
    if (plot == nullptr) {
        fprintf(stderr, "%s: not enough memory for a plot\n", program);
        return false;
    }
    plotting = true;
    return true;
}

// The plot's points under a painted canvas take their colours from it.
static void take_plot_colours(const unsigned char* canvas, const TileRect& rect, int renderWidth,
                              int renderHeight)
{
    if (plot != nullptr) {
        plot_take_colours(*plot, PictureRegion{canvas, rect.x, rect.y, rect.width, rect.height,
                                               renderWidth, renderHeight});
    }
}

// Writes the plot; false after a line on standard error.
static bool write_plot()
{
    if (plot == nullptr) {
        return true;
    }
    FileError error;
    PlotSummary summary;
    const bool written = save_plot(*plot, options.print.plot, &summary, &error);
    if (!written) {
        char name[maxPathLength * 4];
        escape_control_chars(options.print.plot, name, sizeof name);
        fprintf(stderr, "%s: cannot write %s: %s\n", program, name, error.reason);
    }
    free_plot(plot);
    plot = nullptr;
    return written;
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

// The replay, frame by frame, each frame's steps into the plot; "Clean"
// or a new background (which cleans) drops what it holds.
static void replay_into_plot(FrameObserver& observer)
{
    ReplayPosition position = replayStart;
    int looked = 0;  // events before this one are looked at
    long frames = 0;
    while (replay_next(*session, recipe, position)) {
        for (; looked < position.event; looked++) {
            const RecipeEvent& e = recipe.events[looked];
            if ((e.kind == menuEvent && e.command == cleanCommand) || e.kind == backgroundEvent) {
                plot_clean(*plot);
            }
        }
        plot_frame(*plot, session->painting, session->view);
        if (!frame_done(++frames, &observer)) {
            return;  // --frames auto has found its count: the rest is not played
        }
    }
    for (; looked < recipe.eventCount; looked++) {
        const RecipeEvent& e = recipe.events[looked];
        if ((e.kind == menuEvent && e.command == cleanCommand) || e.kind == backgroundEvent) {
            plot_clean(*plot);
        }
    }
}

// The canvas of a multisampled drawable: its samples resolved first.
static void snapshot_resolved(Canvas& canvas)
{
    resolve_multisampling();
    snapshot_canvas(canvas);
}

// A session at the run's size started from the recipe on header's
// background (the transparent picture's two runs have their own), the
// recipe replayed and paused at its end; false after a line on standard
// error. The session stays for the caller. A tile's run paints its part of
// the render into a canvas of the tile's size.
static bool paint_run(const RecipeHeader& header, FrameObserver& observer, const TileRun* tile = nullptr)
{
    destroy_session(session);
    session = create_session();
    if (session == nullptr) {
        fprintf(stderr, "%s: not enough memory for a painting\n", program);
        return false;
    }
    ViewParams& view = session->view;
    view.canvasWidth = tile != nullptr ? tile->rect.width : options.width;
    view.canvasHeight = tile != nullptr ? tile->rect.height : options.height;
    if (tile != nullptr && (tile->rect.width != tile->renderWidth || tile->rect.height != tile->renderHeight)) {
        view.pictureWidth = tile->renderWidth;
        view.pictureHeight = tile->renderHeight;
        view.tileX = tile->rect.x;
        view.tileY = tile->rect.y;
    }
    session->canvas.rowOrder = topRowFirst;
    session->hooks.begin_canvas_pixels = set_lower_left_origin;
    session->hooks.end_canvas_pixels = set_upper_left_origin;
    session->hooks.snapshot_canvas = framebuffer_samples() > 1 ? snapshot_resolved : nullptr;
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
    if (plotting) {
        replay_into_plot(observer);
    } else {
        replay_events(*session, recipe, frame_done, &observer);
    }
    if (observer.watching) {
        end_coverage_watch(coverage);
        settle_frame_count(observer);
    }
    // A recipe may end while painting (a time-lapse picture's does): the
    // picture is then its last frame, as when the window replays it.
    session_pause(*session);
    return true;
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
        plotting = plot != nullptr && run == 0;
        ok = paint_run(header, observer);
        if (ok && run == 0) {
            memcpy(onBlack, session->canvas.pixels, pixels * 3);
            take_plot_colours(onBlack, TileRect{0, 0, options.width, options.height}, options.width,
                              options.height);
            observer.framesBefore = observer.framesDone;
        }
    }
    if (ok) {
        compose_transparent(onBlack, session->canvas.pixels, rgba, pixels);
        end_progress(observer.progress, 2 * recipe_frames(recipe));
        fflush(stdout);
        RgbImage image = {rgba, options.width, options.height, topRowFirst};
        image.channels = 4;
        ok = write_picture(options.output, image) && write_plot();
    }
    free(rgba);
    free(onBlack);
    destroy_session(session);
    close_gl_context();
    return ok ? 0 : 1;
}

// What the print path's tiles are painted with.
struct PrintRun {
    FrameObserver* observer;
    GlContextError error;
    int framebufferWidth;   // of the framebuffer made last, 0 for none
    int framebufferHeight;
    PictureNotes notes;     // the PNG's, filled by the first run
};

// The run's part of the picture painted on its ground: the framebuffer
// made at the tile's size when it changes; its canvas, or null after a
// line on standard error.
static const unsigned char* paint_tile(const TileRun& run, void* context)
{
    PrintRun& print = *static_cast<PrintRun*>(context);
    const TileRect& rect = run.rect;
    if (rect.width != print.framebufferWidth || rect.height != print.framebufferHeight) {
        if (!create_framebuffer(rect.width, rect.height, &print.error) ||
            !use_multisampling(run.multisamples, &print.error)) {
            fprintf(stderr, "%s: %s\n", program, print.error.message);
            return nullptr;
        }
        print.framebufferWidth = rect.width;
        print.framebufferHeight = rect.height;
    }
    RecipeHeader header = recipe.header;
    if (run.ground != paintingGround) {
        const unsigned char grounds[2][3] = {{0, 0, 0}, {255, 255, 255}};
        header.backgroundGiven = true;
        memcpy(header.background, grounds[run.ground == blackGround ? 0 : 1], sizeof header.background);
    }
    FrameObserver& observer = *print.observer;
    observer.framesBefore = run.index * recipe_frames(recipe);
    plotting = plot != nullptr && run.index == 0;
    if (!paint_run(header, observer, &run)) {
        return nullptr;
    }
    if (run.ground != whiteGround) {
        take_plot_colours(session->canvas.pixels, rect, run.renderWidth, run.renderHeight);
    }
    if (run.index == 0 && print.notes.textKey == nullptr && options.destination.format == pngPicture) {
        const Recipe& record = options.transparent ? recipe : session_recipe(*session);
        if (format_recipe(record, recipeText, sizeof recipeText) > 0) {
            print.notes.textKey = recipeTextKey;
            print.notes.text = recipeText;
        }
    }
    return session->canvas.pixels;
}

// The picture in tiles, supersampled, on a page or as a PDF.
static int render_print(const TilePlan& plan, FrameObserver& observer)
{
    const bool paper = options.print.paperGiven;
    PrintJob job;
    job.plan = plan;
    job.transparent = options.transparent;
    job.format = options.destination.format;
    job.path = options.destination.toStandardOutput ? "standard output" : options.output;
    job.stream = options.destination.toStandardOutput ? pictureStream : nullptr;
    job.page = paper ? options.print.page : picture_page(options.width, options.height, options.print.dpi);
    for (int c = 0; c < 3; c++) {
        job.background[c] = recipe.header.backgroundGiven ? recipe.header.background[c]
                                                          : colour_to_byte(defaultViewParams.background[c]);
    }
    job.creator = program;
    PrintRun run = {&observer, {""}, 0, 0, {nullptr, nullptr, 0.0}};
    if (paper || options.print.dpiGiven) {
        run.notes.dotsPerInch = job.page.dpi;
    }
    job.notes = &run.notes;
    FileError error;
    PrintOutcome outcome = print_picture(job, paint_tile, &run, &error);
    if (outcome == writeFailed) {
        char name[maxPathLength * 4];
        escape_control_chars(job.path, name, sizeof name);
        fprintf(stderr, "%s: cannot write %s: %s\n", program, name, error.reason);
    }
    if (pictureStream != nullptr) {
        errno = 0;
        if (fclose(pictureStream) != 0 && outcome == printed) {
            perror("painter-render: standard output");
            return 1;
        }
        pictureStream = nullptr;
    }
    end_progress(observer.progress, observer.framesDone);
    destroy_session(session);
    close_gl_context();
    return outcome == printed && write_plot() ? 0 : 1;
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
        if (options.width > maxPictureSide || options.height > maxPictureSide) {
            snprintf(message, sizeof message,
                     "--recipe: its picture of %dx%d is beyond the largest, %dx%d; give --size",
                     options.width, options.height, maxPictureSide, maxPictureSide);
            return usage_error(message);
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
    TilePlan plan;
    if (!plan_tiles(options.width, options.height, options.print.samples, options.print.tile,
                    max_framebuffer_size(), max_samples(), &plan, message, sizeof message)) {
        close_gl_context();
        return usage_error(message);
    }
    const bool printPath = plan_is_tiled(plan) || options.print.paperGiven ||
                           options.destination.format == pdfPicture ||
                           (options.print.dpiGiven && options.destination.format == pngPicture);
    // What needs the picture painted whole, in one framebuffer of its size.
    const char* filmed = !plan_is_tiled(plan)               ? nullptr
                         : options.every > 0                ? "--every"
                         : options.video[0] != '\0'         ? "--video"
                         : options.autoFrames               ? "--frames auto"
                                                            : nullptr;
    if (filmed != nullptr) {
        if (plan.superX * plan.superY > 1) {
            snprintf(message, sizeof message,
                     "%s: cannot be combined with --samples %d, beyond this driver's %d: the "
                     "picture is painted larger and reduced",
                     filmed, plan.samples, plan.multisamples);
        } else {
            snprintf(message, sizeof message,
                     "%s: cannot be combined with a picture painted in %d tiles of %dx%d", filmed,
                     plan.columns * plan.rows, plan.tileWidth, plan.tileHeight);
        }
        close_gl_context();
        return usage_error(message);
    }
    if (options.destination.format == pdfPicture && (options.width > maxPdfSide || options.height > maxPdfSide)) {
        snprintf(message, sizeof message, "--output: a PDF's picture is at most %d x %d pixels, not %dx%d",
                 maxPdfSide, maxPdfSide, options.width, options.height);
        close_gl_context();
        return usage_error(message);
    }
    if (!printPath && (!create_framebuffer(options.width, options.height, &contextError) ||
                       !use_multisampling(plan.multisamples, &contextError))) {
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
    if (!begin_plot()) {
        return 1;
    }
    FrameObserver observer = {};
    const int runs = options.transparent ? 2 : 1;
    const long tiles = printPath ? static_cast<long>(plan.columns) * plan.rows : 1;
    // With --frames auto the bar has no end until the count is found.
    begin_progress(observer.progress,
                   options.autoFrames ? unknownTotal : tiles * runs * recipe_frames(recipe),
                   options.quiet);
    if (printPath) {
        return render_print(plan, observer);
    }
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

    take_plot_colours(session->canvas.pixels, TileRect{0, 0, options.width, options.height},
                      options.width, options.height);
    const bool written = !observer.failed &&
                         write_picture(options.output, canvas_image(session->canvas)) && write_plot();
    free(timeLapse);
    destroy_session(session);
    close_gl_context();
    return written ? 0 : 1;
}
