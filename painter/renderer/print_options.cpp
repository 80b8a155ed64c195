// painter-render's print and plot options; see print_options.h.
#include "painter/renderer/print_options.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "common/pdf_file.h"
#include "common/text_escape.h"
#include "painter/renderer/tile_plan.h"

// Takes the print and plot options as text and turns them into checked numbers, page layout and
// plot path. declare_print_options binds the options to the members of a PrintOptionText; after
// parsing, check_print_options reads them in the order samples, tile, paper, plot, and then
// applies the rules that span several options. The set of given names tells a typed option from a
// default. The first failure leaves its text in message and comes back as false through every
// caller, and by then print, width and height may already be partly filled.
const char* const printOptionNames[] = {"--samples", "--tile",  "--paper", "--dpi",       "--margin",
                                        "--landscape", "--plot", "--pens", "--min-length"};
const int printOptionCount = sizeof printOptionNames / sizeof printOptionNames[0];

static const char svgExtension[] = ".svg";

static std::string quoted(const std::string& text)
{
    return "\"" + escaped(text) + "\"";
}

static bool refuse(char* message, size_t size, const std::string& text)
{
    // The text is passed as an argument, not as the format, so percent signs typed by the user
    // stay plain characters. A long message is cut to size.
    snprintf(message, size, "%s", text.c_str());
    return false;
}

// A whole number in min .. max, digits only.
static bool read_whole(const std::string& text, long min, long max, long* value)
{
    // Nine digits are at most 999999999, which fits a 32-bit long, so strtol cannot overflow.
    // Leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) {
        return false;
    }
    for (char c : text) {
        // Refuses the signs and leading spaces strtol would accept. The cast is needed because
        // isdigit is undefined for negative char values.
        if (!isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    *value = strtol(text.c_str(), nullptr, 10);
    // value is written even when it is out of range, so callers may use it only after true.
    return *value >= min && *value <= max;
}

static std::string sample_list()
{
    std::string list;
    const int count = sizeof sampleCounts / sizeof sampleCounts[0];
    for (int i = 0; i < count; i++) {
        // Counts 1, 4 and 16 would read "1, 4 or 16"; a single count gets no separator.
        list += (i == 0 ? "" : (i + 1 == count ? " or " : ", ")) + std::to_string(sampleCounts[i]);
    }
    return list;
}

void declare_print_options(CLI::App& app, PrintOptionText& text)
{
    // CLI11 keeps references to the members of text, so text must live until parsing is done.
    // capture_default_str copies the value held now into the help, so the defaults must be in
    // place before this call.
    app.add_option("--samples", text.samples,
                   "Samples a pixel, " + sample_list() + ": smooth edges (partial alpha at a "
                   "--transparent picture's edges); 1 paints the window's pixels, as recipes "
                   "always have. Beyond the driver's multisampling (4 with Mesa's llvmpipe) the "
                   "picture is painted larger and each pixel the mean of its block")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--tile", text.tile,
                   "Paint in tiles of N x N pixels (the whole painting replayed for each) even "
                   "where the picture would fit whole; pictures larger than the driver's largest "
                   "framebuffer, or than 8192 x 8192, are always painted in tiles")
        ->type_name("N");
    app.add_option("--paper", text.paper,
                   "Print on a page: A4, A3, A2, A1, A0, letter or WxHmm; the square picture as "
                   "large as the page allows inside the margins, centred on a page of the "
                   "background colour, at --dpi (sets the size: not with --size)")
        ->type_name("PAPER");
    app.add_option("--dpi", text.dpi,
                   "Resolution of the page, and of a PDF or PNG without --paper (their pHYs)")
        ->type_name("D")
        ->capture_default_str();
    app.add_option("--margin", text.margin, "Margin on every side of the page, millimetres")
        ->type_name("MM")
        ->capture_default_str();
    app.add_flag("--landscape", text.landscape, "Turn the paper: its longer side across");
    app.add_option("--plot", text.plot,
                   "Also write the painting as a pen plot, an SVG of polylines in Inkscape "
                   "layers, one a pen, at the picture's size on paper")
        ->type_name("FILE.svg");
    app.add_option("--pens", text.pens,
                   "Pens of the plot, 1 to " + std::to_string(maxPens) +
                       ": the painting's colours gathered into this many")
        ->type_name("N")
        ->capture_default_str();
    app.add_option("--min-length", text.minLength,
                   "Plot paths shorter than this many millimetres are left out")
        ->type_name("L")
        ->capture_default_str();
}

static bool check_samples(const PrintOptionText& text, PrintOptions& print, char* message,
                          size_t size)
{
    long samples = 0;
    bool listed = false;
    // The last entry of sampleCounts serves as the upper limit, so the list must end with its
    // largest count.
    if (read_whole(text.samples, 1, sampleCounts[sizeof sampleCounts / sizeof sampleCounts[0] - 1],
                   &samples)) {
        // Being in range is not enough: if the list were 1, 4 and 16, a 5 would get this far and
        // still be refused.
        for (int count : sampleCounts) {
            listed = listed || count == samples;
        }
    }
    if (!listed) {
        return refuse(message, size, "--samples: " + quoted(text.samples) + " is not " + sample_list());
    }
    print.samples = static_cast<int>(samples);
    return true;
}

