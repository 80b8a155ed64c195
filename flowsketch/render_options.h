// Command-line options of flowsketch-render, the headless renderer.
//
// parse_render_options reads argv into RenderOptions and checks every value
// before anything is drawn or written. A bad value prints one line on stderr,
// "flowsketch-render: " and a reason that names the option (what the user
// typed with its control characters escaped), and gives exit status 2;
// --help prints the options with their defaults and --version the line
// "flowsketch-render VERSION", and both give 0. The output follows the
// renderers' rule (common/picture_output.h): .png, .ppm or .svg, "-" for
// standard output, a device or FIFO written in place; --format png|ppm|svg
// chooses the format of the last two. --curve F traces the Curve field of
// the formula F in x and y instead of a built-in field (not with --field); a
// bad formula gets compile_curve's message. The video options get
// painter-render's checks and messages (check_video_options,
// common/video_file.h). The size limit of the driver is known only once a
// context is open, so it is checked apart, by check_size_limit, with the
// same kind of message. The trajectories are traced and drawn on one
// thread: --threads N is checked as painter-render checks it and accepted,
// so that one command line serves both renderers, and changes nothing (a
// video's encoder keeps its own threads, as in painter-render).
#ifndef FLOWSKETCH_RENDER_OPTIONS_H
#define FLOWSKETCH_RENDER_OPTIONS_H

#include "common/formula.h"
#include "common/picture_output.h"
#include "flowsketch/flow_field.h"

const char renderProgramName[] = "flowsketch-render";
const int maxOutputPath = 4096;  // bytes of the output name, its zero included
const int defaultVideoEvery = 5; // 500 trajectories in 100 video frames, 3.3 s at 30 fps
const int usageStatus = 2;       // exit status of a bad option
const int parsedOptions = -1;    // parse_render_options: go on and render
const int maxRenderThreads = 16;  // --threads takes 1 to this, as painter-render's does

struct RenderOptions {
    int field;                        // FlowFieldId, 0..8, or curveField with --curve
    char curve[maxFormulaLength + 1]; // the --curve formula, "" without one
    int trajectories;                 // 1..maxRenderTrajectories
    int width;                        // pixels, 1 up
    int height;
    unsigned int seed;                // initial state of the random source
    char outputPath[maxOutputPath];
    PictureOutput output;             // the format, and where it goes
    char videoPath[maxOutputPath];    // "" for no video, else .mp4, .webm or .gif
    int videoEvery;                   // a video frame every N traced trajectories
    int fps;                          // the video's frames a second
    bool quiet;                       // no summary line on stdout (none with -o - either)
    int threads;                      // --threads, 1..maxRenderThreads: checked, nothing to spread
};

// Fills options from argv. Returns parsedOptions when the program goes on,
// otherwise the exit status (0 after --help, usageStatus after a bad option,
// whose message is printed).
int parse_render_options(int argc, char** argv, RenderOptions* options);

// The field whose menu label matches text (any case, trailing blanks
// ignored) or whose number 0..8 text is (trailing blanks ignored too); -1
// for none.
int field_from_text(const char* text);

// False, with the one-line message printed, when either side of the picture
// exceeds limit, the driver's largest framebuffer side.
bool check_size_limit(const RenderOptions& options, int limit);

#endif
