// Options of flowsketch-render; see render_options.h.
//
// CLI11 reads the command line into strings and prints --help; every value
// is then checked here, so each bad one gets its own message. CLI11 reports
// its own errors by throwing; that stays inside parse_render_options.
#include "flowsketch/render_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>

#include "common/size_text.h"
#include "common/text_escape.h"
#include "common/video_file.h"
#include "flowsketch/flow_field.h"

#ifndef VP_VERSION
// The build can supply the version with a -D definition. It has to be a string literal, because
// --version prints it with %s.
#define VP_VERSION "unknown"
#endif

// The defaults are kept as text, not numbers, so that one constant serves both the initial value
// in OptionText and the help, and a default passes through the same checks as a typed value.
static const char defaultField[] = "Four Circles";
static const char defaultTrajectories[] = "500";
static const char defaultSize[] = "800";
static const char defaultSeed[] = "1";
static const char defaultThreads[] = "1";
static const unsigned long long maxSeed = 4294967295ull;  // the state is a 32-bit word
static const int maxPictureSide = 1000000;                // pixels, before the driver's own limit

// Handed to choose_picture_output as the number of formats. The --format type name below and
// formatNames in render_main.cpp list the same three, so a new format has to be added in all of
// these places.
static const int formatCount = 3;  // PNG, PPM and SVG

// The option's strings as typed.
struct OptionText {
    // CLI11 writes to a bound string when its option is on the command line, so this initial value
    // is what check_options sees otherwise. The default_str calls in add_options change the help
    // text alone.
    std::string field = defaultField;
    std::string curve;
    // The Given flags are filled from app.count after parsing. The string alone cannot tell a
    // default from the same text typed by the user, and --curve together with a typed --field must
    // be refused while --curve with the default field is fine.
    bool fieldGiven = false;
    bool curveGiven = false;
    std::string trajectories = defaultTrajectories;
    std::string size = defaultSize;
    std::string seed = defaultSeed;
    std::string threads = defaultThreads;
    std::string output;
    std::string format;
    bool outputGiven = false;
    bool formatGiven = false;
    std::string video;
    std::string videoEvery = std::to_string(defaultVideoEvery);
    std::string fps = std::to_string(defaultVideoFps);
    bool videoGiven = false;
    bool videoEveryGiven = false;
    bool fpsGiven = false;
    bool quiet = false;
    bool version = false;
};

// Declared apart from its definition because GCC takes the format attribute on a declaration. With
// it the compiler checks the arguments of each call against the format string.
static void usage_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "flowsketch-render: " and the message as one line on stderr.
static void usage_error(const char* format, ...)
{
    fprintf(stderr, "%s: ", renderProgramName);
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
    fputc('\n', stderr);
}

// A whole decimal number of digits only, no sign or blanks, at most max.
static bool parse_whole(const char* text, unsigned long long max, unsigned long long* value)
{
    // An empty string would pass the loop without a single digit and come out as 0, so it is
    // refused first.
    if (*text == '\0') {
        return false;
    }
    unsigned long long result = 0;
    for (const char* p = text; *p != '\0'; p++) {
        // The cast matters for bytes above 127: where char is signed they are negative, and
        // isdigit is undefined for such values.
        if (!isdigit(static_cast<unsigned char>(*p))) {
            return false;
        }
        // Leading zeros are accepted, so "007" gives 7.
        result = result * 10 + static_cast<unsigned long long>(*p - '0');
        // Testing after every digit also keeps the arithmetic from wrapping, since result is at
        // most max before the next multiplication. With maxSeed, "4294967296" stands at 429496729
        // after nine digits, and the tenth takes it one past the limit. A max near the top of
        // unsigned long long would break this.
        if (result > max) {
            return false;
        }
    }
    *value = result;
    return true;
}