// --paper and what goes with it; the picture's size from the page.
static bool check_paper(const PrintOptionText& text, const std::set<std::string>& given,
                        PrintOptions& print, int& width, int& height, char* message, size_t size)
{
    print.paperGiven = given.count("--paper") > 0;
    print.dpiGiven = given.count("--dpi") > 0;
    // Parsed whether or not --dpi was typed, so the default text must pass too and print.dpi is
    // set for the later steps. The message spells out the range and has to change along with
    // minDpi and maxDpi.
    if (!parse_decimal(text.dpi.c_str(), minDpi, maxDpi, &print.dpi)) {
        return refuse(message, size,
                      "--dpi: " + quoted(text.dpi) + " is not a number from 10 to 4800");
    }
    double margin = 0.0;
    if (!parse_decimal(text.margin.c_str(), 0.0, maxMarginMm, &margin)) {
        return refuse(message, size,
                      "--margin: " + quoted(text.margin) + " is not a number of millimetres from 0 to 1000");
    }
    // Tests what was typed, not the values, because the margin has a default that must not count
    // as a request for paper.
    for (const char* needsPaper : {"--margin", "--landscape"}) {
        if (!print.paperGiven && given.count(needsPaper) > 0) {
            return refuse(message, size, std::string(needsPaper) + ": needs --paper");
        }
    }
    if (!print.paperGiven) {
        return true;
    }
    if (given.count("--size") > 0) {
        return refuse(message, size, "--paper: cannot be combined with --size: the page sizes the picture");
    }
    Paper paper;
    // Both calls are handed message and size to explain their own failure, so no refuse is needed
    // here.
    if (!parse_paper(text.paper.c_str(), &paper, message, size) ||
        !lay_out_page(paper, text.landscape, print.dpi, margin, &print.page, message, size)) {
        return false;
    }
    // Only --paper replaces the caller's size; without it width and height stay as they came in.
    width = print.page.pictureWidth;
    height = print.page.pictureHeight;
    return true;
}

static bool check_plot(const PrintOptionText& text, const std::set<std::string>& given,
                       PrintOptions& print, char* message, size_t size)
{
    // Done before the first return, so the path is a terminated string even when an option is
    // refused.
    print.plot[0] = '\0';
    const bool plot = given.count("--plot") > 0;
    for (const char* needsPlot : {"--pens", "--min-length"}) {
        if (!plot && given.count(needsPlot) > 0) {
            return refuse(message, size, std::string(needsPlot) + ": needs --plot");
        }
    }
    long pens = 0;
    // The pens and the minimum length are checked without --plot as well, on their defaults.
    if (!read_whole(text.pens, 1, maxPens, &pens)) {
        return refuse(message, size,
                      "--pens: " + quoted(text.pens) + " is not a whole number from 1 to " +
                          std::to_string(maxPens));
    }
    print.pens = static_cast<int>(pens);
    if (!parse_decimal(text.minLength.c_str(), 0.0, maxMinLengthMm, &print.minLengthMm)) {
        return refuse(message, size,
                      "--min-length: " + quoted(text.minLength) +
                          " is not a number of millimetres from 0 to 1000");
    }
    if (!plot) {
        return true;
    }
    const size_t length = text.plot.size();
    const size_t extension = sizeof svgExtension - 1;
    // The length test refuses a bare ".svg" and keeps the pointer inside the string. For "a.SVG"
    // the length is 5, so the comparison starts at offset 1 and, ignoring case, accepts it.
    if (length <= extension || strcasecmp(text.plot.c_str() + length - extension, svgExtension) != 0) {
        return refuse(message, size, "--plot: " + quoted(text.plot) + " does not end in .svg");
    }
    // An equal length is refused too, since the terminating null needs a byte; a path cut short
    // would name another file.
    if (length >= sizeof print.plot) {
        return refuse(message, size, "--plot: path too long");
    }
    snprintf(print.plot, sizeof print.plot, "%s", text.plot.c_str());
    return true;
}

bool check_print_options(const PrintOptionText& text, const std::set<std::string>& given,
                         PictureFormat format, PrintOptions& print, int& width, int& height,
                         char* message, size_t size)
{
    const bool pdf = format == pdfPicture;
    if (!check_samples(text, print, message, size)) {
        return false;
    }
    // Zero stands for no --tile, as the test of print.tile > 0 below relies on.
    print.tile = 0;
    if (given.count("--tile") > 0) {
        long tile = 0;
        if (!read_whole(text.tile, minTile, maxPictureSide, &tile)) {
            return refuse(message, size,
                          "--tile: " + quoted(text.tile) + " is not a whole number from " +
                              std::to_string(minTile) + " to " + std::to_string(maxPictureSide));
        }
        print.tile = static_cast<int>(tile);
    }
    // The paper has to come before the PDF size test at the end, because it may replace width and
    // height.
    if (!check_paper(text, given, print, width, height, message, size) ||
        !check_plot(text, given, print, message, size)) {
        return false;
    }
    if (print.dpiGiven && !print.paperGiven && format == ppmPicture) {
        return refuse(message, size, "--dpi: a PPM file holds no resolution (--paper prints a page)");
    }
    // Names the first reason the picture cannot be filmed, for the message; null means there is
    // none. A PDF on --paper is reported as "--paper", and --dpi counts by itself only for a PNG.
    // Neither --samples nor --plot rules out filming.
    const char* painted = print.paperGiven                       ? "--paper"
                          : pdf                                  ? "a PDF"
                          : print.tile > 0                       ? "--tile"
                          : print.dpiGiven && format == pngPicture ? "--dpi"
                                                                 : nullptr;
    for (const char* filmed : {"--video", "--every"}) {
        if (painted != nullptr && given.count(filmed) > 0) {
            return refuse(message, size, std::string(filmed) + ": cannot be combined with " + painted);
        }
    }
    // Tests the final size, which with --paper is the picture's size on the page rather than the
    // caller's.
    if (pdf && (width > maxPdfSide || height > maxPdfSide)) {
        return refuse(message, size,
                      "--output: a PDF's picture is at most " + std::to_string(maxPdfSide) + " x " +
                          std::to_string(maxPdfSide) + " pixels, not " + std::to_string(width) + "x" +
                          std::to_string(height));
    }
    return true;
}
