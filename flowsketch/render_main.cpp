// flowsketch-render: traces trajectories of one flow field as the window
// would and writes the picture to a PNG, PPM or SVG file (or to standard
// output), with no window and no X server; with --video, also the
// trajectories appearing one by one, each video frame the window's redraw
// after that many of them. Exit status 0 on success, 2 for a bad option
// (nothing is drawn or written), 1 for a failure at run time, 128 + the
// signal's number after SIGTERM, SIGINT or SIGHUP (the temporary file
// removed); each failure is one line on stderr. The video is put in place
// before the still is written: a video that fails leaves no file (what was
// at its name stays) and no still. A picture of --curve carries its
// formula: a PNG in its curveTextKey text chunk, an SVG in its <desc>.
#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "common/image_file.h"
#include "common/text_escape.h"
#include "common/video_file.h"
#include "common/video_output.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/flow_svg.h"
#include "flowsketch/render_options.h"
#include "egl/gl_context.h"

static const int failureStatus = 1;  // exit status of a failure at run time
static const int rgbBytes = 3;       // bytes of a pixel read back

static const char* const formatNames[] = {"PNG", "PPM", "SVG"};  // indexed by PictureFormat

// The sketch as the window starts one, from the seed and with the field of
// options (the curve already compiled into it), with nothing traced yet.
static void start_picture(Sketch& sketch, const RenderOptions& options)
{
    reset_sketch(sketch, RandomSource{options.seed});
    select_flow_field(sketch, static_cast<FlowFieldId>(options.field));
}

static int write_failure(const char* path, const FileError& error)
{
    char name[maxOutputPath * 4];
    escape_control_chars(path, name, sizeof name);
    fprintf(stderr, "%s: cannot write %s: %s\n", renderProgramName, name, error.reason);
    return failureStatus;
}

// Where the still goes, as messages name it.
static const char* still_name(const RenderOptions& options)
{
    return options.output.toStandardOutput ? "standard output" : options.outputPath;
}

// Flushes standard output after the picture, checking it.
static bool flush_standard_output(bool written, FileError* error)
{
    errno = 0;
    if (fflush(stdout) != 0 && written) {
        return errno_error(error, errno);
    }
    return written;
}

static int save_svg(const Sketch& sketch, const RenderOptions& options)
{
    FileError error;
    const bool saved =
        options.output.toStandardOutput
            ? flush_standard_output(
                  write_sketch_svg(sketch, stdout, options.width, options.height, &error), &error)
            : save_sketch_svg(sketch, options.outputPath, options.width, options.height, &error);
    return saved ? 0 : write_failure(still_name(options), error);
}

static int render_svg(Sketch& sketch, const RenderOptions& options)
{
    start_picture(sketch, options);
    for (int i = 0; i < options.trajectories; i++) {
        trace_trajectory(sketch);
    }
    return save_svg(sketch, options);
}

static int context_failure(const char* message)
{
    fprintf(stderr, "%s: %s\n", renderProgramName, message);
    close_gl_context();
    return failureStatus;
}

// The picture in the framebuffer read back into pixels.
static RgbImage read_picture(const RenderOptions& options, unsigned char* pixels)
{
    glFinish();
    RowOrder order = read_framebuffer_rgb(pixels);
    return RgbImage{pixels, options.width, options.height, order};
}

// Traces the trajectories one by one, adding a video frame after every
// videoEvery of them when there is a video, and leaves the final picture in
// pixels, described by picture. A video frame draws only the trajectories
// traced since the one before over it, which gives the pixels of the
// window's whole redraw at any count without its cost growing with the
// store; the final picture is that whole redraw. Status 0, or 1 after
// printing why.
static int trace_and_draw(Sketch& sketch, const RenderOptions& options, VideoOutput* video, unsigned char* pixels,
                          RgbImage* picture)
{
    GlContextError error;
    if (!create_framebuffer(options.width, options.height, &error)) {
        return context_failure(error.message);
    }
    set_clip_origin(upperLeftOrigin);
    set_sketch_gl_state();
    set_sketch_view(options.width, options.height);
    start_picture(sketch, options);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    int drawn = 0;
    for (int traced = 1; traced <= options.trajectories; traced++) {
        trace_trajectory(sketch);
        if (video_frame_due(*video, traced)) {
            draw_trajectories_from(sketch, drawn);
            drawn = sketch.trajectoryCount;
            if (!add_video_output_frame(video, read_picture(options, pixels))) {
                close_gl_context();
                return failureStatus;
            }
        }
    }
    draw_sketch(sketch);
    *picture = read_picture(options, pixels);
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        char message[64];
        snprintf(message, sizeof message, "OpenGL error 0x%x while drawing", glError);
        return context_failure(message);
    }
    close_gl_context();
    return 0;
}

