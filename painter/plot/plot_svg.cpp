// A pen plot into layers and onto paper as SVG; see plot.h.
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>

#include "common/polyline_simplify.h"
#include "painter/plot/plot_parts.h"

// Turns a painted plot into an SVG page with one layer for each pen. save_plot closes the open
// paths, chooses the pens and sorts them from the lightest. fill_layers then cuts each path into
// runs of kept strokes, and add_run cuts those again where the pen changes. Once the pieces are
// ordered and summed up, write_svg reads the finished Layers through an SvgPlot and does no
// further geometry. Pens are numbered in two ways, by their index in PenChoice and by their place
// in the drawing order, and Layers::order leads from the second to the first.
static const int penWindow = 3;  // a point's pen is its colour's averaged over this many points each side
static const double mmPerMetre = 1000.0;
static const double lumaRed = 0.2126;  // Rec. 709 luma, to lay light inks first
static const double lumaGreen = 0.7152;
static const double lumaBlue = 0.0722;

// order is indexed by drawing position, while paths and the colours in pens are indexed by pen, so
// layer n holds paths[order[n]]. Entries from pens.count on are not set.
struct Layers {
    PenChoice pens;
    int order[maxPlotPens];                 // pens from the lightest
    std::vector<PenPath> paths[maxPlotPens];
};

// The pen of each point of a path, from its colour averaged along the path.
static std::vector<int> pens_along(const PenChoice& pens, const PlotPoint* points, int count)
{
    std::vector<int> pen(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        // The window is cut off at the ends of the path: of 10 points, point 1 averages points 0
        // to 4 and point 5 averages points 2 to 8. The divisor below is therefore the window's
        // real size.
        const int from = i - penWindow < 0 ? 0 : i - penWindow;
        const int to = i + penWindow >= count ? count - 1 : i + penWindow;
        float mean[3] = {0.0f, 0.0f, 0.0f};
        for (int k = from; k <= to; k++) {
            for (int c = 0; c < 3; c++) {
                mean[c] += points[k].rgb[c];
            }
        }
        for (float& m : mean) {
            m /= static_cast<float>(to - from + 1);
        }
        pen[i] = nearest_pen(pens, mean);
    }
    return pen;
}

// A piece of a path simplified within the plot's tolerance.
static std::vector<PlotPoint> simplified(const PlotPoint* points, int count)
{
    std::vector<Point2> line(static_cast<size_t>(count));
    for (int i = 0; i < count; i++) {
        line[i] = Point2{points[i].x, points[i].y};
    }
    std::vector<int> kept(static_cast<size_t>(count));
    std::vector<int> stack(static_cast<size_t>(2 * count));
    // kept receives indices into points, so whole points, colours included, can be copied below
    // although only positions were simplified.
    const int keptCount = simplify_polyline(line.data(), count, plotToleranceMm, kept.data(), stack.data());
    std::vector<PlotPoint> out;
    out.reserve(static_cast<size_t>(keptCount));
    for (int k = 0; k < keptCount; k++) {
        out.push_back(points[kept[k]]);
    }
    return out;
}

// A run of a path's points cut where its pen changes, the pieces sharing
// the point between them, those long enough kept, simplified, in their
// layers.
static void add_run(const PlotPoint* p, int count, double minLength, Layers& layers)
{
    // The averaging sees only this run, so colours beyond a hidden stroke do not affect its pens.
    const std::vector<int> pen = pens_along(layers.pens, p, count);
    int start = 0;
    // Each piece needs a segment, so the last point starts none. With pens 0 0 1 1 the pieces are
    // points 0 to 2 with pen 0 and points 2 to 3 with pen 1: a segment takes the pen of the point
    // it starts from.
    while (start < count - 1) {
        int end = start + 1;
        while (end < count - 1 && pen[end] == pen[start]) {
            end++;
        }
        PenPath piece;
        piece.pen = pen[start];
        piece.points.assign(p + start, p + end + 1);
        // The length is measured before simplifying, and a piece exactly minLength long stays.
        if (polyline_length(piece.points) >= minLength) {
            piece.points = simplified(piece.points.data(), static_cast<int>(piece.points.size()));
            layers.paths[piece.pen].push_back(std::move(piece));
        }
        // Starting again at the shared point leaves no gap between two pens.
        start = end;
    }
}

// Every path's runs of kept strokes, into the layers: a run of strokes
// ending at points start .. stop - 1 draws points start - 1 .. stop - 1.
static void fill_layers(const Plot& plot, const std::vector<bool>& kept, Layers& layers)
{
    const std::vector<PlotPoint>& points = plot_points(plot);
    const double minLength = plot_settings(plot).minLengthMm;
    for (const PlotPath& path : plot_paths(plot)) {
        // A path's first point ends no stroke, so its kept entry is not looked at. With first 10
        // and count 5 the strokes are 11 to 14; if only 13 is hidden, the runs are points 10 to 12
        // and 13 to 14.
        long start = path.first + 1;
        const long end = path.first + path.count;
        while (start < end) {
            while (start < end && !kept[static_cast<size_t>(start)]) {
                start++;
            }
            long stop = start;
            while (stop < end && kept[static_cast<size_t>(stop)]) {
                stop++;
            }
            // Hidden strokes at the end of a path leave stop equal to start, with nothing to add.
            if (stop > start) {
                add_run(&points[static_cast<size_t>(start - 1)], static_cast<int>(stop - start + 1), minLength,
                        layers);
            }
            start = stop;
        }
    }
}

static double luma(const float rgb[3])
{
    return lumaRed * rgb[0] + lumaGreen * rgb[1] + lumaBlue * rgb[2];
}

