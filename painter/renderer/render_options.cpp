// painter-render's command line read with CLI11: every option declared,
// --help, --version and --print-settings, then the checks of
// render_option_checks.cpp; see render_options.h.
#include "painter/renderer/render_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/text_escape.h"
#include "painter/renderer/render_option_text.h"
#include "painter/scenes/scenes.h"
#include "painter/session/coverage_watch.h"
#include "painter/session/settings.h"

#ifndef VP_VERSION
#define VP_VERSION "unknown"
#endif

// Turns argv into one of five results, with the text for the user left in the caller's buffer.
// declare_options binds the options to fields of RenderOptionText, and CLI11 fills these while the
// validators refuse malformed numbers. Help, the settings list, stray arguments and the version
// are then dealt with in that order, each returning early. Otherwise the options actually typed
// are noted by name, and the texts go on to check_render_options, which fills RenderOptions.
static const char description[] =
    "painter-render: paints a scene with the painter's brushes, with no window and no X "
    "server, and writes the picture as PNG (with its recipe) or PPM.";

// The options whose presence the checks look at, by their long names.
static const char* const watchedOptions[] = {
    "--scene", "--scene-file", "--style", "--brushes", "--frames", "--seed", "--menu",
    "--settle", "--set", "--surface-only", "--fit", "--zoom", "--turn", "--background",
    "--output", "--format", "--recipe", "--video", "--video-every", "--fps", "--size",
    "--print-scene", "--every"};

