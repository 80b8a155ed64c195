// painter-render's command line: what to paint, how long, how large, where.
//
// parse_render_options reads argv into RenderOptions. It prints nothing: on
// a usage error it returns renderUsageError with a one-line message that
// names the option (no program name, no newline); for --help it returns
// renderHelp with the help text in the message buffer. The run-time limits
// (the driver's largest picture) are checked later, by the caller, once a
// context can say what they are.
#ifndef PAINTER_RENDERER_RENDER_OPTIONS_H
#define PAINTER_RENDERER_RENDER_OPTIONS_H

#include <cstddef>

const int maxMenuOptions = 10000;    // --menu commands one run takes
const long maxFrames = 100000000L;   // --frames and --every beyond this are refused
const int maxPathLength = 4096;
const long defaultFrames = 1000;

struct RenderOptions {
    int sceneId;                      // a catalogue scene number
    int style;                        // a StrokeStyle
    int brushes;                      // 1 .. maxBrushes
    long frames;                      // painting frames
    long settle;                      // frames painted first and cleaned away
    int width;                        // picture size in pixels
    int height;
    unsigned int seed;                // initial state of the random source
    int menuCommands[maxMenuOptions]; // MenuCommand values, in the order given
    int menuCount;
    long every;                       // 0, or write a time-lapse picture every N frames
    char output[maxPathLength];       // .png or .ppm
    char recipe[maxPathLength];       // "" or a recipe file to replay
    bool sizeGiven;                   // --size was given
    bool diagnostics;                 // print the numeric diagnostic lines
    bool quiet;                       // no progress bar
};

enum RenderParseResult {
    renderRun,
    renderHelp,
    renderUsageError
};

RenderParseResult parse_render_options(int argc, const char* const* argv, RenderOptions& options,
                                       char* message, size_t messageSize);

// True when path ends in ".ppm" (any case); everything else is written as PNG.
bool is_ppm_path(const char* path);

// The time-lapse name for frame: "out.png" gives "out-000100.png" for 100.
void time_lapse_path(const char* output, long frame, char* path, size_t size);

#endif