// The still as SVG, or the picture read back as PNG or PPM.
static int save_still(const Sketch& sketch, const RenderOptions& options, const RgbImage& picture)
{
    if (options.output.format == svgPicture) {
        return save_svg(sketch, options);
    }
    FileError error;
    const bool png = options.output.format == pngPicture;
    const char* textKey = options.field == curveField ? curveTextKey : nullptr;
    const char* text = options.field == curveField ? options.curve : nullptr;
    bool saved = false;
    if (options.output.toStandardOutput) {
        const bool written = png ? write_png_stream(stdout, picture, textKey, text, &error)
                                 : write_ppm_stream(stdout, picture, &error);
        saved = flush_standard_output(written, &error);
    } else {
        saved = png ? save_png(options.outputPath, picture, textKey, text, &error)
                    : save_ppm(options.outputPath, picture, &error);
    }
    return saved ? 0 : write_failure(still_name(options), error);
}

// The picture drawn headless, and the video of it growing when there is
// one; then the still, written only once the video is in place.
static int render_drawn(Sketch& sketch, const RenderOptions& options)
{
    GlContextError error;
    if (!open_gl_context(anyEglPlatform, &error)) {
        return context_failure(error.message);
    }
    if (!check_size_limit(options, max_framebuffer_size())) {
        close_gl_context();
        return usageStatus;
    }
    size_t size = static_cast<size_t>(options.width) * static_cast<size_t>(options.height) * rgbBytes;
    unsigned char* pixels = static_cast<unsigned char*>(malloc(size));
    if (pixels == nullptr) {
        fprintf(stderr, "%s: no memory for a picture of %d x %d pixels\n", renderProgramName, options.width,
                options.height);
        close_gl_context();
        return failureStatus;
    }
    RgbImage picture = {pixels, options.width, options.height, topRowFirst};
    VideoOutput video;
    int status = 0;
    if (!begin_video_output(&video, renderProgramName, options.videoPath, options.width, options.height,
                            options.fps, options.videoEvery, options.trajectories)) {
        close_gl_context();
        status = failureStatus;
    }
    if (status == 0) {
        status = trace_and_draw(sketch, options, &video, pixels, &picture);
        if (status != 0) {
            abandon_video_output(&video);
        } else if (!end_video_output(&video, picture)) {
            status = failureStatus;
        }
    }
    if (status == 0) {
        status = save_still(sketch, options, picture);
    }
    free(pixels);
    return status;
}

// The summary of what was written, on stdout.
static void print_summary(const RenderOptions& options)
{
    char name[maxOutputPath * 4];
    escape_control_chars(options.outputPath, name, sizeof name);
    printf("%s: %d x %d %s, %d %s of %s", name, options.width, options.height,
           formatNames[options.output.format], options.trajectories,
           options.trajectories == 1 ? "trajectory" : "trajectories", flow_field_label(options.field));
    if (options.field == curveField) {
        printf(" \"%s\"", escaped(options.curve).c_str());
    }
    putchar('\n');
    VideoFormat format = mp4Video;
    if (!video_format_for_path(options.videoPath, &format)) {
        return;
    }
    int width = 0;
    int height = 0;
    video_frame_size(format, options.width, options.height, &width, &height);
    int frames = (options.trajectories + options.videoEvery - 1) / options.videoEvery;
    escape_control_chars(options.videoPath, name, sizeof name);
    printf("%s: %d x %d %s, %d %s at %d fps\n", name, width, height, video_codec_label(format),
           frames, frames == 1 ? "frame" : "frames", options.fps);
}

int main(int argc, char** argv)
{
    if (!remove_temporaries_on_signals()) {
        perror("flowsketch-render: signal handlers");
        return failureStatus;
    }
    RenderOptions options;
    int status = parse_render_options(argc, argv, &options);
    if (status != parsedOptions) {
        return status;
    }
    Sketch* sketch = new_sketch(options.trajectories);
    if (sketch == nullptr) {
        fprintf(stderr, "%s: no memory for the trajectory store\n", renderProgramName);
        return failureStatus;
    }
    char message[maxCurveMessage];
    if (options.field == curveField &&
        !compile_curve(options.curve, strlen(options.curve), sketch->curve, message, sizeof message)) {
        fprintf(stderr, "%s: %s\n", renderProgramName, message);
        free_sketch(sketch);
        return failureStatus;
    }
    bool drawn = options.output.format != svgPicture || options.videoPath[0] != '\0';
    status = drawn ? render_drawn(*sketch, options) : render_svg(*sketch, options);
    free_sketch(sketch);
    if (status == 0 && !options.quiet && !options.output.toStandardOutput) {
        print_summary(options);
    }
    return status;
}
