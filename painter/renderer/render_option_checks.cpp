// painter-render's options checked, value by value, into RenderOptions; see
// render_option_text.h.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/size_text.h"
#include "common/text_escape.h"
#include "painter/renderer/render_option_text.h"
#include "painter/scenes/scenes.h"
#include "painter/session/commands.h"
#include "painter/session/painting_start.h"
#include "painter/session/recipe.h"
#include "painter/session/settings.h"
#include "painter/shading/view.h"

// A scene by label or number: its id, or -1.
static int scene_by_name(const std::string& text)
{
    long number = 0;
    // A text that reads as a whole number from 0 to 1000 is taken as an id only. If no catalogue
    // entry has that id the answer is -1, without a second try as a label.
    if (parse_whole(text, 0, 1000, number)) {
        for (int i = 0; i < sceneCount; i++) {
            if (scene_entry(i).id == number) {
                return scene_entry(i).id;
            }
        }
        return -1;
    }
    const int value = find_command(text.c_str());
    // find_command also knows commands that aren't scenes, so only a value strictly between
    // exitCommand and firstNonSceneValue counts. A menu command outside that range gives -1, like
    // an unknown label.
    return value > exitCommand && value < firstNonSceneValue ? value : -1;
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
        // tolower is defined only for EOF and values that fit an unsigned char. Where char is
        // signed, a byte above 127 would arrive negative without the inner cast.
        c = static_cast<char>(tolower(static_cast<unsigned char>(c)));
    }
    return s;
}

// Builds the name from the scene's label: "Blue Vase " in the paint style becomes "blue vase",
// then "blue-vase", then "blue-vase-paint.png".
static std::string default_output(int sceneId, int style)
{
    std::string name = lower(command_label(sceneId));
    // Trailing spaces go before the rest turn into hyphens; otherwise "Blue Vase " would end as
    // "blue-vase--paint.png".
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
    // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    // Only the last extension is cut: "a.b.scene" leaves "a.b". A dot in first place is part of
    // the name, so ".scene" stays whole rather than becoming empty.
    if (dot != std::string::npos && dot > 0) {
        name.erase(dot);
    }
    // A path ending in a slash leaves nothing after it, and the picture would otherwise be called
    // just "-ribbon.png".
    if (name.empty()) {
        name = "scene";
    }
    return name + (style == ribbon ? "-ribbon" : "-paint") + ".png";
}

// Puts the frame number before the extension: "out/teddy.png" at frame 120 gives
// "out/teddy-000120.png". Numbers of more than six digits are written in full, and a result longer
// than size - 1 characters is cut short by snprintf.
void time_lapse_path(const char* output, long frame, char* path, size_t size)
{
    const char* dot = strrchr(output, '.');
    const char* slash = strrchr(output, '/');
    // A dot before the last slash belongs to a directory. For "v1.2/teddy" dot moves to the end of
    // the text, so the suffix is empty and frame 120 gives "v1.2/teddy-000120".
    if (dot == nullptr || (slash != nullptr && dot < slash)) {
        dot = output + strlen(output);
    }
    snprintf(path, size, "%.*s-%06ld%s", static_cast<int>(dot - output), output, frame, dot);
}

// --video and the options that shape it, which need it.
static bool parse_video_options(const RenderOptionText& text, RenderOptions& options,
                                char* message, size_t messageSize)
{
    long number = 0;
    parse_whole(text.fps, 1, maxVideoFps, number);
    // A null name stands for no --video at all, which an empty string could not be told apart
    // from. The two flags say whether the shaping options were typed, since their texts alone
    // don't show that.
    const VideoOptionText video = {text.given.count("--video") > 0 ? text.video.c_str() : nullptr,
                                   text.given.count("--video-every") > 0,
                                   text.given.count("--fps") > 0, static_cast<int>(number)};
    if (!check_video_options(video, sizeof options.video, message, messageSize)) {
        return false;
    }
    options.fps = static_cast<int>(number);
    parse_whole(text.videoEvery, 1, maxFrames, options.videoEvery);
    snprintf(options.video, sizeof options.video, "%s", text.video.c_str());
    return true;
}

