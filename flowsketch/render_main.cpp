// flowsketch-render: traces trajectories of one flow field as the window
// would and writes the picture to a PNG, PPM or SVG file, with no window and
// no X server. Exit status 0 on success, 2 for a bad option (nothing is
// drawn or written), 1 for a failure at run time; each failure is one line
// on stderr.
#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

#include "common/image_file.h"
#include "common/random.h"
#include "flowsketch/flow_draw.h"
#include "flowsketch/flow_field.h"
#include "flowsketch/flow_svg.h"
#include "flowsketch/render_options.h"
#include "headless/gl_context.h"

static const int failureStatus = 1;  // exit status of a failure at run time
static const int rgbBytes = 3;       // bytes of a pixel read back

static const char* const formatNames[] = {"PNG", "PPM", "SVG"};  // indexed by OutputFormat

// The field, the random source and the store as the window starts them,
// then options.trajectories traces.
static void trace_picture(const RenderOptions& options)
{
    set_field_parameters();
    set_random_state(options.seed);
    select_flow_field(static_cast<FlowFieldId>(options.field));
    for (int i = 0; i < options.trajectories; i++) {
        trace_trajectory();
    }
}

static int write_failure(const RenderOptions& options, const FileError& error)
{
    fprintf(stderr, "%s: cannot write %s: %s\n", renderProgramName, options.outputPath, error.reason);
    return failureStatus;
}

static int render_svg(const RenderOptions& options)
{
    trace_picture(options);
    FileError error;
    if (!save_sketch_svg(options.outputPath, options.width, options.height, &error)) {
        return write_failure(options, error);
    }
    return 0;
}

static int context_failure(const char* message)
{
    fprintf(stderr, "%s: %s\n", renderProgramName, message);
    close_gl_context();
    return failureStatus;
}

// Draws the picture into the framebuffer, the way up a window is drawn, and
// reads it back into pixels.
static int draw_and_read(const RenderOptions& options, unsigned char* pixels, RowOrder* order)
{
    GlContextError error;
    if (!create_framebuffer(options.width, options.height, &error)) {
        return context_failure(error.message);
    }
    set_clip_origin(upperLeftOrigin);
    set_sketch_gl_state();
    set_sketch_view(options.width, options.height);
    trace_picture(options);
    draw_sketch();
    glFinish();
    *order = read_framebuffer_rgb(pixels);
    GLenum glError = glGetError();
    if (glError != GL_NO_ERROR) {
        char message[64];
        snprintf(message, sizeof message, "OpenGL error 0x%x while drawing", glError);
        return context_failure(message);
    }
    close_gl_context();
    return 0;
}

static int render_raster(const RenderOptions& options)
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
    RowOrder order = topRowFirst;
    int status = draw_and_read(options, pixels, &order);
    if (status == 0) {
        RgbImage image = {pixels, options.width, options.height, order};
        FileError fileError;
        bool saved = options.format == pngOutput ? save_png(options.outputPath, image, nullptr, nullptr, &fileError)
                                                 : save_ppm(options.outputPath, image, &fileError);
        status = saved ? 0 : write_failure(options, fileError);
    }
    free(pixels);
    return status;
}

int main(int argc, char** argv)
{
    RenderOptions options;
    int status = parse_render_options(argc, argv, &options);
    if (status != parsedOptions) {
        return status;
    }
    status = options.format == svgOutput ? render_svg(options) : render_raster(options);
    if (status == 0 && !options.quiet) {
        printf("%s: %d x %d %s, %d %s of %s\n", options.outputPath, options.width, options.height,
               formatNames[options.format], options.trajectories,
               options.trajectories == 1 ? "trajectory" : "trajectories", flowFieldLabels[options.field]);
    }
    return status;
}