int field_from_text(const char* text)
{
    // From here on length is the text without its trailing spaces and tabs. Leading blanks stay,
    // so " 3" is neither a number nor a label.
    size_t length = strlen(text);
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t')) {
        length--;
    }
    std::string trimmed(text, length);
    unsigned long long number = 0;
    // The number is tried before the labels. A number that is too large is not an error yet: it
    // falls through to the label search and ends as -1 when no label matches.
    if (parse_whole(trimmed.c_str(), flowFieldCount - 1, &number)) {
        return static_cast<int>(number);
    }
    for (int field = 0; field < flowFieldCount; field++) {
        const char* label = flowFieldLabels[field];
        // Comparing lengths first stops a prefix such as "Four" from matching "Four Circles". The
        // comparison is limited to length because text itself still has its trailing blanks.
        if (strlen(label) == length && strncasecmp(label, text, length) == 0) {
            return field;
        }
    }
    return -1;
}

// The default output name: field_file_name's ".png".
static void default_output(int field, char* path)
{
    // The name is built in a buffer of the size field_file_name works with, then copied. The
    // caller's path must have room for maxFieldFileName bytes.
    char name[maxFieldFileName];
    field_file_name(field, ".png", name);
    strcpy(path, name);
}

// The video options: the numbers here, then the checks painter-render makes too.
static bool check_video(const OptionText& text, RenderOptions* options)
{
    unsigned long long every = 0;
    // parse_whole has no lower limit, so zero is refused separately here. print_summary divides by
    // this value: 500 trajectories with 5 give (500 + 5 - 1) / 5 = 100 frames. The check runs
    // without --video too, so a bad number is reported either way.
    if (!parse_whole(text.videoEvery.c_str(), maxRenderTrajectories, &every) || every == 0) {
        usage_error("--video-every: \"%s\" is not a whole number from 1 to %d", escaped(text.videoEvery).c_str(),
                    maxRenderTrajectories);
        return false;
    }
    unsigned long long fps = 0;
    if (!parse_whole(text.fps.c_str(), maxVideoFps, &fps) || fps == 0) {
        usage_error("--fps: \"%s\" is not a whole number from 1 to %d", escaped(text.fps).c_str(),
                    maxVideoFps);
        return false;
    }
    // A null name stands for no --video at all, which keeps it distinct from an empty name typed
    // by the user.
    const VideoOptionText video = {text.videoGiven ? text.video.c_str() : nullptr, text.videoEveryGiven,
                                   text.fpsGiven, static_cast<int>(fps)};
    char message[maxOutputPath + 100];
    if (!check_video_options(video, sizeof options->videoPath, message, sizeof message)) {
        usage_error("%s", message);
        return false;
    }
    // strcpy has no bound of its own, so this copy must stay after check_video_options, which is
    // given the size of videoPath. The empty string left without --video is what main tests to see
    // whether a video is wanted.
    strcpy(options->videoPath, text.videoGiven ? text.video.c_str() : "");
    options->videoEvery = static_cast<int>(every);
    options->fps = static_cast<int>(fps);
    return true;
}

// The field: --field's, or the Curve field of --curve's formula, which
// compiles.
static bool check_field(const OptionText& text, RenderOptions* options)
{
    // Cleared first so that a built-in field leaves an empty formula.
    options->curve[0] = '\0';
    if (text.curveGiven && text.fieldGiven) {
        usage_error("--curve: not with --field; the curve is a field of its own");
        return false;
    }
    if (text.curveGiven) {
        // This compiled formula is thrown away: compiling here serves to report a bad formula
        // before any sketch exists. main compiles the text again from options into the sketch's
        // own curve.
        Formula curve;
        char message[maxCurveMessage];
        if (!compile_curve(text.curve.data(), text.curve.size(), curve, message, sizeof message)) {
            usage_error("%s", message);
            return false;
        }
        snprintf(options->curve, sizeof options->curve, "%s", text.curve.c_str());
        options->field = curveField;
        return true;
    }
    options->field = field_from_text(text.field.c_str());
    if (options->field < 0) {
        usage_error("--field: no field \"%s\"; give a menu label such as \"Four Circles\" or a number 0 to %d",
                    escaped(text.field).c_str(), flowFieldCount - 1);
        return false;
    }
    return true;
}