// Shared by both validators so that their refusals read alike: range_text(1, 8) gives "a whole
// number from 1 to 8".
static std::string range_text(long min, long max)
{
    return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// A CLI11 check: empty when text is a whole number in min..max.
static CLI::Validator whole_number(long min, long max)
{
    // min and max are captured by value because the option keeps the validator and runs it during
    // parse, after this function has returned. The two empty strings are the validator's
    // description and name; an empty description adds nothing to the option's type in --help.
    return CLI::Validator(
        [min, max](std::string& text) {
            // Needed only as parse_whole's output: the number is dropped and the option keeps the
            // text as typed.
            long value = 0;
            if (!parse_whole(text, min, max, value)) {
                // CLI11 takes a non-empty return as a refusal and throws it as a ParseError, which
                // parse_render_options catches.
                return in_quotes(text) + " is not " + range_text(min, max);
            }
            return std::string();
        },
        "", "");
}

// The --frames check: a whole number of frames, or auto.
static CLI::Validator frame_count()
{
    return CLI::Validator(
        [](std::string& text) {
            long value = 0;
            // The exact word auto skips the number test, so "Auto" is refused while "0" and "auto"
            // pass.
            if (text != autoFramesText && !parse_whole(text, 0, maxFrames, value)) {
                return in_quotes(text) + " is not " + range_text(0, maxFrames) + " or " +
                       autoFramesText;
            }
            return std::string();
        },
        "", "");
}

// Declares every option on app, each read into its text.
static void declare_options(CLI::App& app, RenderOptionText& text)
{
    // No validator here: the label or number goes on as typed. capture_default_str copies the
    // field's present value into the help, so the defaults must be in text before the options are
    // declared, as RenderOptionText's initialisers ensure.
    app.add_option("--scene", text.scene,
                   "Scene by menu label or by its number, which is the menu's value, not its "
                   "place: " + scene_list())
        ->type_name("LABEL|N")
        ->capture_default_str();
    app.add_option("--scene-file", text.sceneFile,
                   "Paint the scene of a scene file (painter-scene text; see --print-scene) "
                   "instead of a built-in one")
        ->type_name("FILE");
    // With ignore_case, IsMember also rewrites the input to the listed spelling, so "Paint" is
    // stored as "paint".
    app.add_option("--style", text.style, "Stroke style: ribbon or paint")
        ->type_name("STYLE")
        ->check(CLI::IsMember({"ribbon", "paint"}, CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--brushes", text.brushes, "Brushes, 1 to " + std::to_string(maxBrushes))
        ->type_name("N")
        ->check(whole_number(1, maxBrushes))
        ->capture_default_str();
    // Adding 0.5 before the cast rounds to the nearest percent: a share of 0.29 can multiply out
    // to just under 29, which truncation alone would print as 28.
    app.add_option("--frames", text.frames,
                   "Painting frames; 1000 lets 100 brushes cover a scene with strokes, as a "
                   "minute of painting in the window does. auto paints until the surface is "
                   "covered: checked every " + std::to_string(coverageCheckFrames) +
                       " frames, until fewer than " +
                       std::to_string(static_cast<int>(settledShare * 100.0 + 0.5)) +
                       "% of the pixels that changed were newly covered, twice running (at "
                       "most " + std::to_string(maxAutoFrames) + "); the count is printed and "
                       "kept in the recipe")
        ->type_name("N|auto")
        ->check(frame_count())
        ->capture_default_str();
    app.add_option("--settle", text.settle,
                   "Frames painted first and cleaned away (as Clean in the window), so the "
                   "picture starts with the brushes on the surface, without the strokes of "
                   "their way there; 30 to 60 is enough for most scenes")
        ->type_name("N")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    // Has no validator, since whole_number would refuse the x in a size such as 800x600.
    app.add_option("--size", text.size,
                   "Picture size, N or WxH pixels, up to 65536 a side (in tiles beyond the "
                   "driver's largest framebuffer)")
        ->type_name("N|WxH")
        ->capture_default_str();
    // The upper end is 2^32 - 1, the largest value a 32-bit unsigned int holds, the type of
    // RenderOptions' seed.
    app.add_option("--seed", text.seed, "Initial state of the random source (1: the window's)")
        ->type_name("N")
        ->check(whole_number(0, 4294967295L))
        ->capture_default_str();
    // A vector field gathers each use of the option in the order typed, which matters because the
    // commands are applied in that order.
    app.add_option("--menu", text.menus,
                   "A menu command by its label, applied while paused before painting; "
                   "repeatable, in order (not Save Image, Rotate or [Esc] Exit)")
        ->type_name("LABEL");
    app.add_option("--set", text.sets,
                   "A setting by value, NAME=VALUE, after the --menu commands (repeatable; "
                   "--print-settings lists them)")
        ->type_name("NAME=VALUE");
    app.add_flag("--surface-only", text.surfaceOnly,
                 "Draw a brush's step only when the brush is on the surface (within "
                 "surface-tolerance): no strokes of the way there, none of a brush that "
                 "never arrives (set surface-only 1)");
    app.add_flag("--fit", text.fit,
                 "Zoom and shift the view so that the scene's surface inside the cage fills "
                 "the picture with a margin (House, a landscape, edge to edge)");
    app.add_option("--zoom", text.zoom, "Zoom the view, above 1 closer (after --fit)")
        ->type_name("F")
        ->capture_default_str();
    app.add_option("--turn", text.turn,
                   "Turn the view as a drag in the rotate view does, DX DY pixels (a tenth of "
                   "a degree each)")
        ->type_name("DX DY")
        ->expected(2);
    app.add_option("--background", text.background,
                   "Background colour, #rrggbb or R,G,B from 0 to 255 (default the window's)")
        ->type_name("COLOUR");
    app.add_flag("--transparent", text.transparent,
                 "Write an RGBA PNG whose alpha is 0 where no stroke was drawn: laid over "
                 "the background it is the picture");
    app.add_flag("--print-settings", text.printSettings,
                 "Print every setting with its default value, as recipe lines, and exit");
    app.add_option("--every", text.every, "Also write the picture every N frames (out-000100.png, ...)")
        ->type_name("N")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    app.add_option("-o,--output", text.output,
                   "Output file, .png, .ppm or .pdf (default: SCENE-STYLE.png); - for standard output")
        ->type_name("FILE");
    app.add_option("--format", text.format,
                   "Format for standard output or a device or FIFO (default png); a file's "
                   "is its extension")
        ->type_name("png|ppm");
    app.add_option("--recipe", text.recipe, "Replay a recipe file, or the recipe inside a PNG")
        ->type_name("FILE");
    app.add_option("--video", text.video,
                   std::string("Also write the painting as it grows as a video: ") +
                       videoExtensions + " (H.264, VP9, or GIF with a palette a frame), at the "
                       "picture's size (H.264 and VP9 pad an odd side by repeating the last row "
                       "or column); its last frame is the picture")
        ->type_name("FILE");
    app.add_option("--video-every", text.videoEvery,
                   "A video frame every N painting frames; 3 makes the default 1000-frame "
                   "painting 334 frames, 11 s at 30 fps")
        ->type_name("N")
        ->check(whole_number(1, maxFrames))
        ->capture_default_str();
    app.add_option("--fps", text.fps, "Video frames a second (a GIF at most " +
                                     std::to_string(maxGifFps) + ")")
        ->type_name("N")
        ->check(whole_number(1, maxVideoFps))
        ->capture_default_str();
    app.add_option("--threads", text.threads,
                   "Threads that advance and shade the brushes, the drawing thread included, 1 "
                   "to " + std::to_string(maxWorkerThreads) + "; the default is the processor's "
                   "threads, at most " + std::to_string(defaultThreadCap) + ". The picture is the "
                   "same for any N")
        ->type_name("N")
        ->check(whole_number(1, maxWorkerThreads))
        ->capture_default_str();
    app.add_flag("--diagnostics", text.diagnostics,
                 "Print the numeric diagnostic lines on standard output, as the window does");
    app.add_flag("-q,--quiet", text.quiet, "No progress bar");
    app.add_flag("--version", text.version, "Print the version and exit");
    app.add_option("--print-scene", text.printScene,
                   "Write a scene (label or number) as a scene file on standard output and stop; "
                   "no picture is painted")
        ->type_name("LABEL|N");
    declare_print_options(app, text.print);
}

RenderParseResult parse_render_options(int argc, const char* const* argv, RenderOptions& options,
                                       char* message, size_t messageSize)
{
    // Declared before app, which keeps references to its fields, so that it is destroyed after
    // app.
    RenderOptionText text;
    CLI::App app{description, "painter-render"};
    declare_options(app, text);
    // Unrecognised arguments are then collected for remaining() instead of raising CLI11's own
    // error, which lets the code below word the message.
    app.allow_extras();
    try {
        // CallForHelp derives from ParseError, so its handler has to come first; in the other
        // order --help would end as a usage error.
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        put_message(message, messageSize, app.help());
        return renderHelp;
    } catch (const CLI::ParseError& e) {
        // CLI11's text can repeat what the user typed, so control characters in it are escaped
        // before it is passed on.
        put_message(message, messageSize, escaped(e.what()));
        return renderUsageError;
    }
    // Comes ahead of the test for extras, so --print-settings followed by a stray word still gives
    // the list.
    if (text.printSettings) {
        std::string settings;
        for (int i = 0; i < settingCount; i++) {
            char value[32];
            format_setting_value(setting_value(settingTable[i], defaultPaintParams), value,
                                 sizeof value);
            settings += std::string("set ") + settingTable[i].name + " " + value + "\n";
        }
        // put_message cuts off what does not fit, so the caller's buffer has to hold one line per
        // setting.
        put_message(message, messageSize, settings);
        return renderPrintSettings;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& extra = extras[0];
        // A stray "--colour" is called an unknown option, a stray "sphere" an unexpected argument.
        // An empty argument is handled too: indexing an empty string at 0 yields the null
        // character, which is not a minus.
        put_message(message, messageSize,
            (extra[0] == '-' ? "unknown option " : "unexpected argument ") + in_quotes(extra));
        return renderUsageError;
    }
    // Reached only when no stray argument was found, so --version with one is a usage error.
    if (text.version) {
        put_message(message, messageSize, "painter-render " VP_VERSION "\n");
        return renderVersion;
    }

    // The text alone cannot tell a typed value from a default: --size 800 leaves the same string
    // as no --size, and count tells them apart. It throws for a name that was never declared, so
    // an entry in watchedOptions needs its option in declare_options.
    for (const char* name : watchedOptions) {
        if (app.count(name) > 0) {
            text.given.insert(name);
        }
    }
    for (int i = 0; i < printOptionCount; i++) {
        if (app.count(printOptionNames[i]) > 0) {
            text.given.insert(printOptionNames[i]);
        }
    }
    return check_render_options(text, options, message, messageSize) ? renderRun
                                                                      : renderUsageError;
}
