// Polyline simplification: what Ramer-Douglas-Peucker keeps, the tolerance
// it promises on any path, and the cut of a settled tail.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "common/polyline_simplify.h"
#include "common/random.h"

namespace {

std::vector<int> simplify(const std::vector<Point2>& points, double tolerance)
{
    std::vector<int> kept(points.size() + 1);
    std::vector<int> stack(2 * points.size() + 2);
    const int count = simplify_polyline(points.data(), static_cast<int>(points.size()), tolerance,
                                        kept.data(), stack.data());
    kept.resize(static_cast<size_t>(count));
    return kept;
}

double distance_to_segment(const Point2& p, const Point2& a, const Point2& b)
{
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    const double length = dx * dx + dy * dy;
    double t = length > 0.0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length : 0.0;
    t = t < 0.0 ? 0.0 : (t > 1.0 ? 1.0 : t);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

struct KeepCase {
    const char* name;
    std::vector<Point2> points;
    double tolerance;
    std::vector<int> kept;
};

class KeepTest : public testing::TestWithParam<KeepCase> {};

TEST_P(KeepTest, KeepsThePointsThatMatter)
{
    EXPECT_EQ(simplify(GetParam().points, GetParam().tolerance), GetParam().kept);
}

const KeepCase keepCases[] = {
    {"Empty", {}, 0.1, {}},
    {"OnePoint", {{1, 2}}, 0.1, {0}},
    {"TwoPoints", {{0, 0}, {1, 0}}, 0.1, {0, 1}},
    {"StraightLineKeepsItsEnds", {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}, 0.01, {0, 4}},
    {"BendBelowTheToleranceGoes", {{0, 0}, {1, 0.05}, {2, 0}}, 0.1, {0, 2}},
    {"BendAboveTheToleranceStays", {{0, 0}, {1, 0.2}, {2, 0}}, 0.1, {0, 1, 2}},
    {"BendExactlyAtTheToleranceGoes", {{0, 0}, {1, 0.5}, {2, 0}}, 0.5, {0, 2}},
    // A path back to its start: distances to the segment, not the line,
    // keep its far end.
    {"LoopKeepsItsFarEnd", {{0, 0}, {1, 0}, {2, 0}, {1, 0}, {0, 0}}, 0.1, {0, 2, 4}},
    {"SquareKeepsItsCorners", {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}}, 0.1, {0, 2, 4, 6}},
    // Two points equally far: the earlier one is kept first.
    {"TiesKeepTheEarlier", {{0, 0}, {1, 1}, {2, 1}, {3, 0}}, 0.5, {0, 1, 3}},
    {"ZeroToleranceKeepsAllButCollinear", {{0, 0}, {1, 0}, {2, 1}, {3, 2}}, 0.0, {0, 1, 3}},
    {"RepeatedPointsGo", {{0, 0}, {0, 0}, {0, 0}, {1, 1}}, 0.01, {0, 3}},
};

INSTANTIATE_TEST_SUITE_P(Simplify, KeepTest, testing::ValuesIn(keepCases),
                         [](const testing::TestParamInfo<KeepCase>& info) { return info.param.name; });

// A random walk: every dropped point within the tolerance of the kept
// segment around it, at every tolerance, and the ends always kept.
TEST(Simplify, EveryPointStaysWithinTheToleranceOfAnyPath)
{
    RandomSource random = {7};
    std::vector<Point2> walk(3000);
    Point2 p = {0, 0};
    for (Point2& point : walk) {
        p.x += (next_random(random) % 201 - 100) * 0.001;
        p.y += (next_random(random) % 201 - 100) * 0.001;
        point = p;
    }
    for (double tolerance : {0.0001, 0.01, 0.1, 1.0}) {
        SCOPED_TRACE(tolerance);
        const std::vector<int> kept = simplify(walk, tolerance);
        ASSERT_GE(kept.size(), 2u);
        EXPECT_EQ(kept.front(), 0);
        EXPECT_EQ(kept.back(), static_cast<int>(walk.size()) - 1);
        for (size_t k = 1; k < kept.size(); k++) {
            ASSERT_LT(kept[k - 1], kept[k]);
            for (int i = kept[k - 1] + 1; i < kept[k]; i++) {
                ASSERT_LE(distance_to_segment(walk[i], walk[kept[k - 1]], walk[kept[k]]),
                          tolerance * (1 + 1e-12))
                    << "point " << i;
            }
        }
    }
    EXPECT_LT(simplify(walk, 0.1).size(), simplify(walk, 0.01).size());
}

struct SettleCase {
    const char* name;
    std::vector<Point2> points;
    double tolerance;
    int length;
};

class SettleTest : public testing::TestWithParam<SettleCase> {};

TEST_P(SettleTest, CutsTheTailThatStaysPut)
{
    const SettleCase& c = GetParam();
    EXPECT_EQ(settled_length(c.points.data(), static_cast<int>(c.points.size()), c.tolerance),
              c.length);
}

const SettleCase settleCases[] = {
    {"Empty", {}, 0.1, 0},
    {"OnePoint", {{0, 0}}, 0.1, 1},
    {"MovingToTheEnd", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, 0.1, 4},
    {"ComesToRest", {{0, 0}, {1, 0}, {2, 0}, {2.01, 0}, {2.02, 0.01}, {2.01, 0.01}}, 0.05, 3},
    {"AllAtRest", {{5, 5}, {5.01, 5}, {5, 5.01}}, 0.05, 1},
    // Within the tolerance of the last point but not of the one before:
    // the rest point is the first that holds the whole tail.
    {"DriftsAway", {{0, 0}, {0.04, 0}, {0.08, 0}, {0.12, 0}}, 0.05, 3},
    {"JustBeyondTheTolerance", {{0, 0}, {0.06, 0}}, 0.05, 2},
};

INSTANTIATE_TEST_SUITE_P(Settle, SettleTest, testing::ValuesIn(settleCases),
                         [](const testing::TestParamInfo<SettleCase>& info) { return info.param.name; });

}  // namespace