// Checks each string and fills options; prints the message of the first bad one.
static bool check_options(const OptionText& text, RenderOptions* options)
{
    // Reused for each numeric option in turn, so its value has to be copied into options before
    // the next parse_whole.
    unsigned long long number = 0;
    // The field comes first because the default output name further down is made from
    // options->field.
    if (!check_field(text, options)) {
        return false;
    }
    if (!parse_whole(text.trajectories.c_str(), maxRenderTrajectories, &number) || number == 0) {
        usage_error("--trajectories: \"%s\" is not a whole number from 1 to %d",
                    escaped(text.trajectories).c_str(), maxRenderTrajectories);
        return false;
    }
    options->trajectories = static_cast<int>(number);
    if (!read_size_text(text.size.c_str(), squareOrWidthByHeight, maxPictureSide, options->width,
                        options->height)) {
        usage_error("--size: \"%s\" is not N or WxH with sides from 1 to %d pixels", escaped(text.size).c_str(),
                    maxPictureSide);
        return false;
    }
    // Zero is a valid seed, unlike the counts around it, so there is no separate test for it.
    if (!parse_whole(text.seed.c_str(), maxSeed, &number)) {
        usage_error("--seed: \"%s\" is not a whole number from 0 to %llu", escaped(text.seed).c_str(), maxSeed);
        return false;
    }
    options->seed = static_cast<unsigned int>(number);
    if (!parse_whole(text.threads.c_str(), maxRenderThreads, &number) || number == 0) {
        usage_error("--threads: \"%s\" is not a whole number from 1 to %d", escaped(text.threads).c_str(),
                    maxRenderThreads);
        return false;
    }
    options->threads = static_cast<int>(number);
    if (!text.outputGiven) {
        // This name skips the length test below, being built from a field and not typed.
        default_output(options->field, options->outputPath);
    } else if (text.output.size() < static_cast<size_t>(maxOutputPath)) {
        // The strict comparison leaves room for the terminating zero: 4095 bytes fit in
        // outputPath, 4096 are refused.
        strcpy(options->outputPath, text.output.c_str());
    } else {
        usage_error("-o: the name is longer than %d bytes", maxOutputPath - 1);
        return false;
    }
    char message[maxOutputPath + 256];
    // Needs outputPath already filled, whether typed or default, since a file's format follows
    // from its extension. A null format means --format was not typed.
    if (!choose_picture_output("-o", options->outputPath, text.formatGiven ? text.format.c_str() : nullptr,
                               formatCount, &options->output, message, sizeof message)) {
        usage_error("%s", message);
        return false;
    }
    options->quiet = text.quiet;
    return check_video(text, options);
}

static void add_options(CLI::App& app, OptionText& text)
{
    std::string labels;
    for (int field = 0; field < flowFieldCount; field++) {
        // The inner parentheses make " (" join a std::string first; without them the label and the
        // literal would be two char pointers, which cannot be added. The result reads as label
        // (0), label (1) and so on, with no comma after the last.
        labels += flowFieldLabels[field] + (" (" + std::to_string(field) + ")") + (field + 1 < flowFieldCount ? ", " : "");
    }
    // The options are bound by reference to the members of text, so text has to outlive the parse.
    app.add_option("--field", text.field, "the field, by menu label (any case) or number: " + labels)
        ->type_name("LABEL")
        ->default_str(defaultField);
    app.add_option("--curve", text.curve,
                   "instead of --field, the field of a curve of your own: F, a formula in x and y (muParser: "
                   "+ - * / ^, sin, sqrt, abs, min, ...) that is zero on the curve, such as \"x^2+y^2-0.09\"; "
                   "trajectories are pulled onto F = 0 from either side and circulate along it")
        ->type_name("F");
    app.add_option("--trajectories", text.trajectories, "trajectories traced and drawn, 1 to " + std::to_string(maxRenderTrajectories) +
                       " (the window traces 500)")
        ->type_name("N")
        ->default_str(defaultTrajectories);
    app.add_option("--size", text.size,
                   "picture size in pixels, N for N x N or WxH; up to the driver's largest framebuffer for "
                   ".png, .ppm and --video")
        ->type_name("N|WxH")
        ->default_str(defaultSize);
    app.add_option("--seed", text.seed, "initial state of the random source; 1 draws the window's sequence")
        ->type_name("N")
        ->default_str(defaultSeed);
    app.add_option("--threads", text.threads,
                   "accepted, 1 to " + std::to_string(maxRenderThreads) + ", for one command line with "
                   "painter-render; the trajectories are traced and drawn on one thread, so N changes nothing "
                   "(a --video's encoder keeps its own threads)")
        ->type_name("N")
        ->default_str(defaultThreads);
    app.add_option("-o", text.output,
                   "output file, .png, .ppm or .svg; named after the field by default (curve.png with --curve); - "
                   "for standard output")
        ->type_name("FILE")
        ->default_str("four-circles.png");
    app.add_option("--video", text.video,
                   std::string("also write the trajectories appearing one by one, as in the window, as a video: ") +
                       videoExtensions +
                       " (H.264, VP9, or GIF with a palette a frame), at the picture's size (H.264 and VP9 pad an "
                       "odd side by repeating the last row or column); its last frame is the picture, which -o "
                       "still writes (an .svg as well)")
        ->type_name("FILE");
    app.add_option("--video-every", text.videoEvery,
                   "a video frame every N traced trajectories, 1 to " + std::to_string(maxRenderTrajectories) +
                       "; 5 makes the default 500 trajectories "
                   "100 frames, 3.3 s at 30 fps: three times the window's pace of one trajectory every 20 ms")
        ->type_name("N")
        ->default_str(std::to_string(defaultVideoEvery));
    app.add_option("--fps", text.fps,
                   "video frames a second, 1 to " + std::to_string(maxVideoFps) + " (a GIF at most " +
                       std::to_string(maxGifFps) + ")")
        ->type_name("N")
        ->default_str(std::to_string(defaultVideoFps));
    app.add_option("--format", text.format,
                   "format for standard output or a device or FIFO (default png); a file's is its extension")
        ->type_name("png|ppm|svg");
    app.add_flag("-q,--quiet", text.quiet, "no summary line on stdout");
    app.add_flag("--version", text.version, "print the version and exit");
    // Must come after the last option is added, as it sets the policy on those already registered.
    // A repeated option then takes its last value, so "--size 400 --size 600" gives 600 where
    // CLI11 would otherwise report an error.
    for (CLI::Option* option : app.get_options()) {
        option->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    }
}