// What standard output, a device or a FIFO cannot be combined with.
static bool check_output_use(const RenderOptions& options, char* message, size_t messageSize)
{
    // Reads destination and every, so both must be filled in before this is called.
    const PictureOutput& d = options.destination;
    if (d.toStandardOutput && options.diagnostics) {
        put_message(message, messageSize,
            "--diagnostics: cannot be combined with -o -: both would go to standard output");
        return false;
    }
    if ((d.toStandardOutput || d.inPlace) && options.every > 0) {
        put_message(message, messageSize,
            std::string("--every: cannot be combined with ") +
                (d.toStandardOutput ? "-o -" : "a device or FIFO as output") +
                ": the pictures are named after the output file");
        return false;
    }
    return true;
}

// The scene, from the catalogue or a scene file, the style and the size.
static bool check_scene(const RenderOptionText& text, RenderOptions& options, char* message,
                        size_t messageSize)
{
    // Looked up even when --scene-file is given, so text.scene must name a known scene in that
    // case too. The id found here is then replaced by sceneFileSceneId.
    options.sceneId = scene_by_name(text.scene);
    if (options.sceneId < 0) {
        put_message(message, messageSize, "--scene: unknown scene " + in_quotes(text.scene) + " (" + scene_list() + ")");
        return false;
    }
    // An empty sceneFile means the scene comes from the catalogue; check_files relies on this to
    // pick the default output name.
    options.sceneFile[0] = '\0';
    if (text.given.count("--scene-file") > 0) {
        if (text.given.count("--scene") > 0) {
            put_message(message, messageSize, "--scene-file: cannot be combined with --scene");
            return false;
        }
        if (text.sceneFile.empty()) {
            put_message(message, messageSize, "--scene-file: the file name is empty");
            return false;
        }
        // The comparison is >= because the terminating null needs a byte too. Without this check
        // snprintf would silently shorten the path and another file could be meant.
        if (text.sceneFile.size() >= sizeof options.sceneFile) {
            put_message(message, messageSize, "--scene-file: path too long");
            return false;
        }
        snprintf(options.sceneFile, sizeof options.sceneFile, "%s", text.sceneFile.c_str());
        options.sceneId = sceneFileSceneId;
    }
    // Case doesn't matter, so "Paint" is paint; any text other than that word gives ribbon.
    options.style = lower(text.style) == "paint" ? paint : ribbon;
    if (!read_size_text(text.size.c_str(), squareOrWidthByHeight, maxSizeText, options.width,
                        options.height)) {
        put_message(message, messageSize,
            "--size: " + in_quotes(text.size) + " is not N or WxH with sides from 1 to " +
                std::to_string(maxSizeText));
        return false;
    }
    return true;
}

// The --menu commands, in order.
static bool check_menus(const RenderOptionText& text, RenderOptions& options, char* message,
                        size_t messageSize)
{
    // Checked before the loop, so menuCount stays below maxMenuOptions at each store into
    // menuCommands.
    if (static_cast<int>(text.menus.size()) > maxMenuOptions) {
        put_message(message, messageSize,
            "--menu: more than " + std::to_string(maxMenuOptions) + " commands");
        return false;
    }
    options.menuCount = 0;
    for (const std::string& label : text.menus) {
        const int value = find_command(label.c_str());
        if (value < 0) {
            put_message(message, messageSize, "--menu: " + unknown_label(label));
            return false;
        }
        if (refused_in_render(value)) {
            put_message(message, messageSize,
                "--menu: " + in_quotes(label) + " needs a window; a render cannot use it");
            return false;
        }
        // Repeated labels are kept as separate entries, in the order given.
        options.menuCommands[options.menuCount++] = value;
    }
    return true;
}

