// The parts of a pen plot (plot.h) and the steps between them: the points
// and paths collected (plot.cpp), the pens chosen (plot_pens.cpp), the
// paths ordered (plot_order.cpp) and the file written (plot_svg.cpp).
#ifndef PAINTER_PLOT_PLOT_PARTS_H
#define PAINTER_PLOT_PLOT_PARTS_H

#include <vector>

#include "painter/plot/plot.h"

// A drawn point on the page, millimetres from its top-left corner, when it
// was painted (the frame, and the brush within the frame) and the colour
// of the picture under it.
struct PlotPoint {
    float x;
    float y;
    unsigned int frame;
    unsigned short brush;
    unsigned char rgb[3];
};

// A run of points of the store: first .. first + count - 1.
struct PlotPath {
    long first;
    int count;
};

struct PenChoice {
    int count;
    float colours[maxPlotPens][3];  // 0 .. 255
};

// A polyline of one pen, ready to draw: its points in order.
struct PenPath {
    int pen;
    std::vector<PlotPoint> points;
};

// The collection as save_plot reads it: every open path closed first.
void close_open_paths(Plot& plot);
const std::vector<PlotPoint>& plot_points(const Plot& plot);
const std::vector<PlotPath>& plot_paths(const Plot& plot);
const PlotArea& plot_area(const Plot& plot);
const PlotSettings& plot_settings(const Plot& plot);
// The mean stroke width on paper of the points drawn, 0 for none.
double plot_stroke_width(const Plot& plot);

// Which strokes make the plot's one coat of ink. A stroke is the step of
// a path that ends at a point (the path's first point ends none), a band
// of the stroke's width along it. The paths are taken from the one that
// ended last (the later brush first within a frame), each from its end
// back: a stroke is kept when it covers a cell of a grid over the picture
// that the strokes kept before it left bare, and then covers them. The
// plot so lays one coat: the trails the painting ended with, and of the
// earlier ones what shows between them, never a stroke under another, as
// the last strokes of a painting lie over its first. kept[n] is the stroke
// ending at point n.
std::vector<bool> strokes_on_top(const std::vector<PlotPoint>& points, const std::vector<PlotPath>& paths,
                                 const PlotArea& area, double strokeWidthMm);

// N pens from the colours of every point (the mean colour of each).
PenChoice choose_pens(const std::vector<PlotPoint>& points, int pens);

// The pen nearest colour.
int nearest_pen(const PenChoice& pens, const float colour[3]);

// Length of a polyline in millimetres.
double polyline_length(const std::vector<PlotPoint>& points);

// Orders paths (all of one pen) from the point (x, y) by the nearest path
// end, reversing a path drawn from its far end; returns the pen-up travel
// and leaves (x, y) where the pen ends.
double order_paths(std::vector<PenPath>& paths, double& x, double& y);

// The pen-up travel of paths in the order given, from (x, y), which is
// left where the pen ends.
double travel_of(const std::vector<PenPath>& paths, double& x, double& y);

#endif