int parse_render_options(int argc, char** argv, RenderOptions* options)
{
    CLI::App app("flowsketch-render: draws flowsketch's picture into a file, with no window and no X server.",
                 renderProgramName);
    OptionText text;
    add_options(app, text);
    // Unknown arguments are collected in app.remaining() instead of raising an exception, so the
    // message for them can be worded below.
    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        fputs(app.help().c_str(), stdout);
        return 0;
    } catch (const CLI::ParseError& error) {
        fprintf(stderr, "%s: %s\n", renderProgramName, escaped(error.what()).c_str());
        return usageStatus;
    }
    text.fieldGiven = app.count("--field") > 0;
    text.curveGiven = app.count("--curve") > 0;
    text.outputGiven = app.count("-o") > 0;
    text.formatGiven = app.count("--format") > 0;
    text.videoGiven = app.count("--video") > 0;
    text.videoEveryGiven = app.count("--video-every") > 0;
    text.fpsGiven = app.count("--fps") > 0;
    // Tested before --version, so a stray argument next to --version still gives status 2. The
    // first one alone is named.
    std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& extra = extras[0];
        // An argument that is an empty string is fine here: extra[0] is then the terminating zero,
        // and it is reported as unexpected.
        usage_error("%s \"%s\"", extra[0] == '-' ? "unknown option" : "unexpected argument", escaped(extra).c_str());
        return usageStatus;
    }
    if (text.version) {
        printf("%s %s\n", renderProgramName, VP_VERSION);
        return 0;
    }
    // Reached with --version absent, so a --version line succeeds even when another option has a
    // bad value. On failure options may be partly filled and must not be used.
    return check_options(text, options) ? parsedOptions : usageStatus;
}

bool check_size_limit(const RenderOptions& options, int limit)
{
    // A side equal to limit passes, and each side is tested by itself: with a limit of 16384,
    // 16384 x 16384 is accepted and 20000 x 100 is not. render_drawn calls this once its context
    // is open; an SVG without a video skips it, as it needs no framebuffer.
    if (options.width <= limit && options.height <= limit) {
        return true;
    }
    fprintf(stderr, "%s: --size: %d x %d is beyond the driver's largest framebuffer, %d x %d\n",
            renderProgramName, options.width, options.height, limit, limit);
    return false;
}