// The --set values, in order.
static bool check_settings(const RenderOptionText& text, RenderOptions& options, char* message,
                           size_t messageSize)
{
    if (static_cast<int>(text.sets.size()) > maxSettingOptions) {
        put_message(message, messageSize,
            "--set: more than " + std::to_string(maxSettingOptions) + " settings");
        return false;
    }
    options.settingCount = 0;
    for (const std::string& set : text.sets) {
        // The first equals sign divides the text, so "a=b=c" is the name "a" with the value "b=c".
        // With no equals sign substr takes the whole text as the name, which is harmless because
        // the next check refuses it.
        const size_t equals = set.find('=');
        const std::string name = set.substr(0, equals);
        const int index = find_setting(name.c_str());
        // Must come before the value is read: with equals at npos, equals + 1 would wrap to 0 and
        // the whole text would be taken as the value.
        if (equals == std::string::npos) {
            put_message(message, messageSize, "--set: " + in_quotes(set) + " is not NAME=VALUE");
            return false;
        }
        if (index < 0) {
            put_message(message, messageSize, "--set: unknown setting " + in_quotes(name) + " (--print-settings lists them)");
            return false;
        }
        char reason[160];
        float value = 0.0f;
        if (!read_setting_value(settingTable[index], set.c_str() + equals + 1, value, reason,
                                sizeof reason)) {
            put_message(message, messageSize, std::string("--set: ") + reason);
            return false;
        }
        // settings and settingValues run in parallel: the same position holds a setting's index
        // and its value. The count therefore goes up only with the second store. A setting named
        // twice takes two positions, the later one after the earlier.
        options.settings[options.settingCount] = index;
        options.settingValues[options.settingCount++] = value;
    }
    return true;
}

// The files: the output (named after the scene by default), the recipe
// and the video, and what a recipe cannot go with.
static bool check_files(const RenderOptionText& text, RenderOptions& options, char* message,
                        size_t messageSize)
{
    std::string output = text.output;
    // Asks whether the option was given, not whether its text is empty, so an explicit empty name
    // is not replaced by the default. The default needs sceneFile, sceneId and style, which
    // check_scene has to set first.
    if (text.given.count("--output") == 0) {
        output = options.sceneFile[0] != '\0' ? scene_file_output(text.sceneFile, options.style)
                                               : default_output(options.sceneId, options.style);
    }
    if (output.size() >= sizeof options.output) {
        put_message(message, messageSize, "--output: path too long");
        return false;
    }
    if (text.recipe.size() >= sizeof options.recipe) {
        put_message(message, messageSize, "--recipe: path too long");
        return false;
    }
    snprintf(options.output, sizeof options.output, "%s", output.c_str());
    snprintf(options.recipe, sizeof options.recipe, "%s", text.recipe.c_str());
    if (!parse_video_options(text, options, message, messageSize)) {
        return false;
    }
    options.sizeGiven = text.given.count("--size") > 0;
    // Options that choose what is painted cannot be mixed with a recipe,
    // which says that itself.
    static const char* const painting[] = {"--scene",  "--scene-file",   "--style", "--brushes",
                                           "--frames", "--seed",         "--menu",  "--settle",
                                           "--set",    "--surface-only", "--fit",   "--zoom",
                                           "--turn",   "--background"};
    // The first match in the table's order is the one reported, not the first typed: "--seed 5
    // --style paint" with a recipe names --style. --size is not in the table, so it may go with a
    // recipe.
    for (const char* name : painting) {
        if (!text.recipe.empty() && text.given.count(name) > 0) {
            put_message(message, messageSize, std::string(name) + ": cannot be combined with --recipe");
            return false;
        }
    }
    return true;
}

// The view: the framing, the turn, the background.
static bool check_view(const RenderOptionText& text, RenderOptions& options, char* message,
                       size_t messageSize)
{
    options.surfaceOnly = text.surfaceOnly;
    options.fit = text.fit;
    Framing framing = noFraming;
    const bool turned = !text.turn.empty();
    // A turn that isn't empty must hold at least two texts, as both are read here. Null pointers
    // stand for no turn.
    if (!read_framing_text(framing, text.zoom.c_str(), turned ? text.turn[0].c_str() : nullptr,
                           turned ? text.turn[1].c_str() : nullptr, message, messageSize)) {
        return false;
    }
    options.zoom = framing.zoom;
    options.turnX = framing.turnX;
    options.turnY = framing.turnY;
    options.backgroundGiven = !text.background.empty();
    // Leaves the bytes at zero when no background is given; backgroundGiven tells that apart from
    // a colour whose bytes are all zero.
    memset(options.background, 0, sizeof options.background);
    if (options.backgroundGiven && !read_colour_bytes(text.background.c_str(), options.background)) {
        put_message(message, messageSize, colour_refusal("--background:", text.background));
        return false;
    }
    return true;
}

