// A pen plot of a painting: the brushes' paths as polylines a pen plotter
// draws, one layer a pen, written as SVG.
//
// After every painting frame plot_frame takes each brush's step: the
// brush's new position, seen through the view's camera onto the picture's
// place on the page. Once painted, the picture gives every point its
// colour, the pixel's under it (plot_take_colours, for the whole picture or
// tile by tile), so that the pens are the painting's colours as it shows
// them. A point is drawn while the brush
// is on the surface (within the painting's surface tolerance, the
// surface-only rule), faces the camera (its normal towards the eye), is
// not hidden behind the surface (a depth test against the surface's depth,
// cast through the view on a grid of depthCells a side, inside the box
// the scene's surface lies in: paintedReach, cageReach for the House
// landscape, framing.h) and lies inside
// the picture; a path is a run of drawn points of one brush, broken where
// any of these fails or the brush jumps (seeded again). plot_clean drops
// everything collected: the canvas was cleaned.
//
// save_plot then chooses the pens and writes the plot:
//   pens      the points' colours gathered into N by k-means
//             (Lloyd's iterations over a histogram of the points' colours,
//             started from the most common colour and then each time the
//             colour farthest, weighted by how common it is, from those
//             chosen), each pen the mean colour of its points;
//   layers    each point takes the pen nearest its colour, averaged over a
//             few points along its path so that a path does not flicker
//             between two pens; a path splits where its pen changes (the
//             pieces share the point between them); pieces shorter than the
//             minimum length are left out; each is simplified
//             (Ramer-Douglas-Peucker, common/polyline_simplify.h) within
//             toleranceMm;
//   order     within a layer, greedy: from where the pen is (the page's
//             top-left corner at first), the nearest end of a path not yet
//             drawn, the path drawn from that end; layers from the lightest
//             pen to the darkest, as inks are laid;
//   the file  an SVG of the page in millimetres, one Inkscape layer (a
//             group with inkscape:groupmode="layer") a pen, labelled with
//             its number and colour, its paths <polyline>s stroked in the
//             pen's colour at the painting's mean stroke width on paper,
//             round caps and joins; a <desc> with the figures of
//             PlotSummary. Coordinates to a hundredth of a millimetre.
//             Written atomically (common/atomic_file.h).
//
// A Plot is one value (about the size of its points, 16 bytes each, and
// the depth grid); nothing here draws with OpenGL.
#ifndef PAINTER_PLOT_PLOT_H
#define PAINTER_PLOT_PLOT_H

#include "common/atomic_file.h"
#include "painter/brush/brush.h"
#include "painter/shading/view.h"

const int maxPlotPens = 16;
const double plotToleranceMm = 0.05;  // simplification, below a tenth of a millimetre
const int depthCells = 512;           // the depth grid's side

struct PlotArea {
    double pageWidthMm;      // the SVG's size
    double pageHeightMm;
    double pictureXMm;       // the picture's place on it, top-left corner
    double pictureYMm;
    double pictureWidthMm;
    double pictureHeightMm;
};

struct PlotSettings {
    int pens;            // 1 .. maxPlotPens
    double minLengthMm;  // pieces shorter than this are left out
};

struct PlotSummary {
    int pens;
    long paths;                 // written
    long points;                // written
    double penDownMm;           // length drawn
    double penUpMm;             // pen-up travel in the order written
    double penUpUnorderedMm;    // the same in the order the painting made the paths
    double strokeWidthMm;
    unsigned char penColours[maxPlotPens][3];
};

struct Plot;

// Null when there is no memory for it.
Plot* new_plot(const PlotArea& area, const PlotSettings& settings);
void free_plot(Plot* plot);

// After a painting frame: every brush's step.
void plot_frame(Plot& plot, const Painting& painting, const ViewParams& view);

// Part of the painted picture, RGB top row first: the region of a render
// of renderWidth x renderHeight pixels (the picture, or larger when
// supersampled) from (x, y), width x height pixels.
struct PictureRegion {
    const unsigned char* rgb;
    int x;
    int y;
    int width;
    int height;
    int renderWidth;
    int renderHeight;
};

// The points under the region take its pixels' colours.
void plot_take_colours(Plot& plot, const PictureRegion& region);
void plot_clean(Plot& plot);

// Chooses the pens, orders the paths and writes the SVG; false with error
// filled when it cannot be written (what was at path stays).
bool save_plot(Plot& plot, const char* path, PlotSummary* summary, FileError* error);

#endif
