// painter-render's options, read with CLI11; see render_options.h.
#include "painter/renderer/render_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "painter/brush/brush.h"
#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"

static const int defaultSize = 800;
static const int maxSizeText = 100000;  // sizes beyond this are refused outright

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
                return "\"" + text + "\" is not " + range_text(min, max);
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

static std::string scene_list()
{
    std::string list;
    for (int i = 0; i < sceneCount; i++) {
        list += (i > 0 ? ", " : "") + std::string(scene_entry(i).label);
    }
    return list;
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

bool is_ppm_path(const char* path)
{
    const size_t n = strlen(path);
    return n >= 4 && lower(path + n - 4) == ".ppm";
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
    std::vector<std::string> menus;
    bool diagnostics = false;
    bool quiet = false;

    CLI::App app{description, "painter-render"};
    app.add_option("--scene", scene, "Scene by menu label or number: " + scene_list())
        ->capture_default_str();
    app.add_option("--style", style, "Stroke style: ribbon or paint")
        ->check(CLI::IsMember({"ribbon", "paint"}, CLI::ignore_case))
        ->capture_default_str();
    app.add_option("--brushes", brushes, "Brushes, 1 to " + std::to_string(maxBrushes))
        ->check(whole_number(1, maxBrushes))
        ->capture_default_str();
    app.add_option("--frames", frames,
                   "Painting frames; 1000 lets 100 brushes cover a scene with strokes, as a "
                   "minute of painting in the window does")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    app.add_option("--settle", settle,
                   "Frames painted first and cleaned away (as Clean in the window), so the "
                   "picture starts with the brushes on the surface, without the strokes of "
                   "their way there; 30 to 60 is enough for most scenes")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    app.add_option("--size", size, "Picture size, N or WxH pixels, up to the driver's limit")
        ->capture_default_str();
    app.add_option("--seed", seed, "Initial state of the random source (1: the window's)")
        ->check(whole_number(0, 4294967295L))
        ->capture_default_str();
    app.add_option("--menu", menus,
                   "A menu command by its label, applied while paused before painting; "
                   "repeatable, in order (not Save Image, Rotate or [Esc] Exit)");
    app.add_option("--every", every, "Also write the picture every N frames (out-000100.png, ...)")
        ->check(whole_number(0, maxFrames))
        ->capture_default_str();
    app.add_option("-o,--output", output, "Output file, .png or .ppm (default: SCENE-STYLE.png)");
    app.add_option("--recipe", recipe, "Replay a recipe file, or the recipe inside a PNG");
    app.add_flag("--diagnostics", diagnostics,
                 "Print the numeric diagnostic lines on standard output, as the window does");
    app.add_flag("-q,--quiet", quiet, "No progress bar");

    app.allow_extras();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        put(message, messageSize, app.help());
        return renderHelp;
    } catch (const CLI::ParseError& e) {
        put(message, messageSize, e.what());
        return renderUsageError;
    }
    const std::vector<std::string> extras = app.remaining();
    if (!extras.empty()) {
        const std::string& extra = extras[0];
        put(message, messageSize,
            (extra[0] == '-' ? "unknown option \"" : "unexpected argument \"") + extra + "\"");
        return renderUsageError;
    }

    options.sceneId = scene_by_name(scene);
    if (options.sceneId < 0) {
        put(message, messageSize, "--scene: unknown scene \"" + scene + "\" (" + scene_list() + ")");
        return renderUsageError;
    }
    options.style = lower(style) == "paint" ? paint : ribbon;
    if (!parse_size(size, options.width, options.height)) {
        put(message, messageSize,
            "--size: \"" + size + "\" is not N or WxH with sides from 1 to " +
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
            put(message, messageSize, "--menu: unknown menu label \"" + label + "\"");
            return renderUsageError;
        }
        if (refused_in_render(value)) {
            put(message, messageSize,
                "--menu: \"" + label + "\" needs a window; a render cannot use it");
            return renderUsageError;
        }
        options.menuCommands[options.menuCount++] = value;
    }
    long number = 0;
    parse_whole(brushes, 1, maxBrushes, number);
    options.brushes = static_cast<int>(number);
    parse_whole(frames, 0, maxFrames, options.frames);
    parse_whole(settle, 0, maxFrames, options.settle);
    parse_whole(seed, 0, 4294967295L, number);
    options.seed = static_cast<unsigned int>(number);
    parse_whole(every, 0, maxFrames, options.every);
    if (output.empty()) {
        output = default_output(options.sceneId, options.style);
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
    options.sizeGiven = app.count("--size") > 0;
    // Options that choose what is painted cannot be mixed with a recipe,
    // which says that itself.
    static const char* const painting[] = {"--scene", "--style", "--brushes", "--frames",
                                           "--seed",  "--menu",  "--settle"};
    for (const char* name : painting) {
        if (!recipe.empty() && app.count(name) > 0) {
            put(message, messageSize, std::string(name) + ": cannot be combined with --recipe");
            return renderUsageError;
        }
    }
    options.diagnostics = diagnostics;
    options.quiet = quiet;
    return renderRun;
}
