// Command-line options of flowsketch-render, the headless renderer.
//
// parse_render_options reads argv into RenderOptions and checks every value
// before anything is drawn or written. A bad value prints one line on stderr,
// "flowsketch-render: " and a reason that names the option, and gives exit
// status 2; --help prints the options with their defaults and gives 0. The
// size limit of the driver is known only once a context is open, so it is
// checked apart, by check_size_limit, with the same kind of message.
#ifndef FLOWSKETCH_RENDER_OPTIONS_H
#define FLOWSKETCH_RENDER_OPTIONS_H

const char renderProgramName[] = "flowsketch-render";
const int maxOutputPath = 4096;  // bytes of the output name, its zero included
const int usageStatus = 2;       // exit status of a bad option
const int parsedOptions = -1;    // parse_render_options: go on and render

enum OutputFormat {
    pngOutput,
    ppmOutput,
    svgOutput
};

struct RenderOptions {
    int field;                        // FlowFieldId, 0..8
    int trajectories;                 // 1..maxTrajectories
    int width;                        // pixels, 1 up
    int height;
    unsigned int seed;                // initial state of the random source
    char outputPath[maxOutputPath];
    OutputFormat format;              // from the output name's extension
    bool quiet;                       // no summary line on stdout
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