static void colour_bytes(const float rgb[3], unsigned char out[3])
{
    for (int c = 0; c < 3; c++) {
        // Clamped before narrowing, since 256 would otherwise wrap to 0.
        const long v = std::lround(rgb[c]);
        out[c] = static_cast<unsigned char>(v < 0 ? 0 : (v > 255 ? 255 : v));
    }
}

struct SvgPlot {
    const Plot* plot;
    const Layers* layers;
    const PlotSummary* summary;
};

static bool write_header(FILE* file, const PlotArea& area, const PlotSummary& s)
{
    // The viewBox repeats the page size in millimetres, so one SVG unit is one millimetre and
    // coordinates and stroke widths go out unscaled.
    return fprintf(file,
                   "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" "
                   "xmlns:inkscape=\"http://www.inkscape.org/namespaces/inkscape\" version=\"1.1\" "
                   "width=\"%.3fmm\" height=\"%.3fmm\" viewBox=\"0 0 %.3f %.3f\">\n"
                   "<desc>pen plot: %d pens, %ld paths, %ld points; pen down %.1f m; pen-up travel "
                   "%.1f m (%.1f m in the order painted)</desc>\n",
                   area.pageWidthMm, area.pageHeightMm, area.pageWidthMm, area.pageHeightMm, s.pens,
                   s.paths, s.points, s.penDownMm / mmPerMetre, s.penUpMm / mmPerMetre,
                   s.penUpUnorderedMm / mmPerMetre) >= 0;
}

static bool write_layer(FILE* file, int number, const unsigned char rgb[3], double width,
                        const std::vector<PenPath>& paths)
{
    // Room for the hash sign, six hex digits and the terminating null.
    char colour[8];
    snprintf(colour, sizeof colour, "#%02x%02x%02x", rgb[0], rgb[1], rgb[2]);
    if (fprintf(file,
                "<g inkscape:groupmode=\"layer\" id=\"pen%d\" inkscape:label=\"%d %s\" fill=\"none\" "
                "stroke=\"%s\" stroke-width=\"%.2f\" stroke-linecap=\"round\" stroke-linejoin=\"round\">\n",
                number, number, colour, colour, width) < 0) {
        return false;
    }
    // A pen without paths still gets its empty group, so the layers match the pen count in the
    // description.
    for (const PenPath& path : paths) {
        if (fputs("<polyline points=\"", file) < 0) {
            return false;
        }
        for (size_t i = 0; i < path.points.size(); i++) {
            if (fprintf(file, "%s%.2f,%.2f", i == 0 ? "" : " ", path.points[i].x, path.points[i].y) < 0) {
                return false;
            }
        }
        if (fputs("\"/>\n", file) < 0) {
            return false;
        }
    }
    return fputs("</g>\n", file) >= 0;
}

static bool write_svg(FILE* file, void* context, FileError*)
{
    const SvgPlot& svg = *static_cast<const SvgPlot*>(context);
    const Layers& layers = *svg.layers;
    const PlotSummary& summary = *svg.summary;
    if (!write_header(file, plot_area(*svg.plot), summary)) {
        return false;
    }
    for (int n = 0; n < layers.pens.count; n++) {
        const int pen = layers.order[n];
        // penColours was filled in drawing order and takes n, while paths takes the pen's own
        // index.
        if (!write_layer(file, n + 1, summary.penColours[n], summary.strokeWidthMm, layers.paths[pen])) {
            return false;
        }
    }
    return fputs("</svg>\n", file) >= 0;
}

bool save_plot(Plot& plot, const char* path, PlotSummary* summary, FileError* error)
{
    // Comes first because everything below reads the plot's points and paths.
    close_open_paths(plot);
    Layers layers;
    layers.pens = choose_pens(plot_points(plot), plot_settings(plot).pens);
    for (int p = 0; p < layers.pens.count; p++) {
        layers.order[p] = p;
    }
    // Light inks go down first: yellow (255, 255, 0) has luma 236.6 and comes before blue (0, 0,
    // 255) with 18.4. Pens of equal luma stay in index order.
    std::stable_sort(layers.order, layers.order + layers.pens.count, [&](int a, int b) {
        return luma(layers.pens.colours[a]) > luma(layers.pens.colours[b]);
    });
    PlotSummary s = {};
    s.pens = layers.pens.count;
    s.strokeWidthMm = plot_stroke_width(plot);
    fill_layers(plot, strokes_on_top(plot_points(plot), plot_paths(plot), plot_area(plot), s.strokeWidthMm),
                layers);
    for (int n = 0; n < layers.pens.count; n++) {
        const int pen = layers.order[n];
        colour_bytes(layers.pens.colours[pen], s.penColours[n]);
        std::vector<PenPath>& paths = layers.paths[pen];
        double x = 0.0;
        double y = 0.0;
        // Travel in the painted order has to be measured before order_paths rearranges the same
        // vector. Both measures start from the origin, for each pen anew.
        s.penUpUnorderedMm += travel_of(paths, x, y);
        x = 0.0;
        y = 0.0;
        s.penUpMm += order_paths(paths, x, y);
        for (const PenPath& piece : paths) {
            s.paths++;
            // Counted after cutting and simplifying, so a point shared by two pieces counts twice,
            // as it does in the file.
            s.points += static_cast<long>(piece.points.size());
            s.penDownMm += polyline_length(piece.points);
        }
    }
    // The caller gets the summary even if the writing below fails.
    if (summary != nullptr) {
        *summary = s;
    }
    SvgPlot svg = {&plot, &layers, &s};
    return write_file_atomically(path, write_svg, &svg, error);
}
