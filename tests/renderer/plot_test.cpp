// painter-render --plot as a program: the SVG's page, its Inkscape layers
// (one a pen, each in its pen's colour), every path point on the painted
// part of the picture, its figures and its size; a cleaned painting's plot
// holds nothing; a plot that cannot be written fails the run.
#include <gtest/gtest.h>

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/painter_render.h"
#include "tests/support/pictures.h"
#include "tests/support/temp_dir_test.h"

namespace {

using PlotTest = ProgramDirTest;

const char inkscape[] = "http://www.inkscape.org/namespaces/inkscape";

std::string attribute(xmlNode* node, const char* name, const char* ns = nullptr)
{
    xmlChar* value = ns == nullptr ? xmlGetProp(node, reinterpret_cast<const xmlChar*>(name))
                                   : xmlGetNsProp(node, reinterpret_cast<const xmlChar*>(name),
                                                  reinterpret_cast<const xmlChar*>(ns));
    std::string text = value != nullptr ? reinterpret_cast<char*>(value) : "";
    xmlFree(value);
    return text;
}

bool is_element(xmlNode* node, const char* name)
{
    return node->type == XML_ELEMENT_NODE && xmlStrcmp(node->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

struct Layer {
    std::string label;
    std::string stroke;
    std::vector<std::vector<std::pair<double, double>>> paths;
};

struct ReadPlot {
    bool ok = false;
    std::string width;
    std::string height;
    std::string viewBox;
    std::string desc;
    std::vector<Layer> layers;
};

ReadPlot read_plot(const std::string& path)
{
    ReadPlot plot;
    xmlDoc* doc = xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET);
    if (doc == nullptr) {
        return plot;
    }
    xmlNode* root = xmlDocGetRootElement(doc);
    plot.ok = root != nullptr && is_element(root, "svg");
    plot.width = attribute(root, "width");
    plot.height = attribute(root, "height");
    plot.viewBox = attribute(root, "viewBox");
    for (xmlNode* node = root->children; node != nullptr; node = node->next) {
        if (is_element(node, "desc")) {
            xmlChar* text = xmlNodeGetContent(node);
            plot.desc = reinterpret_cast<char*>(text);
            xmlFree(text);
        } else if (is_element(node, "g")) {
            Layer layer;
            plot.ok = plot.ok && attribute(node, "groupmode", inkscape) == "layer";
            layer.label = attribute(node, "label", inkscape);
            layer.stroke = attribute(node, "stroke");
            for (xmlNode* line = node->children; line != nullptr; line = line->next) {
                if (!is_element(line, "polyline")) {
                    continue;
                }
                std::istringstream in(attribute(line, "points"));
                std::vector<std::pair<double, double>> points;
                double x = 0;
                double y = 0;
                char comma = 0;
                while (in >> x >> comma >> y) {
                    points.emplace_back(x, y);
                }
                layer.paths.push_back(points);
            }
            plot.layers.push_back(layer);
        }
    }
    xmlFreeDoc(doc);
    return plot;
}

// The torus, framed, strokes only on its surface, 300 pixels at 300 dpi:
// a plot 25.4 mm square. Every path point falls on a pixel the transparent
// picture painted (alpha above 0), or next to one; the layers are the three
// pens, each its own colour, lightest first, and on the whole the pens are
// the colours of the picture under the points; pen-up travel after ordering
// is far below the painting's order; the file is small.
TEST_F(PlotTest, LayersOfPensWithPathsOnThePaintedPicture)
{
    const ProgramRun run = run_painter_render({"--scene", "Torus", "--surface-only", "--fit", "--transparent",
                                               "--size", "300", "--plot", "p.svg", "--pens", "3", "-o", "p.png"},
                                              inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string>{"p.png", "p.svg"}));
    const ReadPlot plot = read_plot(path("p.svg"));
    ASSERT_TRUE(plot.ok) << "not an SVG of Inkscape layers";
    EXPECT_EQ(plot.width, "25.400mm");
    EXPECT_EQ(plot.height, "25.400mm");
    EXPECT_EQ(plot.viewBox, "0 0 25.400 25.400");
    ASSERT_EQ(plot.layers.size(), 3u);
    std::set<std::string> colours;
    double lastLuma = 1e9;
    for (size_t n = 0; n < plot.layers.size(); n++) {
        const Layer& layer = plot.layers[n];
        SCOPED_TRACE(layer.label);
        EXPECT_EQ(layer.label, std::to_string(n + 1) + " " + layer.stroke);
        ASSERT_EQ(layer.stroke.size(), 7u);
        colours.insert(layer.stroke);
        const long rgb = strtol(layer.stroke.c_str() + 1, nullptr, 16);
        const double luma = 0.2126 * (rgb >> 16) + 0.7152 * ((rgb >> 8) & 255) + 0.0722 * (rgb & 255);
        EXPECT_LE(luma, lastLuma) << "lightest pen first";
        lastLuma = luma;
        EXPECT_FALSE(layer.paths.empty());
    }
    EXPECT_EQ(colours.size(), 3u);

    unsigned char* rgba = nullptr;
    int width = 0;
    int height = 0;
    FileError error;
    ASSERT_TRUE(load_png_rgba(path("p.png").c_str(), &rgba, &width, &height, &error));
    long points = 0;
    long painted = 0;
    long paths = 0;
    double pictureSum[3] = {0, 0, 0};  // the picture's colour under the points
    double penSum[3] = {0, 0, 0};      // their pens'
    for (const Layer& layer : plot.layers) {
        const long pen = strtol(layer.stroke.c_str() + 1, nullptr, 16);
        for (const auto& line : layer.paths) {
            paths++;
            EXPECT_GE(line.size(), 2u);
            for (const auto& p : line) {
                points++;
                const int x = static_cast<int>(p.first / 25.4 * 300);
                const int y = static_cast<int>(p.second / 25.4 * 300);
                if (x >= 0 && y >= 0 && x < width && y < height) {
                    for (int c = 0; c < 3; c++) {
                        pictureSum[c] += rgba[(static_cast<size_t>(y) * width + x) * 4 + c];
                        penSum[c] += (pen >> (16 - 8 * c)) & 255;
                    }
                }
                bool near = false;
                for (int dy = -1; dy <= 1; dy++) {
                    for (int dx = -1; dx <= 1; dx++) {
                        const int i = x + dx;
                        const int j = y + dy;
                        near = near || (i >= 0 && j >= 0 && i < width && j < height &&
                                        rgba[(static_cast<size_t>(j) * width + i) * 4 + 3] > 0);
                    }
                }
                painted += near ? 1 : 0;
            }
        }
    }
    free(rgba);
    EXPECT_GT(points, 500);
    for (int c = 0; c < 3; c++) {
        EXPECT_NEAR(penSum[c] / points, pictureSum[c] / points, 8.0) << "the pens are the picture's colours";
    }
    EXPECT_EQ(painted, points) << "points off the painted picture";
    EXPECT_LT(file_size(path("p.svg")), 100 * 1000);

    double down = 0;
    double up = 0;
    double unordered = 0;
    long listedPaths = 0;
    long listedPoints = 0;
    int pens = 0;
    ASSERT_EQ(sscanf(plot.desc.c_str(),
                     "pen plot: %d pens, %ld paths, %ld points; pen down %lf m; pen-up travel %lf m (%lf m "
                     "in the order painted)",
                     &pens, &listedPaths, &listedPoints, &down, &up, &unordered),
              6)
        << plot.desc;
    EXPECT_EQ(pens, 3);
    EXPECT_EQ(listedPaths, paths);
    EXPECT_EQ(listedPoints, points);
    EXPECT_LT(up * 3, unordered);
}

// On a page the picture sits inside the margins: A6 (105 x 148 mm) at 100
// dpi with 10 mm margins puts it 85 mm square at 9.9, 31.5 mm (84.8 mm: 334 pixels).
TEST_F(PlotTest, OnPaperThePlotIsThePageAndThePathsTheSquaresInside)
{
    const ProgramRun run = run_painter_render({"--scene", "Sphere", "--surface-only", "--fit", "--paper",
                                               "105x148mm", "--dpi", "100", "--plot", "p.svg", "-o", "p.png"},
                                              inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    const ReadPlot plot = read_plot(path("p.svg"));
    ASSERT_TRUE(plot.ok);
    EXPECT_EQ(plot.width, "104.902mm");  // 413 pixels at 100 dpi
    EXPECT_EQ(plot.height, "148.082mm");  // 583
    long points = 0;
    for (const Layer& layer : plot.layers) {
        for (const auto& line : layer.paths) {
            for (const auto& p : line) {
                points++;
                EXPECT_GE(p.first, 9.9);
                EXPECT_LE(p.first, 9.9 + 85.1);
                EXPECT_GE(p.second, 31.4);
                EXPECT_LE(p.second, 31.4 + 85.1);
            }
        }
    }
    EXPECT_GT(points, 100);
}

// The settling frames are cleaned away, so their strokes are not in the
// plot: with no frames after them it has no layer and no path.
TEST_F(PlotTest, WhatACleanTakesFromThePictureItTakesFromThePlot)
{
    const ProgramRun run = run_painter_render(
        {"--scene", "Torus", "--settle", "100", "--frames", "0", "--size", "100", "--plot", "p.svg", "-o", "p.png"},
        inDir);
    ASSERT_EQ(run.status, 0) << run.err;
    const ReadPlot plot = read_plot(path("p.svg"));
    ASSERT_TRUE(plot.ok);
    EXPECT_TRUE(plot.layers.empty());
    EXPECT_EQ(plot.desc.compare(0, 26, "pen plot: 0 pens, 0 paths,"), 0) << plot.desc;
}

// A plot that cannot be written: status 1, one line, the picture written
// before it stays, no temporary.
TEST_F(PlotTest, APlotThatCannotBeWrittenFailsTheRun)
{
    ASSERT_EQ(mkdir(path("p.svg").c_str(), 0755), 0);
    const ProgramRun run =
        run_painter_render({"--frames", "20", "--size", "32", "--plot", "p.svg", "-o", "p.png"}, inDir);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "painter-render: cannot write p.svg: Is a directory\n");
    EXPECT_EQ(dir_entries(dir), (std::vector<std::string>{"p.png", "p.svg"}));
}

}  // namespace
