// painter-render's options, read with CLI11; see render_options.h.
#include "painter/renderer/render_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "common/video_file.h"
#include "common/text_escape.h"
#include "painter/brush/brush.h"
#include "painter/frame/workers.h"
#include "painter/renderer/tile_plan.h"
#include "painter/scenes/scenes.h"
#include "painter/render/view.h"
#include "painter/session/commands.h"
#include "painter/session/recipe.h"
#include "painter/session/settings.h"

#ifndef VP_VERSION
#define VP_VERSION "unknown"
#endif

static const int defaultSize = 800;
static const int maxSizeText = maxPictureSide;  // a side beyond this is refused

static const char description[] =
    "painter-render: paints a scene with the painter's brushes, with no window and no X "
    "server, and writes the picture as PNG (with its recipe) or PPM.";

// Whole number in min..max, digits only (a leading minus for negative).
static bool parse_whole(const std::string& text, long min, long max, long& value)
{
    if (text.empty() || text.size() > 18) {
        return false;
    }
    size_t start = text[0] == '-' ? 1 : 0;
    if (start == text.size()) {
        return false;
    }
    for (size_t i = start; i < text.size(); i++) {
        if (!isdigit(static_cast<unsigned char>(text[i]))) {
            return false;
        }
    }
    value = strtol(text.c_str(), nullptr, 10);
    return value >= min && value <= max;
}

// User text in double quotes, control characters escaped.
static std::string in_quotes(const std::string& text)
{
    return "\"" + escaped(text) + "\"";
}

static std::string range_text(long min, long max)
{
    return "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
}

// A CLI11 check: empty when text is a whole number in min..max.
static CLI::Validator whole_number(long min, long max)
{
    return CLI::Validator(
        [min, max](std::string& text) {
            long value = 0;
            if (!parse_whole(text, min, max, value)) {
                return in_quotes(text) + " is not " + range_text(min, max);
            }
            return std::string();
        },
        "", "");
}

