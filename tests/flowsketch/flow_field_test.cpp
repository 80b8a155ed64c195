/*
 * Checks the flow fields and the trajectory store with no window, going from single values up to
 * whole sketches. A random draw becomes a start coordinate, the field is evaluated at a point, and
 * a step built from that value gives the next point, until the trajectory is full or leaves the
 * diamond |x| + |y| <= 1. The later tests run that chain through a sketch, which holds its own
 * random source, field and store, so the number and order of draws matter as much as the points.
 * The last test covers the file names made from field labels.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "common/random.h"
#include "flowsketch/flow_field.h"
#include "tests/support/case_name.h"
#include "tests/support/sketches.h"

namespace {

const float startScale = static_cast<float>(1.0 / 32766);

// A new sketch of its own for every test.
class FlowTest : public ::testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests may dereference
    // sketch unchecked.
    void SetUp() override { ASSERT_NE(sketch, nullptr); }

    SketchHolder sketch = make_sketch();
};

// The source, stepped on from the window's start, whose next value is value;
// false if value does not come within limit draws.
bool source_before(int value, int limit, RandomSource* found)
{
    // Each round draws from a copy, so the source handed back still has value ahead of it. For 41,
    // the first value, it returns startRandom itself at draws = 0.
    RandomSource source = startRandom;
    for (int draws = 0; draws < limit; draws++) {
        RandomSource probe = source;
        if (next_random(probe) == value) {
            *found = source;
            return true;
        }
        next_random(source);
    }
    // *found is left as it was, so a caller must check the result before using it.
    return false;
}

TEST(StartCoordinate, ScalesByOneOver32766)
{
    // 41 is the generator's first value.
    RandomSource random = startRandom;
    EXPECT_FLOAT_EQ(random_start_coordinate(random), 41.0f * startScale - 0.5f);

    struct Case {
        int value;
        float expected;
    };
    // The ends of the generator's range and its middle. The top draw gives 32767 / 32766 - 0.5, a
    // little over one half. For 16383 the floats just below 0.5 are about 3e-8 apart, so -1.86e-9
    // comes out only if the product is not rounded to float before 0.5 is taken off.
    const Case cases[] = {
        {0, -0.5f},
        {32767, 0.5000305f},
        {16383, -1.8626451e-09f},  // 16383 / 32766 is one half: stays off zero
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        ASSERT_TRUE(source_before(c.value, 200000, &random));
        // source_before left random one draw short of the value, so this call consumes exactly
        // c.value.
        float coordinate = random_start_coordinate(random);
        EXPECT_FLOAT_EQ(coordinate, c.expected);
        EXPECT_NE(coordinate, 0.0f);
    }
}

// One point of a field and the expected result there: s is zero on the curve and sets the strength
// and sign of the pull, and (p, q) is the direction it acts along.
struct FieldCase {
    const char* name;
    int field;
    float x;
    float y;
    float s;
    float p;
    float q;
};

// The numbers hold for startFieldParams: half size 0.21, squared radius 0.0441, circle offset
// 0.25. For example, (0.1, -0.1) in FourCirclesRightBottomTieKeepsRight is (-0.15, -0.1) from the
// right centre (0.25, 0), so s = 2 * (0.0441 - 0.0325) = 0.0232. The bottom circle gives the same
// s but (p, q) = (0.1, 0.15), so the tie cases fix which branch wins.
const FieldCase fieldCases[] = {
    {"CircleOnTheCurve", circleField, 0.21f, 0.0f, 0.0f, 0.21f, 0.0f},
    {"CircleInside", circleField, 0.1f, 0.2f, -0.0059f, 0.1f, 0.2f},
    {"Noname1OnALine", noname1Field, 0.2f, 0.3f, 0.0f, 0.12f, -0.12f},
    {"Noname1OffTheLines", noname1Field, 0.3f, 0.1f, -0.018f, 0.27f, 0.03f},
    {"ParabolaAtTheVertex", parabolaField, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f},
    {"ParabolaBelow", parabolaField, 0.25f, -0.5f, -0.625f, 1.0f, -1.0f},
    {"Noname2", noname2Field, 0.2f, 0.3f, -0.06f, 0.3f, 0.2f},
    {"Noname3", noname3Field, 0.2f, 0.3f, 0.036f, -0.12f, -0.18f},
    {"Noname4OnTheCurve", noname4Field, 0.21f, 0.0f, 0.0f, 0.009261f, 0.0f},
    {"Noname4Outside", noname4Field, 0.5f, 0.0f, -1.2111038f, 0.125f, 0.0f},
    {"SquareEqualMagnitudesTakeX", squareField, 0.3f, -0.3f, -0.09f, 1.0f, 0.0f},
    {"SquareEqualMagnitudesNegativeX", squareField, -0.3f, 0.3f, -0.09f, -1.0f, 0.0f},
    {"SquareYBranch", squareField, 0.1f, -0.2f, 0.01f, 0.0f, -1.0f},
    {"SquareAtTheOrigin", squareField, 0.0f, 0.0f, 0.21f, 0.0f, 0.0f},
    {"TriangleTieKeepsTheLeftSide", triangleField, -0.11f, -0.11f, 0.1f, -1.0f, 0.0f},
    {"TriangleBottomSide", triangleField, 0.0f, -0.4f, -0.19f, 0.0f, -1.0f},
    {"TriangleHypotenuse", triangleField, 0.3f, 0.3f, -0.6f, 1.0f, 1.0f},
    {"FourCirclesTieAtOriginKeepsTheFirst", fourCirclesField, 0.0f, 0.0f, -0.0368f, -0.25f, 0.0f},
    {"FourCirclesRightBottomTieKeepsRight", fourCirclesField, 0.1f, -0.1f, 0.0232f, -0.15f, -0.1f},
    {"FourCirclesLeftTopTieKeepsLeft", fourCirclesField, -0.1f, 0.1f, 0.0232f, 0.15f, 0.1f},
    {"FourCirclesLeft", fourCirclesField, -0.3f, 0.0f, 0.0832f, -0.05f, 0.0f},
    {"FourCirclesTop", fourCirclesField, 0.0f, 0.3f, 0.0832f, 0.0f, 0.05f},
    {"UnknownFieldIsStill", 9, 0.3f, 0.1f, 0.0f, 0.0f, 0.0f},
};

class FieldValues : public ::testing::TestWithParam<FieldCase> {};

TEST_P(FieldValues, MatchesTheCurveFunction)
{
    const FieldCase& c = GetParam();
    FlowVector flow = evaluate_flow_field(startFieldParams, c.field, c.x, c.y);
    EXPECT_NEAR(flow.s, c.s, 1e-6f);
    EXPECT_NEAR(flow.p, c.p, 1e-6f);
    EXPECT_NEAR(flow.q, c.q, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(Fields, FieldValues, ::testing::ValuesIn(fieldCases),
                         case_name<FieldCase>);

// A step adds 0.05 * s * (p, q), the pull, and 0.05 * 0.01 * (-q, p), the swirl along the curve.
// On the circle at (0.21, 0) s is 0, so only y moves, by 0.0005 * 0.21 = 0.000105.
TEST(FlowStep, AddsPullAndQuarterTurnedSwirl)
{
    struct Case {
        const char* name;
        int field;
        FlowPoint from;
        FlowPoint to;
    };
    const Case cases[] = {
        {"CircleOnTheCurveIsPureSwirl", circleField, {0.21f, 0.0f}, {0.21f, 0.000105f}},
        {"ParabolaVertexIsPureSwirl", parabolaField, {0.0f, 0.0f}, {0.0005f, 0.0f}},
        {"SquareOriginStaysPut", squareField, {0.0f, 0.0f}, {0.0f, 0.0f}},
        // s = -0.09, (p, q) = (1, 0): x moves by 0.05 * -0.09, y by 0.05 * 0.01.
        {"SquareCornerPulledIn", squareField, {0.3f, -0.3f}, {0.2955f, -0.2995f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowPoint next = flow_step(c.from, evaluate_flow_field(startFieldParams, c.field, c.from.x, c.from.y));
        // The tolerance has to stay far below the swirl, which is only 0.000105 in the first case,
        // or a missing swirl would pass.
        EXPECT_NEAR(next.x, c.to.x, 1e-7f);
        EXPECT_NEAR(next.y, c.to.y, 1e-7f);
    }
}

TEST_F(FlowTest, TraceDrawsXFirstAndFollowsTheCurrentField)
{
    select_flow_field(*sketch, circleField);
    trace_trajectory(*sketch);
    ASSERT_EQ(sketch->trajectoryCount, 1);
    const Trajectory& t = sketch->trajectories[0];
    // The generator's first two values are 41 and 18467.
    EXPECT_FLOAT_EQ(t.points[0].x, 41.0f * startScale - 0.5f);
    EXPECT_FLOAT_EQ(t.points[0].y, 18467.0f * startScale - 0.5f);
    ASSERT_EQ(t.pointCount, maxTrajectoryPoints);
    for (int n = 1; n < t.pointCount; n++) {
        const FlowPoint& last = t.points[n - 1];
        FlowPoint expected = flow_step(last, evaluate_flow_field(startFieldParams, circleField, last.x, last.y));
        // Exact equality is meant: the expected point is computed by the same functions from the
        // stored previous point, so any difference shows another field, other parameters or a
        // skipped step.
        ASSERT_EQ(t.points[n].x, expected.x) << "point " << n;
        ASSERT_EQ(t.points[n].y, expected.y) << "point " << n;
    }
    // The second trajectory starts from the next two draws.
    trace_trajectory(*sketch);
    // Draws 3 and 4: a trace takes two values from the source however many points it goes on to
    // store.
    EXPECT_FLOAT_EQ(sketch->trajectories[1].points[0].x, 6334.0f * startScale - 0.5f);
    EXPECT_FLOAT_EQ(sketch->trajectories[1].points[0].y, 26500.0f * startScale - 0.5f);
}

TEST(FollowTrajectory, FirstStepOutsideTheDiamondGivesOnePoint)
{
    // Static storage keeps the large point array off the stack and starts it zeroed.
    static Trajectory t;
    const FlowPoint corner = {0.5000305f, 0.5000305f};
    for (int field : {noname1Field, parabolaField}) {
        SCOPED_TRACE(field);
        // t outlives the loop round, so the count left by the first field is cleared before the
        // second.
        t.pointCount = 0;
        follow_trajectory(startFieldParams, field, corner, t);
        // The start is counted although |x| + |y| is already 1.000061 there; the point after it is
        // the one that ends the trajectory.
        EXPECT_EQ(t.pointCount, 1);
        EXPECT_EQ(t.points[0].x, corner.x);
        EXPECT_EQ(t.points[0].y, corner.y);
        // points[1] is past the count but has been written: the point that falls outside is stored
        // first and then not counted.
        EXPECT_GT(std::fabs(t.points[1].x) + std::fabs(t.points[1].y), 1.0f);
    }
}

// At the origin s is 0.21 but p and q are both 0, so pull and swirl vanish and the point repeats
// until the trajectory is full.
TEST(FollowTrajectory, SquareOriginStaysPutForAllPoints)
{
    static Trajectory t;
    follow_trajectory(startFieldParams, squareField, {0.0f, 0.0f}, t);
    ASSERT_EQ(t.pointCount, maxTrajectoryPoints);
    for (int n = 0; n < t.pointCount; n++) {
        ASSERT_EQ(t.points[n].x, 0.0f) << "point " << n;
        ASSERT_EQ(t.points[n].y, 0.0f) << "point " << n;
    }
}

// A full store of every field: all points finite, every counted point inside
// the diamond, and on the curve fields the long trajectories end near the
// curve. endTolerance is in units of the field's s (noname4's is scaled by 20).
struct FillCase {
    const char* name;
    int field;
    // True if every trajectory must reach full length and end with |s| below endTolerance; if
    // false, endTolerance is not read.
    bool gathers;
    float endTolerance;
};

// What a tolerance means in distance depends on the field: 0.002 on the square lets max(|x|, |y|)
// end between 0.208 and 0.212, while 0.01 on the circle allows radii from about 0.185 to 0.233.
const FillCase fillCases[] = {
    {"Circle", circleField, true, 0.01f},
    {"Noname1", noname1Field, false, 0.0f},
    {"Parabola", parabolaField, false, 0.0f},
    {"Noname2", noname2Field, false, 0.0f},
    {"Noname3", noname3Field, false, 0.0f},
    {"Noname4", noname4Field, true, 0.08f},
    {"Square", squareField, true, 0.002f},
    {"Triangle", triangleField, true, 0.002f},
    {"FourCircles", fourCirclesField, true, 0.04f},
};

class FullStore : public ::testing::TestWithParam<FillCase> {
protected:
    void SetUp() override { ASSERT_NE(sketch, nullptr); }

    SketchHolder sketch = make_sketch();
};

TEST_P(FullStore, StaysFiniteInsideAndGathersOnTheCurve)
{
    const FillCase& c = GetParam();
    // Selecting empties the store, so it has to come before the traces.
    select_flow_field(*sketch, static_cast<FlowFieldId>(c.field));
    for (int i = 0; i < maxTrajectories; i++) {
        trace_trajectory(*sketch);
        ASSERT_EQ(sketch->trajectoryCount, i + 1);
    }
    for (int i = 0; i < sketch->trajectoryCount; i++) {
        const Trajectory& t = sketch->trajectories[i];
        // A fatal assertion inside a helper only returns from the helper; this wrapper ends the
        // test as well.
        ASSERT_NO_FATAL_FAILURE(check_stored_trajectory(t, i));
        if (c.gathers) {
            ASSERT_EQ(t.pointCount, maxTrajectoryPoints) << "trajectory " << i;
            const FlowPoint& end = t.points[t.pointCount - 1];
            EXPECT_LT(std::fabs(evaluate_flow_field(startFieldParams, c.field, end.x, end.y).s), c.endTolerance)
                << "trajectory " << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Fields, FullStore, ::testing::ValuesIn(fillCases),
                         case_name<FillCase>);

// Drawing here means taking random values: a refused call must leave the source alone as well as
// the store.
TEST_F(FlowTest, CallOnAFullStoreAddsNothingAndDrawsNothing)
{
    static Trajectory before[maxTrajectories];
    for (int i = 0; i < maxTrajectories; i++) {
        trace_trajectory(*sketch);
    }
    ASSERT_EQ(sketch->trajectoryCount, maxTrajectories);
    memcpy(before, sketch->trajectories, sizeof before);
    // What the generator gives next after exactly 500 traces.
    RandomSource replay = startRandom;
    for (int i = 0; i < 2 * maxTrajectories; i++) {
        next_random(replay);
    }
    // The source's value after two draws per stored trajectory. Had the refused call drawn a start
    // point, the sketch would be two values further on.
    int expectedNext = next_random(replay);

    trace_trajectory(*sketch);
    EXPECT_EQ(sketch->trajectoryCount, maxTrajectories);
    EXPECT_EQ(memcmp(before, sketch->trajectories, sizeof before), 0);
    // This draw advances the sketch's own source, so it comes after the other checks.
    EXPECT_EQ(next_random(sketch->random), expectedNext);
}

TEST_F(FlowTest, SelectingAFieldEmptiesTheStoreAndTakesEffectNext)
{
    for (int i = 0; i < 3; i++) {
        trace_trajectory(*sketch);
    }
    ASSERT_EQ(sketch->trajectoryCount, 3);
    // Choosing the field already current empties the store too.
    select_flow_field(*sketch, fourCirclesField);
    EXPECT_EQ(sketch->trajectoryCount, 0);
    EXPECT_EQ(sketch->field, fourCirclesField);

    select_flow_field(*sketch, triangleField);
    EXPECT_EQ(sketch->trajectoryCount, 0);
    EXPECT_EQ(sketch->field, triangleField);
    trace_trajectory(*sketch);
    ASSERT_EQ(sketch->trajectoryCount, 1);
    const Trajectory& t = sketch->trajectories[0];
    FlowPoint expected =
        flow_step(t.points[0], evaluate_flow_field(startFieldParams, triangleField, t.points[0].x, t.points[0].y));
    EXPECT_EQ(t.points[1].x, expected.x);
    EXPECT_EQ(t.points[1].y, expected.y);
    // The source goes on: the fourth trajectory starts from draws 7 and 8.
    RandomSource replay = startRandom;
    // Three traces at two draws each; neither selection may restart or advance the source.
    for (int i = 0; i < 6; i++) {
        next_random(replay);
    }
    // The x check must come before the y check, since each call takes the next draw from replay.
    EXPECT_EQ(t.points[0].x, random_start_coordinate(replay));
    EXPECT_EQ(t.points[0].y, random_start_coordinate(replay));
}

TEST(NewSketch, StartsAsTheWindowStartsAndResetsToAnySource)
{
    SketchHolder sketch = make_sketch();
    ASSERT_NE(sketch, nullptr);
    // Pass 0 looks at the sketch as made, pass 1 at the same sketch after a reset with state 7.
    // Only the random state may differ between them.
    for (int pass = 0; pass < 2; pass++) {
        SCOPED_TRACE(pass);
        EXPECT_EQ(sketch->params.halfSize, 0.21f);
        EXPECT_EQ(sketch->params.radiusSquared, 0.0441f);
        EXPECT_EQ(sketch->params.circleOffset, 0.25f);
        EXPECT_EQ(sketch->field, fourCirclesField);
        EXPECT_EQ(sketch->trajectoryCount, 0);
        EXPECT_EQ(sketch->random.state, pass == 0 ? 1u : 7u);
        // Changes the field and fills a slot, so that the reset has something to undo before the
        // next pass.
        select_flow_field(*sketch, squareField);
        trace_trajectory(*sketch);
        reset_sketch(*sketch, RandomSource{7});
    }
}

// Two sketches traced in turn, one trajectory of A, then one of B, ..., hold
// bit for bit what each holds when traced alone.
struct PairCase {
    const char* name;
    FlowFieldId fieldA;
    unsigned int seedA;
    int tracesA;
    FlowFieldId fieldB;
    unsigned int seedB;
    int tracesB;
};

// The third case keeps calling A 20 times after its store is full; those calls must change neither
// sketch.
const PairCase pairCases[] = {
    {"SameFieldSameSeed", fourCirclesField, 1, 40, fourCirclesField, 1, 40},
    {"OtherFieldsOtherSeeds", circleField, 1, 60, triangleField, 7, 60},
    {"OneFillsItsStoreAndGoesOn", squareField, 3, maxTrajectories + 20, noname1Field, 1, 90},
};

class SketchPair : public ::testing::TestWithParam<PairCase> {};

// The order matters: a reset puts the field back to Four Circles, so a field selected before it
// would be lost.
void start_sketch(Sketch& sketch, FlowFieldId field, unsigned int seed)
{
    reset_sketch(sketch, RandomSource{seed});
    select_flow_field(sketch, field);
}

TEST_P(SketchPair, InterleavedTracesGiveWhatEachGivesAlone)
{
    const PairCase& c = GetParam();
    SketchHolder aloneA = make_sketch();
    SketchHolder aloneB = make_sketch();
    SketchHolder a = make_sketch();
    SketchHolder b = make_sketch();
    ASSERT_TRUE(aloneA && aloneB && a && b);
    start_sketch(*aloneA, c.fieldA, c.seedA);
    for (int i = 0; i < c.tracesA; i++) {
        trace_trajectory(*aloneA);
    }
    start_sketch(*aloneB, c.fieldB, c.seedB);
    for (int i = 0; i < c.tracesB; i++) {
        trace_trajectory(*aloneB);
    }

    start_sketch(*a, c.fieldA, c.seedA);
    start_sketch(*b, c.fieldB, c.seedB);
    // Runs to the longer of the two counts; the sketch with fewer traces drops out and the other
    // goes on alone. A source or store shared between sketches would shift the draws here but not
    // in the runs above.
    for (int i = 0; i < c.tracesA || i < c.tracesB; i++) {
        if (i < c.tracesA) {
            trace_trajectory(*a);
        }
        if (i < c.tracesB) {
            trace_trajectory(*b);
        }
    }

    const Sketch* pairs[][2] = {{aloneA.get(), a.get()}, {aloneB.get(), b.get()}};
    for (const auto& pair : pairs) {
        const Sketch& alone = *pair[0];
        const Sketch& interleaved = *pair[1];
        // pair is a reference to a row of pairs, so comparing addresses tells which sketch is
        // being checked.
        SCOPED_TRACE(&pair == &pairs[0] ? "A" : "B");
        // Guards against a pass in which two empty stores compare equal.
        ASSERT_GT(alone.trajectoryCount, 0);
        EXPECT_EQ(interleaved.trajectoryCount, alone.trajectoryCount);
        EXPECT_EQ(interleaved.random.state, alone.random.state);
        // Compares the whole capacity, so slots never filled and points past a trajectory's count
        // must match too.
        EXPECT_EQ(memcmp(interleaved.trajectories, alone.trajectories,
                         sizeof(Trajectory) * static_cast<size_t>(alone.capacity)),
                  0);
    }
}

INSTANTIATE_TEST_SUITE_P(Pairs, SketchPair, ::testing::ValuesIn(pairCases), case_name<PairCase>);

}  // namespace

// A picture's file name: the label in lower case, blanks as hyphens, then
// the extension; nothing but the extension for a number with no field.
TEST(FieldFileName, LowerCaseLabelWithHyphensAndTheExtension)
{
    // Besides the built-in fields, the table has the curve field and a number past the fields, for
    // which only the extension is left.
    const struct {
        int field;
        const char* extension;
        const char* name;
    } cases[] = {
        {fourCirclesField, ".png", "four-circles.png"},
        {noname3Field, ".svg", "noname3.svg"},
        {squareField, ".png", "square.png"},
        {curveField, ".svg", "curve.svg"},
        {flowFieldCount + 5, ".png", ".png"},
    };
    for (const auto& c : cases) {
        char name[maxFieldFileName];
        field_file_name(c.field, c.extension, name);
        EXPECT_STREQ(name, c.name) << c.field;
    }
}
