// painter-render's options as typed, between the command line's reader
// (render_options.cpp: CLI11 declares, parses and prints --help) and the
// checks that turn each value into RenderOptions (render_option_checks.cpp),
// with the helpers both use.
#ifndef PAINTER_RENDERER_RENDER_OPTION_TEXT_H
#define PAINTER_RENDERER_RENDER_OPTION_TEXT_H

#include <cstddef>
#include <set>
#include <string>
#include <vector>

#include "common/video_file.h"
#include "painter/brush/brush.h"
#include "painter/frame/workers.h"
#include "painter/renderer/print_options.h"
#include "painter/renderer/render_options.h"
#include "painter/renderer/tile_plan.h"

const int defaultSize = 800;
const int maxSizeText = maxPictureSide;  // a side beyond this is refused

// Every option's text, its default where it has one.
struct RenderOptionText {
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
    PrintOptionText print;        // print_options.h's
    std::set<std::string> given;  // the options given, by their long names
};

// Whole number in min..max, digits only (a leading minus for negative).
bool parse_whole(const std::string& text, long min, long max, long& value);
// User text in double quotes, control characters escaped.
std::string in_quotes(const std::string& text);
// The scenes in menu order, each with its number: "Sphere (1), Torus (4), ...".
std::string scene_list();
// text into message (size bytes, cut short when it does not fit).
void put_message(char* message, size_t size, const std::string& text);

// Checks the values in the order they are refused in and fills options;
// false with the one-line message of the first bad one.
bool check_render_options(const RenderOptionText& text, RenderOptions& options, char* message,
                          size_t messageSize);

#endif