// "N" or "WxH", each side 1 .. maxSizeText.
static bool parse_size(const std::string& text, int& width, int& height)
{
    const size_t x = text.find_first_of("xX");
    long w = 0;
    long h = 0;
    if (x == std::string::npos) {
        if (!parse_whole(text, 1, maxSizeText, w)) {
            return false;
        }
        h = w;
    } else if (!parse_whole(text.substr(0, x), 1, maxSizeText, w) ||
               !parse_whole(text.substr(x + 1), 1, maxSizeText, h)) {
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// A scene by label or number: its id, or -1.
static int scene_by_name(const std::string& text)
{
    long number = 0;
    if (parse_whole(text, 0, 1000, number)) {
        for (int i = 0; i < sceneCount; i++) {
            if (scene_entry(i).id == number) {
                return scene_entry(i).id;
            }
        }
        return -1;
    }
    const int value = find_command(text.c_str());
    return value > exitCommand && value < firstNonSceneValue ? value : -1;
}

// The scenes in menu order, each with its number: "Sphere (1), Torus (4), ...".
static std::string scene_list()
{
    std::string list;
    for (int i = 0; i < sceneCount; i++) {
        list += (i > 0 ? ", " : "") + std::string(scene_entry(i).label) + " (" +
                std::to_string(scene_entry(i).id) + ")";
    }
    return list;
}

// Why a --menu label is refused: a submenu's (whose entries are listed), or
// none at all.
static std::string unknown_label(const std::string& label)
{
    const int place = find_sub_menu(label.c_str());
    if (place < 0) {
        return "unknown menu label " + in_quotes(label);
    }
    char entries[1024];
    sub_menu_entry_list(static_cast<MenuPlace>(place), entries, sizeof entries);
    return in_quotes(label) + " is a submenu; give one of its entries: " + entries;
}

// Commands that need a window or end the program.
static bool refused_in_render(int value)
{
    return value == saveImageCommand || value == rotateCommand || value == exitCommand;
}

static std::string lower(std::string s)
{
    for (char& c : s) {
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

static void put(char* message, size_t size, const std::string& text)
{
    snprintf(message, size, "%s", text.c_str());
}

static std::string default_output(int sceneId, int style)
{
    std::string name = lower(command_label(sceneId));
    while (!name.empty() && name.back() == ' ') {
        name.pop_back();
    }
    for (char& c : name) {
        if (c == ' ') {
            c = '-';
        }
    }
    return name + (style == ribbon ? "-ribbon" : "-paint") + ".png";
}

// A scene file's picture: "shapes/teddy.scene" gives "teddy-ribbon.png", in
// the working directory as every default picture is.
static std::string scene_file_output(const std::string& path, int style)
{
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    if (name.empty()) {
        name = "scene";
    }
    return name + (style == ribbon ? "-ribbon" : "-paint") + ".png";
}

void time_lapse_path(const char* output, long frame, char* path, size_t size)
{
    const char* dot = strrchr(output, '.');
    const char* slash = strrchr(output, '/');
    if (dot == nullptr || (slash != nullptr && dot < slash)) {
        dot = output + strlen(output);
    }
    snprintf(path, size, "%.*s-%06ld%s", static_cast<int>(dot - output), output, frame, dot);
}

// --video and the options that shape it, which need it.
static bool parse_video_options(const CLI::App& app, const std::string& video,
                                const std::string& every, const std::string& fps,
                                RenderOptions& options, char* message, size_t messageSize)
{
    long number = 0;
    parse_whole(fps, 1, maxVideoFps, number);
    const VideoOptionText text = {app.count("--video") > 0 ? video.c_str() : nullptr,
                                  app.count("--video-every") > 0, app.count("--fps") > 0,
                                  static_cast<int>(number)};
    if (!check_video_options(text, sizeof options.video, message, messageSize)) {
        return false;
    }
    options.fps = static_cast<int>(number);
    parse_whole(every, 1, maxFrames, options.videoEvery);
    snprintf(options.video, sizeof options.video, "%s", video.c_str());
    return true;
}

// What standard output, a device or a FIFO cannot be combined with.
static bool check_output_use(const RenderOptions& options, char* message, size_t messageSize)
{
    const PictureOutput& d = options.destination;
    if (d.toStandardOutput && options.diagnostics) {
        put(message, messageSize,
            "--diagnostics: cannot be combined with -o -: both would go to standard output");
        return false;
    }
    if ((d.toStandardOutput || d.inPlace) && options.every > 0) {
        put(message, messageSize,
            std::string("--every: cannot be combined with ") +
                (d.toStandardOutput ? "-o -" : "a device or FIFO as output") +
                ": the pictures are named after the output file");
        return false;
    }
    return true;
}

RenderParseResult parse_render_options(int argc, const char* const* argv, RenderOptions& options,
                                       char* message, size_t messageSize)
{
    std::string scene = "Sphere";
    std::string style = "ribbon";
    std::string brushes = std::to_string(defaultPaintParams.brushCount);
    std::string frames = std::to_string(defaultFrames);
    std::string size = std::to_string(defaultSize);
    std::string seed = "1";
    std::string settle = "0";
    std::string every = "0";
    std::string output;
    std::string recipe;
    std::string video;
    std::string videoEvery = std::to_string(defaultVideoEvery);
    std::string fps = std::to_string(defaultVideoFps);
    std::string format;
    std::string printScene;
    std::string sceneFile;
    std::vector<std::string> menus;
    std::vector<std::string> sets;
    std::vector<std::string> turn;
    std::string zoom = "1";
    std::string threads = std::to_string(default_worker_threads());
    std::string background;
    bool surfaceOnly = false;
    bool fit = false;
    bool transparent = false;
    bool printSettings = false;
    bool diagnostics = false;
    bool quiet = false;
    bool version = false;

    PrintOptionText printText;
    CLI::App app{description, "painter-render"};
    app.add_option("--scene", scene,
                   "Scene by menu label or by its number, which is the menu's value, not its "
                   "place: " + scene_list())
        ->type_name("LABEL|N")
        ->capture_default_str();
    app.add_option("--scene-file", sceneFile,
                   "Paint the scene of a scene file (painter-scene text; see --print-scene) "
                   "instead of a built-in one")
        ->type_name("FILE");
    app.add_option("--style", style, "Stroke style: ribbon or paint")
        ->type_name("STYLE")
        ->check(CLI::IsMember({"ribbon", "paint"}, CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--brushes", brushes, "Brushes, 1 to " + std::to_string(maxBrushes))
        ->type_name("N")
        ->check(whole_number(1, maxBrushes))
        ->capture_default_str();
    app.add_option("--frames", frames,
                   "Painting frames; 1000 lets 100 brushes cover a scene with strokes, as a "
                   "minute of painting in the window does")
        ->type_name("N")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    app.add_option("--settle", settle,
                   "Frames painted first and cleaned away (as Clean in the window), so the "
                   "picture starts with the brushes on the surface, without the strokes of "
                   "their way there; 30 to 60 is enough for most scenes")
        ->type_name("N")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    app.add_option("--size", size, "Picture size, N or WxH pixels, up to the driver's limit")
        ->type_name("N|WxH")
        ->capture_default_str();
    app.add_option("--seed", seed, "Initial state of the random source (1: the window's)")
        ->type_name("N")
        ->check(whole_number(0, 4294967295L))
        ->capture_default_str();
    app.add_option("--menu", menus,
                   "A menu command by its label, applied while paused before painting; "
                   "repeatable, in order (not Save Image, Rotate or [Esc] Exit)")
        ->type_name("LABEL");
    app.add_option("--set", sets,
                   "A setting by value, NAME=VALUE, after the --menu commands (repeatable; "
                   "--print-settings lists them)")
        ->type_name("NAME=VALUE");
    app.add_flag("--surface-only", surfaceOnly,
                 "Draw a brush's step only when the brush is on the surface (within "
                 "surface-tolerance): no strokes of the way there, none of a brush that "
                 "never arrives (set surface-only 1)");
    app.add_flag("--fit", fit,
                 "Zoom and shift the view so that the scene's surface inside the cage fills "
                 "the picture with a margin (House, a landscape, edge to edge)");
    app.add_option("--zoom", zoom, "Zoom the view, above 1 closer (after --fit)")
        ->type_name("F")
        ->capture_default_str();
    app.add_option("--turn", turn,
                   "Turn the view as a drag in the rotate view does, DX DY pixels (a tenth of "
                   "a degree each)")
        ->type_name("DX DY")
        ->expected(2);
    app.add_option("--background", background,
                   "Background colour, #rrggbb or R,G,B from 0 to 255 (default the window's)")
        ->type_name("COLOUR");
    app.add_flag("--transparent", transparent,
                 "Write an RGBA PNG whose alpha is 0 where no stroke was drawn: laid over "
                 "the background it is the picture");
    app.add_flag("--print-settings", printSettings,
                 "Print every setting with its default value, as recipe lines, and exit");
    app.add_option("--every", every, "Also write the picture every N frames (out-000100.png, ...)")
        ->type_name("N")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    app.add_option("-o,--output", output,
                   "Output file, .png, .ppm or .pdf (default: SCENE-STYLE.png); - for standard output")
        ->type_name("FILE");
    app.add_option("--format", format,
                   "Format for standard output or a device or FIFO (default png); a file's "
                   "is its extension")
        ->type_name("png|ppm");
    app.add_option("--recipe", recipe, "Replay a recipe file, or the recipe inside a PNG")
        ->type_name("FILE");
    app.add_option("--video", video,
                   std::string("Also write the painting as it grows as a video: ") +
                       videoExtensions + " (H.264, VP9, or GIF with a palette a frame), at the "
                       "picture's size (H.264 and VP9 pad an odd side by repeating the last row "
                       "or column); its last frame is the picture")
        ->type_name("FILE");
    app.add_option("--video-every", videoEvery,
                   "A video frame every N painting frames; 3 makes the default 1000-frame "
                   "painting 334 frames, 11 s at 30 fps")
        ->type_name("N")
        ->check(whole_number(1, maxFrames))
        ->capture_default_str();
    app.add_option("--fps", fps, "Video frames a second (a GIF at most " +
                                     std::to_string(maxGifFps) + ")")
        ->type_name("N")
        ->check(whole_number(1, maxVideoFps))
        ->capture_default_str();
    app.add_option("--threads", threads,
                   "Threads that advance and shade the brushes, the drawing thread included, 1 "
                   "to " + std::to_string(maxWorkerThreads) + "; the default is the processor's "
                   "threads, at most " + std::to_string(defaultThreadCap) + ". The picture is the "
                   "same for any N")
        ->type_name("N")
        ->check(whole_number(1, maxWorkerThreads))
        ->capture_default_str();
    app.add_flag("--diagnostics", diagnostics,
                 "Print the numeric diagnostic lines on standard output, as the window does");
    app.add_flag("-q,--quiet", quiet, "No progress bar");
    app.add_flag("--version", version, "Print the version and exit");
    app.add_option("--print-scene", printScene,
                   "Write a scene (label or number) as a scene file on standard output and stop; "
                   "no picture is painted")
        ->type_name("LABEL|N");
    declare_print_options(app, printText);

    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        put(message, messageSize, app.help());
        return renderHelp;
    } catch (const CLI::ParseError& e) {
        put(message, messageSize, escaped(e.what()));
        return renderUsageError;
    }
    if (printSettings) {
        std::string text;
        for (int i = 0; i < settingCount; i++) {
            char value[32];
            format_setting_value(setting_value(settingTable[i], defaultPaintParams), value,
                                 sizeof value);
            text += std::string("set ") + settingTable[i].name + " " + value + "\n";
        }
        put(message, messageSize, text);
        return renderPrintSettings;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& extra = extras[0];
        put(message, messageSize,
            (extra[0] == '-' ? "unknown option " : "unexpected argument ") + in_quotes(extra));
        return renderUsageError;
    }
    if (version) {
        put(message, messageSize, "painter-render " VP_VERSION "\n");
        return renderVersion;
    }

    options.sceneId = scene_by_name(scene);
    if (options.sceneId < 0) {
        put(message, messageSize, "--scene: unknown scene " + in_quotes(scene) + " (" + scene_list() + ")");
        return renderUsageError;
    }
    options.sceneFile[0] = '\0';
    if (app.count("--scene-file") > 0) {
        if (app.count("--scene") > 0) {
            put(message, messageSize, "--scene-file: cannot be combined with --scene");
            return renderUsageError;
        }
        if (sceneFile.empty()) {
            put(message, messageSize, "--scene-file: the file name is empty");
            return renderUsageError;
        }
        if (sceneFile.size() >= sizeof options.sceneFile) {
            put(message, messageSize, "--scene-file: path too long");
            return renderUsageError;
        }
        snprintf(options.sceneFile, sizeof options.sceneFile, "%s", sceneFile.c_str());
        options.sceneId = sceneFileSceneId;
    }
    options.style = lower(style) == "paint" ? paint : ribbon;
    if (!parse_size(size, options.width, options.height)) {
        put(message, messageSize,
            "--size: " + in_quotes(size) + " is not N or WxH with sides from 1 to " +
                std::to_string(maxSizeText));
        return renderUsageError;
    }
    if (static_cast<int>(menus.size()) > maxMenuOptions) {
        put(message, messageSize,
            "--menu: more than " + std::to_string(maxMenuOptions) + " commands");
        return renderUsageError;
    }
    options.menuCount = 0;
    for (const std::string& label : menus) {
        const int value = find_command(label.c_str());
        if (value < 0) {
            put(message, messageSize, "--menu: " + unknown_label(label));
            return renderUsageError;
        }
        if (refused_in_render(value)) {
            put(message, messageSize,
                "--menu: " + in_quotes(label) + " needs a window; a render cannot use it");
            return renderUsageError;
        }
        options.menuCommands[options.menuCount++] = value;
    }
    if (static_cast<int>(sets.size()) > maxSettingOptions) {
        put(message, messageSize,
            "--set: more than " + std::to_string(maxSettingOptions) + " settings");
        return renderUsageError;
    }
    options.settingCount = 0;
    for (const std::string& set : sets) {
        const size_t equals = set.find('=');
        const std::string name = set.substr(0, equals);
        const int index = find_setting(name.c_str());
        if (equals == std::string::npos) {
            put(message, messageSize, "--set: " + in_quotes(set) + " is not NAME=VALUE");
            return renderUsageError;
        }
        if (index < 0) {
            put(message, messageSize, "--set: unknown setting " + in_quotes(name) + " (--print-settings lists them)");
            return renderUsageError;
        }
        char reason[160];
        float value = 0.0f;
        if (!read_setting_value(settingTable[index], set.c_str() + equals + 1, value, reason,
                                sizeof reason)) {
            put(message, messageSize, std::string("--set: ") + reason);
            return renderUsageError;
        }
        options.settings[options.settingCount] = index;
        options.settingValues[options.settingCount++] = value;
    }
    long number = 0;
    parse_whole(brushes, 1, maxBrushes, number);
    options.brushes = static_cast<int>(number);
    parse_whole(frames, 0, maxFrames, options.frames);
    parse_whole(settle, 0, maxFrames, options.settle);
    parse_whole(seed, 0, 4294967295L, number);
    options.seed = static_cast<unsigned int>(number);
    parse_whole(every, 0, maxFrames, options.every);
    parse_whole(threads, 1, maxWorkerThreads, number);
    options.threads = static_cast<int>(number);
    if (app.count("--output") == 0) {
        output = options.sceneFile[0] != '\0' ? scene_file_output(sceneFile, options.style)
                                               : default_output(options.sceneId, options.style);
    }
    if (output.size() >= sizeof options.output) {
        put(message, messageSize, "--output: path too long");
        return renderUsageError;
    }
    if (recipe.size() >= sizeof options.recipe) {
        put(message, messageSize, "--recipe: path too long");
        return renderUsageError;
    }
    snprintf(options.output, sizeof options.output, "%s", output.c_str());
    snprintf(options.recipe, sizeof options.recipe, "%s", recipe.c_str());
    if (!parse_video_options(app, video, videoEvery, fps, options, message, messageSize)) {
        return renderUsageError;
    }
    options.sizeGiven = app.count("--size") > 0;
    // Options that choose what is painted cannot be mixed with a recipe,
    // which says that itself.
    static const char* const painting[] = {"--scene",  "--scene-file",   "--style", "--brushes",
                                           "--frames", "--seed",         "--menu",  "--settle",
                                           "--set",    "--surface-only", "--fit",   "--zoom",
                                           "--turn",   "--background"};
    for (const char* name : painting) {
        if (!recipe.empty() && app.count(name) > 0) {
            put(message, messageSize, std::string(name) + ": cannot be combined with --recipe");
            return renderUsageError;
        }
    }
    options.surfaceOnly = surfaceOnly;
    options.fit = fit;
    char* end = nullptr;
    options.zoom = strtof(zoom.c_str(), &end);
    if (end == zoom.c_str() || *end != '\0' || !(options.zoom >= minZoom && options.zoom <= maxZoom)) {
        put(message, messageSize, "--zoom: " + in_quotes(zoom) + " is not a number from 0.01 to 100");
        return renderUsageError;
    }
    options.turnX = 0;
    options.turnY = 0;
    if (!turn.empty()) {
        long dx = 0;
        long dy = 0;
        if (!parse_whole(turn[0], -10000, 10000, dx) || !parse_whole(turn[1], -10000, 10000, dy)) {
            put(message, messageSize,
                "--turn: " + in_quotes(turn[0] + " " + turn[1]) +
                    " is not two whole numbers from -10000 to 10000");
            return renderUsageError;
        }
        options.turnX = static_cast<int>(dx);
        options.turnY = static_cast<int>(dy);
    }
    options.backgroundGiven = !background.empty();
    memset(options.background, 0, sizeof options.background);
    if (options.backgroundGiven && !read_colour_bytes(background.c_str(), options.background)) {
        put(message, messageSize,
            "--background: " + in_quotes(background) + " is not #rrggbb or R,G,B from 0 to 255");
        return renderUsageError;
    }
    options.diagnostics = diagnostics;
    options.quiet = quiet;
    options.printSceneId = 0;
    if (app.count("--print-scene") > 0) {
        options.printSceneId = scene_by_name(printScene);
        if (options.printSceneId < 0) {
            put(message, messageSize,
                "--print-scene: unknown scene " + in_quotes(printScene) + " (" + scene_list() + ")");
            return renderUsageError;
        }
    }
    static const PictureFormat formats[] = {pngPicture, ppmPicture, pdfPicture};
    if (!choose_picture_output_of("--output", options.output,
                                  app.count("--format") > 0 ? format.c_str() : nullptr, formats, 3,
                                  &options.destination, message, messageSize) ||
        !check_output_use(options, message, messageSize)) {
        return renderUsageError;
    }
    std::set<std::string> given;
    for (int i = 0; i < printOptionCount; i++) {
        if (app.count(printOptionNames[i]) > 0) {
            given.insert(printOptionNames[i]);
        }
    }
    for (const char* name : {"--size", "--video", "--every"}) {
        if (app.count(name) > 0) {
            given.insert(name);
        }
    }
    if (!check_print_options(printText, given, options.destination.format, options.print,
                             options.width, options.height, message, messageSize)) {
        return renderUsageError;
    }
    options.sizeGiven = options.sizeGiven || options.print.paperGiven;
    options.transparent = transparent;
    if (transparent && options.destination.format == ppmPicture) {
        put(message, messageSize, "--transparent: needs PNG or PDF output, not PPM");
        return renderUsageError;
    }
    if (transparent && (options.every > 0 || options.video[0] != '\0')) {
        put(message, messageSize,
            std::string("--transparent: cannot be combined with ") +
                (options.every > 0 ? "--every" : "--video"));
        return renderUsageError;
    }
    return renderRun;
}
