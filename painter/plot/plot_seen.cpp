// Which of a plot's points make its one coat of ink; see plot_parts.h.
//
// The grid's cells are a third of the stroke's width, but no more than
// maxSeenCells a side over the picture.
#include <algorithm>
#include <cmath>

#include "painter/plot/plot_parts.h"

static const int maxSeenCells = 2048;
static const double cellsPerWidth = 3.0;
struct SeenGrid {
    int columns;
    int rows;
    double cell;     // millimetres
    double left;     // the picture's corner on the page
    double top;
    std::vector<bool> covered;
};

static SeenGrid make_grid(const PlotArea& area, double strokeWidthMm)
{
    SeenGrid grid;
    const double longer = std::fmax(area.pictureWidthMm, area.pictureHeightMm);
    grid.cell = std::fmax(strokeWidthMm / cellsPerWidth, longer / maxSeenCells);
    grid.columns = static_cast<int>(std::ceil(area.pictureWidthMm / grid.cell));
    grid.rows = static_cast<int>(std::ceil(area.pictureHeightMm / grid.cell));
    grid.left = area.pictureXMm;
    grid.top = area.pictureYMm;
    grid.covered.assign(static_cast<size_t>(grid.columns) * grid.rows, false);
    return grid;
}

// Calls visit(cell index) for every cell whose centre lies within radius
// of the point (x, y), or the cell it is in when there is none.
template <typename Visit>
static void for_disc(const SeenGrid& grid, double x, double y, double radius, Visit visit)
{
    const double u = (x - grid.left) / grid.cell - 0.5;
    const double v = (y - grid.top) / grid.cell - 0.5;
    const double r = radius / grid.cell;
    const int i0 = static_cast<int>(std::ceil(u - r));
    const int i1 = static_cast<int>(std::floor(u + r));
    const int j0 = static_cast<int>(std::ceil(v - r));
    const int j1 = static_cast<int>(std::floor(v + r));
    bool any = false;
    for (int j = j0 < 0 ? 0 : j0; j <= j1 && j < grid.rows; j++) {
        for (int i = i0 < 0 ? 0 : i0; i <= i1 && i < grid.columns; i++) {
            if ((i - u) * (i - u) + (j - v) * (j - v) <= r * r) {
                visit(static_cast<size_t>(j) * grid.columns + i);
                any = true;
            }
        }
    }
    const int i = static_cast<int>(std::floor(u + 0.5));
    const int j = static_cast<int>(std::floor(v + 0.5));
    if (!any && i >= 0 && j >= 0 && i < grid.columns && j < grid.rows) {
        visit(static_cast<size_t>(j) * grid.columns + i);
    }
}

// The band of a stroke from a to b: discs along it no farther apart than
// a cell.
template <typename Visit>
static void for_band(const SeenGrid& grid, const PlotPoint& a, const PlotPoint& b, double radius, Visit visit)
{
    const double length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = static_cast<int>(std::ceil(length / grid.cell));
    for (int k = 0; k <= steps; k++) {
        const double t = steps == 0 ? 1.0 : static_cast<double>(k) / steps;
        for_disc(grid, a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), radius, visit);
    }
}

std::vector<bool> strokes_on_top(const std::vector<PlotPoint>& points, const std::vector<PlotPath>& paths,
                                 const PlotArea& area, double strokeWidthMm)
{
    SeenGrid grid = make_grid(area, strokeWidthMm);
    const double radius = strokeWidthMm / 2.0;
    std::vector<size_t> latestFirst(paths.size());
    for (size_t i = 0; i < paths.size(); i++) {
        latestFirst[i] = i;
    }
    const auto last = [&](size_t i) -> const PlotPoint& {
        return points[static_cast<size_t>(paths[i].first + paths[i].count - 1)];
    };
    std::stable_sort(latestFirst.begin(), latestFirst.end(), [&](size_t a, size_t b) {
        const PlotPoint& p = last(a);
        const PlotPoint& q = last(b);
        return p.frame != q.frame ? p.frame > q.frame : p.brush > q.brush;
    });
    std::vector<bool> kept(points.size(), false);
    for (size_t i : latestFirst) {
        const PlotPath& path = paths[i];
        for (long n = path.first + path.count - 1; n > path.first; n--) {
            const PlotPoint& from = points[static_cast<size_t>(n - 1)];
            const PlotPoint& to = points[static_cast<size_t>(n)];
            bool bare = false;
            for_band(grid, from, to, radius, [&](size_t cell) { bare = bare || !grid.covered[cell]; });
            if (bare) {
                kept[static_cast<size_t>(n)] = true;
                for_band(grid, from, to, radius, [&](size_t cell) { grid.covered[cell] = true; });
            }
        }
    }
    return kept;
}
