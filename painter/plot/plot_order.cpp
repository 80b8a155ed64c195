// The plot's paths in drawing order: greedy nearest end; see plot.h.
//
// The path ends sit in a uniform grid over the box around them; the search
// looks at rings of cells around the pen's cell, outward, and stops once
// the ring's nearest possible point is farther than the best end found.
#include <cmath>

#include "painter/plot/plot_parts.h"

static const int maxGridSide = 256;   // cells a side of the grid of path ends
static const int endsPerCell = 4;     // the grid is sized for about this many ends a cell

double polyline_length(const std::vector<PlotPoint>& points)
{
    double length = 0.0;
    for (size_t i = 1; i < points.size(); i++) {
        length += std::hypot(points[i].x - points[i - 1].x, points[i].y - points[i - 1].y);
    }
    return length;
}

double travel_of(const std::vector<PenPath>& paths, double& x, double& y)
{
    double travel = 0.0;
    for (const PenPath& path : paths) {
        travel += std::hypot(path.points.front().x - x, path.points.front().y - y);
        x = path.points.back().x;
        y = path.points.back().y;
    }
    return travel;
}

struct EndGrid {
    double left;
    double top;
    double cell;
    int side;
    std::vector<std::vector<int>> cells;  // end numbers: 2 * path, + 1 for its last point
};

static const PlotPoint& end_point(const std::vector<PenPath>& paths, int end)
{
    const PenPath& path = paths[end / 2];
    return end % 2 == 0 ? path.points.front() : path.points.back();
}

static int cell_index(const EndGrid& grid, double v, double origin)
{
    const int i = static_cast<int>((v - origin) / grid.cell);
    return i < 0 ? 0 : (i >= grid.side ? grid.side - 1 : i);
}

static EndGrid make_grid(const std::vector<PenPath>& paths)
{
    double left = end_point(paths, 0).x;
    double right = left;
    double top = end_point(paths, 0).y;
    double bottom = top;
    for (int end = 0; end < static_cast<int>(paths.size()) * 2; end++) {
        const PlotPoint& p = end_point(paths, end);
        left = std::fmin(left, p.x);
        right = std::fmax(right, p.x);
        top = std::fmin(top, p.y);
        bottom = std::fmax(bottom, p.y);
    }
    EndGrid grid;
    const double extent = std::fmax(std::fmax(right - left, bottom - top), 1e-3);
    grid.side = static_cast<int>(std::sqrt(static_cast<double>(paths.size()) * 2 / endsPerCell)) + 1;
    grid.side = grid.side > maxGridSide ? maxGridSide : grid.side;
    grid.cell = extent / grid.side * (1.0 + 1e-9);
    grid.left = left;
    grid.top = top;
    grid.cells.resize(static_cast<size_t>(grid.side) * grid.side);
    for (int end = 0; end < static_cast<int>(paths.size()) * 2; end++) {
        const PlotPoint& p = end_point(paths, end);
        grid.cells[static_cast<size_t>(cell_index(grid, p.y, top)) * grid.side + cell_index(grid, p.x, left)]
            .push_back(end);
    }
    return grid;
}

// The nearest end of a path not drawn yet; -1 when all are.
static int nearest_end(const EndGrid& grid, const std::vector<PenPath>& paths,
                       const std::vector<bool>& drawn, double x, double y)
{
    const int cx = cell_index(grid, x, grid.left);
    const int cy = cell_index(grid, y, grid.top);
    int best = -1;
    double bestDistance = 0.0;
    for (int ring = 0; ring < grid.side; ring++) {
        if (best >= 0) {
            // Every cell of this ring lies at least ring - 1 cells from the pen.
            const double nearest = (ring - 1) * grid.cell;
            if (nearest > 0.0 && nearest * nearest > bestDistance) {
                break;
            }
        }
        for (int j = cy - ring; j <= cy + ring; j++) {
            for (int i = cx - ring; i <= cx + ring; i++) {
                const bool onRing = j == cy - ring || j == cy + ring || i == cx - ring || i == cx + ring;
                if (!onRing || i < 0 || j < 0 || i >= grid.side || j >= grid.side) {
                    continue;
                }
                for (int end : grid.cells[static_cast<size_t>(j) * grid.side + i]) {
                    if (drawn[end / 2]) {
                        continue;
                    }
                    const PlotPoint& p = end_point(paths, end);
                    const double dx = p.x - x;
                    const double dy = p.y - y;
                    const double d = dx * dx + dy * dy;
                    if (best < 0 || d < bestDistance || (d == bestDistance && end < best)) {
                        best = end;
                        bestDistance = d;
                    }
                }
            }
        }
    }
    return best;
}

double order_paths(std::vector<PenPath>& paths, double& x, double& y)
{
    if (paths.empty()) {
        return 0.0;
    }
    const EndGrid grid = make_grid(paths);
    std::vector<bool> drawn(paths.size(), false);
    std::vector<PenPath> ordered;
    ordered.reserve(paths.size());
    double travel = 0.0;
    for (size_t n = 0; n < paths.size(); n++) {
        const int end = nearest_end(grid, paths, drawn, x, y);
        PenPath& path = paths[end / 2];
        drawn[end / 2] = true;
        const PlotPoint& start = end_point(paths, end);
        travel += std::hypot(start.x - x, start.y - y);
        if (end % 2 == 1) {
            std::vector<PlotPoint> reversed(path.points.rbegin(), path.points.rend());
            path.points.swap(reversed);
        }
        x = path.points.back().x;
        y = path.points.back().y;
        ordered.push_back(std::move(path));
    }
    paths.swap(ordered);
    return travel;
}
