// painter-render's command line: what to paint, how long, how large, where.
//
// parse_render_options reads argv into RenderOptions. It prints nothing: on
// a usage error it returns renderUsageError with a one-line message that
// names the option (no program name, no newline; what the user typed has
// its control characters escaped); for --help it returns renderHelp with
// the help text in the message buffer, for --version renderVersion with the
// line "painter-render VERSION\n". The output follows the renderers' rule
// (common/picture_output.h): .png, .ppm or .pdf, "-" for standard output, a
// device or FIFO written in place (never a PDF); --format png|ppm chooses
// the format of the last two. The print and plot options are
// print_options.h's; a paper sets the size. With standard output, --diagnostics is refused (both would
// go there), and so is --every, as with a device or FIFO (there is no file
// name to name the pictures after). The run-time limits (the driver's
// largest picture) are checked later, by the caller, once a context can say
// what they are. A scene file is only named here: the caller reads it.
#ifndef PAINTER_RENDERER_RENDER_OPTIONS_H
#define PAINTER_RENDERER_RENDER_OPTIONS_H

#include <cstddef>

#include "common/picture_output.h"
#include "common/video_file.h"  // the video options' limits
#include "painter/renderer/print_options.h"

const int maxMenuOptions = 10000;    // --menu commands one run takes
const int maxSettingOptions = 1000;  // --set values one run takes
const long maxFrames = 100000000L;   // --frames and --every beyond this are refused
const int maxPathLength = 4096;
const long defaultFrames = 1000;
const long defaultVideoEvery = 3;
const char autoFramesText[] = "auto";  // --frames auto: until the surface is covered    // a 1000-frame painting in 334 video frames, 11 s at 30 fps

struct RenderOptions {
    int sceneId;                      // a catalogue scene number, or sceneFileSceneId
    char sceneFile[maxPathLength];    // "" or --scene-file: a scene file to paint
    int style;                        // a StrokeStyle
    int brushes;                      // 1 .. maxBrushes
    long frames;                      // painting frames
    bool autoFrames;                  // --frames auto: until covered (coverage_watch.h)
    long settle;                      // frames painted first and cleaned away
    int width;                        // picture size in pixels
    int height;
    unsigned int seed;                // initial state of the random source
    int menuCommands[maxMenuOptions]; // MenuCommand values, in the order given
    int menuCount;
    int settings[maxSettingOptions];  // --set: setting indexes (settings.h), in order
    float settingValues[maxSettingOptions];
    int settingCount;
    long every;                       // 0, or write a time-lapse picture every N frames
    char output[maxPathLength];       // .png or .ppm, "-", a device or FIFO
    PictureOutput destination;        // the output's format and kind
    char recipe[maxPathLength];       // "" or a recipe file to replay
    char video[maxPathLength];        // "" or a time-lapse video: .mp4, .webm or .gif
    long videoEvery;                  // a video frame every N painting frames
    int fps;                          // the video's frames a second
    bool surfaceOnly;                 // --surface-only
    bool fit;                         // --fit: zoom and shift framing the scene
    float zoom;                       // --zoom, 1 without: on top of --fit's
    int turnX;                        // --turn: the rotate view's drag, pixels
    int turnY;
    bool backgroundGiven;             // --background
    unsigned char background[3];
    bool transparent;                 // --transparent: RGBA PNG, alpha 0 where unpainted
    bool sizeGiven;                   // --size was given
    bool diagnostics;                 // print the numeric diagnostic lines
    bool quiet;                       // no progress bar
    int threads;                      // --threads: 1 .. maxWorkerThreads, the frames' threads
    int printSceneId;                 // 0, or a catalogue scene to write as a scene file
    PrintOptions print;               // samples, tiles, paper, the pen plot
};

enum RenderParseResult {
    renderRun,
    renderHelp,           // the message holds the help text
    renderPrintSettings,  // the message holds every setting's default, as recipe lines
    renderVersion,        // the message holds the version line
    renderUsageError
};

RenderParseResult parse_render_options(int argc, const char* const* argv, RenderOptions& options,
                                       char* message, size_t messageSize);

// The time-lapse name for frame: "out.png" gives "out-000100.png" for 100.
void time_lapse_path(const char* output, long frame, char* path, size_t size);

#endif
