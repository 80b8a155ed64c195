// The pen plot's steps without a painting: pens chosen from colours, paths
// ordered by the nearest end, and the one coat of strokes.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/random.h"
#include "painter/plot/plot_parts.h"

namespace {

PlotPoint point(float x, float y, unsigned int frame = 0, unsigned short brush = 0,
                unsigned char r = 0, unsigned char g = 0, unsigned char b = 0)
{
    PlotPoint p;
    p.x = x;
    p.y = y;
    p.frame = frame;
    p.brush = brush;
    p.rgb[0] = r;
    p.rgb[1] = g;
    p.rgb[2] = b;
    return p;
}

// Three colours painted, 10 to 1, pens for them: each pen one of them, the
// most common first; more pens than colours gives one a colour.
TEST(PlotPens, KMeansFindsThePaintedColours)
{
    const unsigned char colours[3][3] = {{200, 180, 160}, {40, 40, 40}, {180, 40, 50}};
    const int counts[3] = {1000, 300, 100};
    std::vector<PlotPoint> points;
    for (int c = 0; c < 3; c++) {
        for (int n = 0; n < counts[c]; n++) {
            // A little spread around each.
            const int d = n % 5 - 2;
            points.push_back(point(0, 0, 0, 0, static_cast<unsigned char>(colours[c][0] + d),
                                   static_cast<unsigned char>(colours[c][1] + d),
                                   static_cast<unsigned char>(colours[c][2] + d)));
        }
    }
    const PenChoice three = choose_pens(points, 3);
    ASSERT_EQ(three.count, 3);
    for (int c = 0; c < 3; c++) {
        SCOPED_TRACE(c);
        const float want[3] = {static_cast<float>(colours[c][0]), static_cast<float>(colours[c][1]),
                               static_cast<float>(colours[c][2])};
        const int pen = nearest_pen(three, want);
        for (int k = 0; k < 3; k++) {
            EXPECT_NEAR(three.colours[pen][k], want[k], 1.0);
        }
    }
    EXPECT_NEAR(three.colours[0][0], 200.0, 1.0) << "the most common colour first";
    EXPECT_EQ(choose_pens(std::vector<PlotPoint>(10, point(0, 0, 0, 0, 9, 9, 9)), 4).count, 1);
    EXPECT_EQ(choose_pens({}, 4).count, 0);
}

PenPath segment(float x0, float y0, float x1, float y1)
{
    PenPath path;
    path.pen = 0;
    path.points = {point(x0, y0), point(x1, y1)};
    return path;
}

// From the corner the nearest end goes first, a path reached at its far
// end is drawn reversed, and the pen-up travel is the sum of the hops.
TEST(PlotOrder, NearestEndFirstReversingWhereThatIsNearer)
{
    std::vector<PenPath> paths = {segment(50, 50, 60, 50), segment(12, 0, 10, 0), segment(20, 0, 40, 0)};
    double x = 0;
    double y = 0;
    const double travel = order_paths(paths, x, y);
    ASSERT_EQ(paths.size(), 3u);
    EXPECT_EQ(paths[0].points.front().x, 10.0f) << "the near end of the first";
    EXPECT_EQ(paths[0].points.back().x, 12.0f);
    EXPECT_EQ(paths[1].points.front().x, 20.0f);
    EXPECT_EQ(paths[2].points.front().x, 50.0f);
    EXPECT_NEAR(travel, 10.0 + 8.0 + std::hypot(10.0, 50.0), 1e-9);
    EXPECT_EQ(x, 60.0);
    EXPECT_EQ(y, 50.0);
}

// Random strokes: the order's travel is far below the travel of the order
// given, and no path is lost or changed but for its direction.
TEST(PlotOrder, ItCutsThePenUpTravelOfManyPaths)
{
    RandomSource random = {11};
    std::vector<PenPath> paths;
    for (int n = 0; n < 2000; n++) {
        const float x = static_cast<float>(next_random(random) % 2000) / 10.0f;
        const float y = static_cast<float>(next_random(random) % 2000) / 10.0f;
        paths.push_back(segment(x, y, x + 1.0f, y + 0.5f));
    }
    const std::vector<PenPath> given = paths;
    double x = 0;
    double y = 0;
    const double before = travel_of(given, x, y);
    x = 0;
    y = 0;
    const double after = order_paths(paths, x, y);
    EXPECT_LT(after * 5, before);
    double length = 0;
    for (const PenPath& path : paths) {
        length += polyline_length(path.points);
    }
    EXPECT_NEAR(length, 2000 * std::hypot(1.0, 0.5), 1e-3);
}

// Two paths over one place: the one painted last is kept whole, the first
// only where it leaves the other; strokes apart from everything stay.
TEST(PlotCoat, TheLastStrokesLieOverTheFirst)
{
    std::vector<PlotPoint> points;
    std::vector<PlotPath> paths;
    // Earlier, along y = 10 from x 0 to 20, frames 0..20.
    paths.push_back(PlotPath{0, 21});
    for (int i = 0; i <= 20; i++) {
        points.push_back(point(static_cast<float>(i), 10.0f, static_cast<unsigned int>(i), 0));
    }
    // Later, the same line from x 0 to 10, frames 100..110.
    paths.push_back(PlotPath{21, 11});
    for (int i = 0; i <= 10; i++) {
        points.push_back(point(static_cast<float>(i), 10.0f, static_cast<unsigned int>(100 + i), 1));
    }
    const PlotArea area = {40, 40, 0, 0, 40, 40};
    const std::vector<bool> kept = strokes_on_top(points, paths, area, 1.0);
    for (int i = 1; i <= 10; i++) {
        EXPECT_TRUE(kept[static_cast<size_t>(21 + i)]) << "later stroke " << i;
    }
    for (int i = 1; i <= 9; i++) {
        EXPECT_FALSE(kept[static_cast<size_t>(i)]) << "covered stroke " << i;
    }
    for (int i = 12; i <= 20; i++) {
        EXPECT_TRUE(kept[static_cast<size_t>(i)]) << "bare stroke " << i;
    }
    EXPECT_FALSE(kept[0]);
    EXPECT_FALSE(kept[21]) << "a path's first point ends no stroke";
}

}  // namespace
