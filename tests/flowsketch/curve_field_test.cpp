// The Curve field of a formula: its samples, trajectories that end on
// F = 0 for F and k F alike, and what a trajectory does where the formula
// or its gradient fails. Distances to the curves are measured here with
// their gradients worked out by hand, not with the field's own differences.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/formula.h"
#include "common/random.h"
#include "flowsketch/flow_field.h"
#include "tests/support/case_name.h"
#include "tests/support/files.h"
#include "tests/support/formula_answers.h"
#include "tests/support/sketches.h"

#ifndef VP_EXAMPLES_DIR
#error "VP_EXAMPLES_DIR must name the examples folder"
#endif

namespace {

const int tracedTrajectories = 200;
const double onTheCurve = 1e-4;  // |F| / |grad F| at a trajectory's end, in view units

// curve compiled from text, which must compile.
void compile(const std::string& text, Formula& curve)
{
    char message[maxCurveMessage];
    ASSERT_TRUE(compile_curve(text.data(), text.size(), curve, message, sizeof message)) << message;
}

// A sketch of the Curve field of text from the window's start.
void start_curve_sketch(Sketch& sketch, const std::string& text)
{
    reset_sketch(sketch, startRandom);
    ASSERT_NO_FATAL_FAILURE(compile(text, sketch.curve));
    select_flow_field(sketch, curveField);
}

struct Gradient {
    double x;
    double y;
};

// A curve with its function and gradient by hand.
struct CurveCase {
    const char* name;
    const char* formula;
    double (*f)(double x, double y);
    Gradient (*gradient)(double x, double y);
};

const CurveCase curveCases[] = {
    {"Circle", "x^2+y^2-0.09",
     [](double x, double y) { return x * x + y * y - 0.09; },
     [](double x, double y) { return Gradient{2 * x, 2 * y}; }},
    {"Ellipse", "x^2/0.16+y^2/0.04-1",
     [](double x, double y) { return x * x / 0.16 + y * y / 0.04 - 1; },
     [](double x, double y) { return Gradient{2 * x / 0.16, 2 * y / 0.04}; }},
    // A crossing at the origin, where the gradient vanishes.
    {"Lemniscate", "(x^2+y^2)^2-0.16*(x^2-y^2)",
     [](double x, double y) { return (x * x + y * y) * (x * x + y * y) - 0.16 * (x * x - y * y); },
     [](double x, double y) {
         const double r2 = x * x + y * y;
         return Gradient{4 * r2 * x - 0.32 * x, 4 * r2 * y + 0.32 * y};
     }},
    {"ThreeLeavedRose", "(x^2+y^2)^2-0.4*(x^3-3*x*y^2)",
     [](double x, double y) { return (x * x + y * y) * (x * x + y * y) - 0.4 * (x * x * x - 3 * x * y * y); },
     [](double x, double y) {
         const double r2 = x * x + y * y;
         return Gradient{4 * r2 * x - 0.4 * (3 * x * x - 3 * y * y), 4 * r2 * y + 2.4 * x * y};
     }},
};

double distance_estimate(const CurveCase& c, const FlowPoint& p)
{
    const Gradient g = c.gradient(p.x, p.y);
    return std::fabs(c.f(p.x, p.y)) / std::hypot(g.x, g.y);
}

// k F for k = 0.01, 1 and 100: every trajectory runs its 2000 points and
// ends on the curve, and the three sketches end alike, trajectory by
// trajectory.
class CurveScale : public ::testing::TestWithParam<CurveCase> {};

TEST_P(CurveScale, TrajectoriesEndOnTheCurveOfKFAlike)
{
    const CurveCase& c = GetParam();
    const char* factors[] = {"0.01", "1", "100"};
    SketchHolder sketches[] = {make_sketch(), make_sketch(), make_sketch()};
    for (int k = 0; k < 3; k++) {
        ASSERT_NE(sketches[k], nullptr);
        ASSERT_NO_FATAL_FAILURE(
            start_curve_sketch(*sketches[k], std::string(factors[k]) + "*(" + c.formula + ")"));
        for (int i = 0; i < tracedTrajectories; i++) {
            trace_trajectory(*sketches[k]);
        }
        ASSERT_EQ(sketches[k]->trajectoryCount, tracedTrajectories);
    }
    for (int i = 0; i < tracedTrajectories; i++) {
        const Trajectory& unscaled = sketches[1]->trajectories[i];
        const FlowPoint& end = unscaled.points[unscaled.pointCount - 1];
        for (int k = 0; k < 3; k++) {
            SCOPED_TRACE(factors[k]);
            const Trajectory& t = sketches[k]->trajectories[i];
            ASSERT_EQ(t.pointCount, maxTrajectoryPoints) << "trajectory " << i;
            const FlowPoint& kEnd = t.points[t.pointCount - 1];
            EXPECT_LT(distance_estimate(c, kEnd), onTheCurve) << "trajectory " << i;
            EXPECT_LT(std::hypot(kEnd.x - end.x, kEnd.y - end.y), onTheCurve) << "trajectory " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Curves, CurveScale, ::testing::ValuesIn(curveCases), case_name<CurveCase>);

TEST(CurveField, IsTheSignedDistanceAndTheUnitNormalOfACircle)
{
    Formula curve;
    ASSERT_NO_FATAL_FAILURE(compile("100*(x^2+y^2-0.09)", curve));
    struct Case {
        float x;
        float y;
        float s;  // minus the distance outside, plus inside (to first order)
        float p;
        float q;
    };
    const Case cases[] = {
        {0.5f, 0.0f, -0.16f, 1.0f, 0.0f},        // (0.25 - 0.09) / 1
        {0.0f, -0.2f, 0.125f, 0.0f, -1.0f},      // (0.09 - 0.04) / 0.4
        {0.3f, 0.4f, -0.16f, 0.6f, 0.8f},        // (0.25 - 0.09) / 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
        const FlowVector v = evaluate_curve_field(curve, c.x, c.y);
        EXPECT_NEAR(v.s, c.s, 1e-6);
        EXPECT_NEAR(v.p, c.p, 1e-6);
        EXPECT_NEAR(v.q, c.q, 1e-6);
    }
    // On the curve the step is the swirl alone, a unit direction's: 0.05 *
    // 0.01 along the curve.
    const FlowPoint next = flow_step({0.3f, 0.0f}, evaluate_curve_field(curve, 0.3f, 0.0f));
    EXPECT_NEAR(next.x, 0.3f, 1e-7);
    EXPECT_NEAR(next.y, 0.0005f, 1e-7);
}

// Curves whose variables mix (x*y, sin(x*y), x*y-0.02): s = -F / |g| and
// (p, q) = g / |g| against the exact gradient, within a float's rounding.
TEST(CurveField, MatchesTheExactGradientOfCurvesWhoseVariablesMix)
{
    for (const FormulaAnswer& a : formulaAnswers) {
        if (a.variables != curveVariableCount) {
            continue;
        }
        SCOPED_TRACE(a.name);
        Formula curve;
        ASSERT_NO_FATAL_FAILURE(compile(a.text, curve));
        const FlowVector v =
            evaluate_curve_field(curve, static_cast<float>(a.at[0]), static_cast<float>(a.at[1]));
        const double direction[2] = {v.p, v.q};
        EXPECT_LE(unit_sample_error(a, -static_cast<double>(v.s), direction, curveVariableCount),
                  floatAnswerBound);
    }
}

struct FailingCase {
    const char* name;
    const char* formula;
    FlowPoint point;
};

const FailingCase failingCases[] = {
    {"NaN", "sqrt(x)+y", {-0.25f, 0.1f}},
    {"Infinite", "1/x+y", {0.0f, 0.1f}},
    {"InfiniteNeighbour", "1/(y-1/131072)+x", {0.2f, 0.0f}},  // y + h hits the pole
    {"NoGradient", "0*x+1", {0.3f, 0.2f}},
    {"FlatAtTheCentre", "x^2+y^2-0.09", {0.0f, 0.0f}},
};

class CurveFailing : public ::testing::TestWithParam<FailingCase> {};

// All zeros, and a trajectory from there stays there for all its points.
TEST_P(CurveFailing, FieldIsZeroAndTheTrajectoryStays)
{
    const FailingCase& c = GetParam();
    Formula curve;
    ASSERT_NO_FATAL_FAILURE(compile(c.formula, curve));
    const FlowVector v = evaluate_curve_field(curve, c.point.x, c.point.y);
    EXPECT_EQ(v.s, 0.0f);
    EXPECT_EQ(v.p, 0.0f);
    EXPECT_EQ(v.q, 0.0f);
    static Trajectory t;
    follow_curve_trajectory(curve, c.point, t);
    ASSERT_EQ(t.pointCount, maxTrajectoryPoints);
    for (int n = 0; n < t.pointCount; n++) {
        ASSERT_TRUE(t.points[n].x == c.point.x && t.points[n].y == c.point.y) << "point " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Formulas, CurveFailing, ::testing::ValuesIn(failingCases),
                         case_name<FailingCase>);

TEST(CurveField, ANotCompiledCurveIsAFieldOfZeros)
{
    SketchHolder sketch = make_sketch();
    ASSERT_NE(sketch, nullptr);
    select_flow_field(*sketch, curveField);
    trace_trajectory(*sketch);
    ASSERT_EQ(sketch->trajectoryCount, 1);
    const Trajectory& t = sketch->trajectories[0];
    ASSERT_EQ(t.pointCount, maxTrajectoryPoints);
    EXPECT_TRUE(t.points[maxTrajectoryPoints - 1].x == t.points[0].x &&
                t.points[maxTrajectoryPoints - 1].y == t.points[0].y);
    // The built-in evaluation knows no curve.
    const FlowVector v = evaluate_flow_field(startFieldParams, curveField, 0.5f, 0.5f);
    EXPECT_TRUE(v.s == 0.0f && v.p == 0.0f && v.q == 0.0f);
}

// 0 * sqrt(x + 0.2) is NaN for x < -0.2, over the circle of radius 0.3: a
// full store stays finite and inside, the trajectories that start in the
// NaN region stay where they start, and those well to the right of it end
// on the circle or stopped where they stepped into the region.
TEST(CurveField, ANaNRegionPaintsWhatItCan)
{
    SketchHolder sketch = make_sketch();
    ASSERT_NE(sketch, nullptr);
    ASSERT_NO_FATAL_FAILURE(start_curve_sketch(*sketch, "0*sqrt(x+0.2)+x^2+y^2-0.09"));
    for (int i = 0; i < maxTrajectories; i++) {
        trace_trajectory(*sketch);
    }
    ASSERT_EQ(sketch->trajectoryCount, maxTrajectories);
    const float edge = -0.2f;
    const float margin = 0.001f;  // within a difference step of the edge either may happen
    const CurveCase& circle = curveCases[0];
    int stayed = 0;
    int gathered = 0;
    for (int i = 0; i < maxTrajectories; i++) {
        const Trajectory& t = sketch->trajectories[i];
        ASSERT_NO_FATAL_FAILURE(check_stored_trajectory(t, i));
        const FlowPoint& start = t.points[0];
        const FlowPoint& end = t.points[t.pointCount - 1];
        if (start.x < edge - margin) {
            EXPECT_EQ(t.pointCount, maxTrajectoryPoints) << "trajectory " << i;
            EXPECT_TRUE(end.x == start.x && end.y == start.y) << "trajectory " << i;
            stayed++;
        } else if (start.x > edge + margin && t.pointCount == maxTrajectoryPoints) {
            const bool onCircle = distance_estimate(circle, end) < onTheCurve;
            const bool inTheRegion = end.x < edge + margin;
            EXPECT_TRUE(onCircle || inTheRegion) << "trajectory " << i << " ends at " << end.x << ", " << end.y;
            gathered += onCircle ? 1 : 0;
        }
    }
    EXPECT_GT(stayed, maxTrajectories / 5);
    EXPECT_GT(gathered, maxTrajectories / 2);
}

// Resetting a sketch keeps its curve; a copy of the curve traces the same
// trajectories with a parser of its own.
TEST(CurveField, ResetKeepsTheCurveAndACopyTracesAlike)
{
    SketchHolder sketch = make_sketch();
    SketchHolder copied = make_sketch();
    ASSERT_TRUE(sketch && copied);
    ASSERT_NO_FATAL_FAILURE(start_curve_sketch(*sketch, "x^2/0.16+y^2/0.04-1"));
    trace_trajectory(*sketch);
    reset_sketch(*sketch, startRandom);
    EXPECT_TRUE(formula_compiled(sketch->curve));
    EXPECT_STREQ(formula_text(sketch->curve), "x^2/0.16+y^2/0.04-1");
    select_flow_field(*sketch, curveField);
    copied->curve = sketch->curve;
    select_flow_field(*copied, curveField);
    for (int i = 0; i < 20; i++) {
        trace_trajectory(*sketch);
        trace_trajectory(*copied);
    }
    EXPECT_EQ(memcmp(sketch->trajectories, copied->trajectories, sizeof(Trajectory) * 20), 0);
}

// Every examples/*.curve is one line, a formula whose trajectories nearly
// all end on its curve.
TEST(CurveExamples, EachIsAFormulaWhoseTrajectoriesGather)
{
    int examples = 0;
    for (const std::string& name : dir_entries(VP_EXAMPLES_DIR)) {
        if (name.size() < 6 || name.compare(name.size() - 6, 6, ".curve") != 0) {
            continue;
        }
        SCOPED_TRACE(name);
        examples++;
        std::string text = read_file(std::string(VP_EXAMPLES_DIR) + "/" + name);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(text.find('\n'), text.size() - 1) << "not one line";
        text.pop_back();
        SketchHolder sketch = make_sketch();
        ASSERT_NE(sketch, nullptr);
        ASSERT_NO_FATAL_FAILURE(start_curve_sketch(*sketch, text));
        int gathered = 0;
        for (int i = 0; i < tracedTrajectories; i++) {
            trace_trajectory(*sketch);
            const Trajectory& t = sketch->trajectories[i];
            const FlowPoint& end = t.points[t.pointCount - 1];
            const bool full = t.pointCount == maxTrajectoryPoints;
            gathered += full && std::fabs(evaluate_curve_field(sketch->curve, end.x, end.y).s) < onTheCurve ? 1 : 0;
        }
        EXPECT_GE(gathered, tracedTrajectories * 95 / 100);
    }
    EXPECT_GE(examples, 1) << "no examples/*.curve";
}

}  // namespace