// Runs the checks one after another and stops at the first refusal, with the reason in message. On
// false, options may be only partly filled and must not be used. The order matters: check_files
// needs the results of check_scene, and the output checks need those of check_files.
bool check_render_options(const RenderOptionText& text, RenderOptions& options, char* message,
                          size_t messageSize)
{
    if (!check_scene(text, options, message, messageSize)) {
        return false;
    }
    if (!check_menus(text, options, message, messageSize)) {
        return false;
    }
    if (!check_settings(text, options, message, messageSize)) {
        return false;
    }
    long number = 0;
    parse_whole(text.brushes, 1, maxBrushes, number);
    options.brushes = static_cast<int>(number);
    // With automatic frames the count stays 0, so autoFrames must be looked at before frames: 0
    // can also be an explicit count.
    options.autoFrames = text.frames == autoFramesText;
    options.frames = 0;
    if (!options.autoFrames) {
        parse_whole(text.frames, 0, maxFrames, options.frames);
    }
    parse_whole(text.settle, 0, maxFrames, options.settle);
    // The upper limit is the largest 32-bit unsigned value, so a seed in range keeps its value
    // through the cast to a 32-bit unsigned int.
    parse_whole(text.seed, 0, 4294967295L, number);
    options.seed = static_cast<unsigned int>(number);
    parse_whole(text.every, 0, maxFrames, options.every);
    parse_whole(text.threads, 1, maxWorkerThreads, number);
    options.threads = static_cast<int>(number);
    if (!check_files(text, options, message, messageSize)) {
        return false;
    }
    if (!check_view(text, options, message, messageSize)) {
        return false;
    }
    options.diagnostics = text.diagnostics;
    options.quiet = text.quiet;
    // 0 means no scene is to be printed. The lookup's -1 is refused below, so a negative id is not
    // left behind on success.
    options.printSceneId = 0;
    if (text.given.count("--print-scene") > 0) {
        options.printSceneId = scene_by_name(text.printScene);
        if (options.printSceneId < 0) {
            put_message(message, messageSize,
                "--print-scene: unknown scene " + in_quotes(text.printScene) + " (" + scene_list() + ")");
            return false;
        }
    }
    static const PictureFormat formats[] = {pngPicture, ppmPicture, pdfPicture};
    // The count 3 must match the entries in formats. The || makes check_output_use run only after
    // the destination has been chosen, which it reads. A null format means --format was not given.
    if (!choose_picture_output_of("--output", options.output,
                                  text.given.count("--format") > 0 ? text.format.c_str() : nullptr,
                                  formats, 3, &options.destination, message, messageSize) ||
        !check_output_use(options, message, messageSize)) {
        return false;
    }
    if (!check_print_options(text.print, text.given, options.destination.format, options.print,
                             options.width, options.height, message, messageSize)) {
        return false;
    }
    // A given paper counts as a given size as well. This has to follow both check_files, which
    // sets the flag from --size, and check_print_options, which is handed options.print.
    options.sizeGiven = options.sizeGiven || options.print.paperGiven;
    options.transparent = text.transparent;
    if (text.transparent && options.destination.format == ppmPicture) {
        put_message(message, messageSize, "--transparent: needs PNG or PDF output, not PPM");
        return false;
    }
    // An empty video name means no video, as check_files has copied it by now. With both --every
    // and --video given, the message names --every.
    if (text.transparent && (options.every > 0 || options.video[0] != '\0')) {
        put_message(message, messageSize,
            std::string("--transparent: cannot be combined with ") +
                (options.every > 0 ? "--every" : "--video"));
        return false;
    }
    return true;
}
