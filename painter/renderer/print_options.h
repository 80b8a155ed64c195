// painter-render's options for print and plot: --samples, --tile, --paper
// with --dpi, --margin and --landscape, --plot with --pens and
// --min-length; declared to CLI11 beside the others and checked into
// PrintOptions (and the picture's size, which a paper sets).
//
// Messages are one line naming the option, without the program's name,
// what the user typed in double quotes with its control characters
// escaped. What depends on the driver (how many samples it draws, its
// largest tile) is checked once a context can say, by the caller.
#ifndef PAINTER_RENDERER_PRINT_OPTIONS_H
#define PAINTER_RENDERER_PRINT_OPTIONS_H

#include <cstddef>
#include <set>
#include <string>

#include "common/paper.h"
#include "common/picture_output.h"

namespace CLI {
class App;
}

const int defaultSamples = 1;          // the window's pixels, bit for bit
const int maxPens = 16;
const int defaultPens = 4;
const double defaultMinLengthMm = 0.5;  // plot paths shorter than this are left out
const double maxMinLengthMm = 1000.0;
const double maxMarginMm = 1000.0;
const int minTile = 16;                // --tile's smallest side
const int maxPrintPath = 4096;

struct PrintOptions {
    int samples;                // 1, 2, 4, 8 or 16 a pixel
    int tile;                   // 0, or --tile's side in pixels of the picture
    bool paperGiven;            // --paper: the picture's size comes from the page
    PageLayout page;            // with --paper, the page and the picture on it
    bool dpiGiven;
    double dpi;                 // --dpi, defaultDpi without
    char plot[maxPrintPath];    // "" or --plot's SVG
    int pens;
    double minLengthMm;
};

// Every option's text as typed, its default where it has one.
struct PrintOptionText {
    std::string samples = std::to_string(defaultSamples);
    std::string tile;
    std::string paper;
    std::string dpi = "300";
    std::string margin = "10";
    bool landscape = false;
    std::string plot;
    std::string pens = std::to_string(defaultPens);
    std::string minLength = "0.5";
};

// The long names of the options here, for the caller's record of which
// were given.
extern const char* const printOptionNames[];
extern const int printOptionCount;

void declare_print_options(CLI::App& app, PrintOptionText& text);

// Checks the values and fills print; with --paper also sets the picture's
// size (width, height). given holds the long names of the options given
// (these and --size, --video and --every); format is the picture's. False
// with the one-line message of the first bad value.
bool check_print_options(const PrintOptionText& text, const std::set<std::string>& given,
                         PictureFormat format, PrintOptions& print, int& width, int& height,
                         char* message, size_t messageSize);

#endif
