// The update pass without a window: the step of one brush on the sphere, the
// zero gradient, width bounds, ribbon corners, the sample colour handed from
// brush to brush and the order of the random draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>

#include "common/random.h"
#include "common/vec_ops.h"
#include "painter/brush/advance.h"
#include "painter/brush/brush.h"
#include "painter/scenes/scenes.h"
#include "tests/support/case_name.h"
#include "tests/support/near.h"

namespace {

// A painting as a fresh process has it.
class AdvanceTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no test sees the parameters, brushes or
    // random state that another one changed.
    std::unique_ptr<Painting> owned = std::make_unique<Painting>();
    Painting& painting = *owned;

    // One brush at p with the given orientation and width in slot 0.
    void place(int i, Vec3 p, Vec3 orientation, float width)
    {
        // Only slot 0 of the history is filled. The tests then call update_brushes(painting, 0,
        // 1), which reads slot 0 and writes slot 1.
        painting.brushes[i].position[0] = p;
        painting.brushes[i].orientation = orientation;
        painting.brushes[i].width[0] = width;
    }
};

// Exact comparison, with no tolerance: a NaN in either vector fails, while 0 and -0 count as
// equal.
void expect_same(const Vec3& a, const Vec3& b)
{
    EXPECT_EQ(a.x, b.x);
    EXPECT_EQ(a.y, b.y);
    EXPECT_EQ(a.z, b.z);
}

const Vec3 zero = {0.0f, 0.0f, 0.0f};

TEST_F(AdvanceTest, SphereStepFromOutsideTheSurface)
{
    // Without jitter the orientation must come back exactly as (0, 0, 1), which is what the zero
    // tolerance on it below checks.
    painting.params.orientationJitter = 0.0f;
    painting.params.brushCount = 1;
    place(0, Vec3{1.0f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}, 0.025f);
    update_brushes(painting, 0, 1);
    const Brush& b = painting.brushes[0];
    // The new normal belongs to the old position: at (1, 0, 0) the sphere's gradient is (1, 0, 0),
    // already of length one, so it needs no lift.
    expect_vec3_near({1.0f, 0.0f, 0.0f}, b.normal[1], 1e-6f);
    expect_vec3_near({0.0f, 0.0f, 1.0f}, b.side[1], 1e-6f);
    // P0 + stepLength * (0, -1, 0) + attraction * (-0.64, 0, 0)
    expect_vec3_near({0.872f, -0.02f, 0.0f}, b.position[1], 1e-6f);
    // Up is the unit vector at right angles to both side and the move just made. The move is
    // (-0.128, -0.02, 0), of length 0.12955, so its direction is (-0.9880, -0.1544, 0), and side x
    // direction gives (0.1544, -0.9880, 0).
    expect_vec3_near({0.1544f, -0.9880f, 0.0f}, b.up[1], 1e-4f);
    // The four-digit values above allow an error of 1e-4; this holds the length to float
    // precision.
    EXPECT_FLOAT_EQ(std::sqrt(b.up[1].x * b.up[1].x + b.up[1].y * b.up[1].y), 1.0f);
    expect_vec3_near({0.0f, 0.0f, 1.0f}, b.orientation, 0.0f);
    EXPECT_EQ(b.width[1], 0.025f);
    // Slot 0 and painting.currentSlot are the frame step's, not the update pass's.
    expect_same(b.position[0], Vec3{1.0f, 0.0f, 0.0f});
    EXPECT_EQ(painting.currentSlot, 0);
}

TEST_F(AdvanceTest, ShortGradientIsLiftedSoTheNormalIsShort)
{
    // At (0.05, 0, 0) the sphere's gradient is (0.05, 0, 0): q = 0.0025 + 0.01.
    painting.params.orientationJitter = 0.0f;
    painting.params.brushCount = 1;
    place(0, Vec3{0.05f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}, 0.025f);
    update_brushes(painting, 0, 1);
    // The divisor is the root of the lifted q, 0.1118, not the gradient's own length 0.05, so the
    // normal's x is about 0.447 instead of 1.
    const float length = std::sqrt(0.0125f);
    expect_vec3_near({0.05f / length, 0.0f, 0.0f}, painting.brushes[0].normal[1], 1e-6f);
    // pull = -(F / q) g with F = 0.0025 - 0.36
    const float pullX = -((0.0025f - 0.36f) / 0.0125f) * 0.05f;
    // With numbers: pullX = 28.6 * 0.05 = 1.43, and an attraction of 0.2 moves x from 0.05 to
    // 0.336. Dividing by the unlifted 0.0025 would give a pull of 7.15 and throw the brush far
    // past the radius of 0.6.
    EXPECT_NEAR(painting.brushes[0].position[1].x, 0.05f + 0.2f * pullX, 1e-5f);
}

TEST_F(AdvanceTest, ZeroGradientLeavesTheBrushInPlace)
{
    // Jitter keeps its default here, so the orientation may change, and the test asks only that it
    // stays finite.
    painting.params.brushCount = 1;
    const Vec3 origin = zero;
    place(0, origin, Vec3{0.6f, 0.0f, 0.8f}, 0.025f);
    update_brushes(painting, 0, 1);
    const Brush& b = painting.brushes[0];
    // The match is exact: neither the step nor the pull may add anything, since both are built
    // from a gradient that is zero here.
    expect_same(b.position[1], origin);
    expect_same(b.normal[1], zero);
    expect_same(b.side[1], zero);
    expect_same(b.up[1], zero);
    // One check covers three components, because a NaN or an infinity in any of them leaves the
    // sum not finite.
    EXPECT_TRUE(std::isfinite(b.orientation.x + b.orientation.y + b.orientation.z));
}

// Selects the formula for the expected width: base - swing, base + swing, or the start width plus
// one random step.
enum WidthOutcome { atLowerBound, atUpperBound, stepped };

struct WidthCase {
    const char* name;
    float widthSwing;
    float startWidth;
    WidthOutcome outcome;
};

// baseWidth 0.025 and widthRate 0.001: one step moves a width by at most 0.001.
const WidthCase widthCases[] = {
    {"NoSwingPinsToBase", 0.0f, 0.005f, atLowerBound},
    {"BelowRangeRisesToLowerBound", 0.005f, 0.005f, atLowerBound},
    {"AboveRangeFallsToUpperBound", 0.005f, 0.05f, atUpperBound},
    {"InsideRangeTakesTheStep", 0.005f, 0.025f, stepped},
    // Bounds crossed over: the lower bound applies first, then the upper wins.
    {"LowerBoundAppliedFirst", -0.005f, 0.025f, atUpperBound},
};

// AdvanceTest already derives from ::testing::Test, so the parameter comes from
// WithParamInterface; TestWithParam would bring in a second Test base.
class WidthTest : public AdvanceTest, public ::testing::WithParamInterface<WidthCase> {};

TEST_P(WidthTest, NewWidthStaysWithinTheBounds)
{
    const WidthCase& c = GetParam();
    painting.params.brushCount = 1;
    painting.params.widthSwing = c.widthSwing;
    place(0, Vec3{0.6f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}, c.startWidth);
    update_brushes(painting, 0, 1);
    const float base = painting.params.baseWidth;
    // For BelowRangeRisesToLowerBound this is 0.025 - 0.005 = 0.020. The start of 0.005 reaches
    // 0.006 at most in one step, so the result does not depend on the draw.
    float expected = base - c.widthSwing;
    if (c.outcome == atUpperBound) {
        // With a swing of -0.005 the lower bound is 0.030 and the upper 0.020. A width near 0.025
        // is first raised to 0.030, then cut to 0.020, which is base + swing; the opposite order
        // would end at 0.030.
        expected = base + c.widthSwing;
    } else if (c.outcome == stepped) {
        // A copy of the starting source repeats the pass's draws. The first three are the
        // orientation jitter, so they are thrown away and the fourth is the width step.
        RandomSource replay = startRandom;
        for (int i = 0; i < 3; i++) {
            random_signed(replay);
        }
        // From 0.025 the step ends between 0.024 and 0.026, inside the bounds 0.020 and 0.030, so
        // no bound hides the drawn value.
        expected = c.startWidth + painting.params.widthRate * random_signed(replay);
    }
    EXPECT_EQ(painting.brushes[0].width[1], expected);
}

// GoogleTest needs the suffixes that case_name returns to be unique within the suite and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(Bounds, WidthTest, ::testing::ValuesIn(widthCases),
                         case_name<WidthCase>);

struct CornerCase {
    const char* name;
    int style;
    int mosaic;
};

const CornerCase cornerCases[] = {
    {"RibbonLitAtBothEnds", ribbon, 0},
    {"MosaicZeroesTheNewEnd", ribbon, 1},
    {"PaintWritesNoCorners", paint, 0},
    {"PaintWithMosaicWritesNoCorners", paint, 1},
};

class CornerTest : public AdvanceTest, public ::testing::WithParamInterface<CornerCase> {};

TEST_P(CornerTest, CornersSpreadHalfTheWidthAlongSide)
{
    const CornerCase& c = GetParam();
    // Two brushes with different positions and orientations, so corners written under the wrong
    // brush index would show.
    painting.params.brushCount = 2;
    painting.params.style = c.style;
    painting.params.mosaic = c.mosaic;
    place(0, Vec3{0.7f, 0.1f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}, 0.025f);
    place(1, Vec3{0.0f, -0.5f, 0.4f}, Vec3{1.0f, 0.0f, 0.0f}, 0.025f);
    update_brushes(painting, 0, 1);  // slot 1 now has normals and sides
    // No corner or normal here comes near 7, so a corner that still holds it was not written by
    // the second pass.
    const Vec3 sentinel = {7.0f, 7.0f, 7.0f};
    for (int b = 0; b < 2; b++) {
        for (int k = 0; k < 4; k++) {
            painting.ribbonCorners.positions[b][k] = sentinel;
            painting.ribbonCorners.normals[b][k] = sentinel;
        }
    }
    // This pass lays the ribbon piece from slot 1 to slot 2; the corners checked below come from
    // it alone.
    update_brushes(painting, 1, 2);
    for (int b = 0; b < 2; b++) {
        const Brush& br = painting.brushes[b];
        const Vec3* p = painting.ribbonCorners.positions[b];
        const Vec3* n = painting.ribbonCorners.normals[b];
        if (c.style == paint) {
            for (int k = 0; k < 4; k++) {
                expect_same(p[k], sentinel);
                expect_same(n[k], sentinel);
            }
            continue;
        }
        const int slots[2] = {1, 2};
        for (int k = 0; k < 4; k++) {
            // Corners 0 and 1 lie at the old end (slot 1), corners 2 and 3 at the new end (slot
            // 2). In each pair the even corner is on the negative side, so a width of 0.025 puts
            // them 0.0125 either way along side.
            const int s = slots[k / 2];
            const float sign = (k % 2 == 0) ? -1.0f : 1.0f;
            const float h = sign * 0.5f * br.width[s];
            expect_vec3_near({br.position[s].x + h * br.side[s].x,
                              br.position[s].y + h * br.side[s].y,
                              br.position[s].z + h * br.side[s].z},
                             p[k], 1e-7f);
        }
        expect_same(n[0], br.normal[1]);
        expect_same(n[1], br.normal[1]);
        // Guards the two comparisons above, which would also hold if both normals were zero.
        EXPECT_GT(vec_dot(n[0], n[0]), 0.5f);
        // Mosaic changes only the new end's normals; the old end keeps its real normal in both
        // modes.
        const Vec3 far = c.mosaic == 1 ? zero : br.normal[2];
        expect_same(n[2], far);
        expect_same(n[3], far);
    }
}

INSTANTIATE_TEST_SUITE_P(Styles, CornerTest, ::testing::ValuesIn(cornerCases),
                         case_name<CornerCase>);

TEST_F(AdvanceTest, FirstRibbonAfterSeedingStartsFromOnePoint)
{
    seed_brushes(painting, true);
    update_brushes(painting, 0, 1);
    for (int b = 0; b < painting.params.brushCount; b++) {
        // A corner is the position plus or minus half the width along side. Both corners landing
        // exactly on the position means that offset is zero, so the first piece starts as a point
        // and not as an edge.
        expect_same(painting.ribbonCorners.positions[b][0], painting.brushes[b].position[0]);
        expect_same(painting.ribbonCorners.positions[b][1], painting.brushes[b].position[0]);
        expect_same(painting.ribbonCorners.normals[b][0], zero);
    }
}

struct ColourCase {
    const char* name;
    int sceneId;
};

const ColourCase colourCases[] = {
    {"SphereKeepsTheFill", sphereSceneId},
    {"BlinnWritesRgbOnly", blinnSceneId},
    {"FaceWritesAllFour", faceSceneId},
    {"CowboyWritesAllFour", cowboySceneId},
};

class ColourTest : public AdvanceTest, public ::testing::WithParamInterface<ColourCase> {};

// Each brush's scene call starts from what the previous brush's call left in
// the sample colour; the first starts from the fill.
TEST_P(ColourTest, StrokeColourMixesTintWithTheHandedOnSample)
{
    painting.params.sceneId = GetParam().sceneId;
    painting.params.brushCount = 50;
    seed_brushes(painting, true);
    const SceneFunction scene = scene_function(painting.params.sceneId);
    // Declared outside the loop on purpose: a channel that a scene call leaves alone must keep the
    // value from the brush before.
    Rgba c = fillColour;
    // Sized to match the brushCount set above; raise both together.
    Rgba expected[50];
    for (int b = 0; b < painting.params.brushCount; b++) {
        Vec3 g;
        scene(painting.brushes[b].position[0], g, c);
        const Rgba& t = painting.brushes[b].tint;
        expected[b] = Rgba{0.3f * t.r + 0.7f * c.r, 0.3f * t.g + 0.7f * c.g,
                           0.3f * t.b + 0.7f * c.b, 0.3f * t.a + 0.7f * c.a};
    }
    update_brushes(painting, 0, 1);
    for (int b = 0; b < painting.params.brushCount; b++) {
        const Rgba& got = painting.brushes[b].colour;
        // Exact equality works because the expected value uses the same weights on the same
        // inputs: 0.3 of the tint and 0.7 of the sample.
        EXPECT_EQ(got.r, expected[b].r) << "brush " << b;
        EXPECT_EQ(got.g, expected[b].g) << "brush " << b;
        EXPECT_EQ(got.b, expected[b].b) << "brush " << b;
        EXPECT_EQ(got.a, expected[b].a) << "brush " << b;
    }
    if (GetParam().sceneId != faceSceneId && GetParam().sceneId != cowboySceneId) {
        // Scenes that leave alpha alone keep the fill's 0.5 for every brush.
        const Rgba& t = painting.brushes[painting.params.brushCount - 1].tint;
        // The last brush comes after every other scene call, so a change to alpha anywhere along
        // the chain would reach it. The 0.35 is 0.7 * 0.5.
        EXPECT_FLOAT_EQ(painting.brushes[painting.params.brushCount - 1].colour.a, 0.3f * t.a + 0.35f);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenes, ColourTest, ::testing::ValuesIn(colourCases),
                         case_name<ColourCase>);

TEST_F(AdvanceTest, SphereColourIsTintAndFill)
{
    seed_brushes(painting, true);
    update_brushes(painting, 0, 1);
    for (int b = 0; b < painting.params.brushCount; b++) {
        const Rgba& t = painting.brushes[b].tint;
        // The fill's 0.95 and 0.5 are written out here, so a changed fillColour fails this test,
        // while the test above would follow it.
        EXPECT_FLOAT_EQ(painting.brushes[b].colour.r, 0.3f * t.r + 0.7f * 0.95f);
        EXPECT_FLOAT_EQ(painting.brushes[b].colour.a, 0.3f * t.a + 0.7f * 0.5f);
    }
}

// Per brush: jitter x, y, z, then the width step; no other draw.
TEST_F(AdvanceTest, FourDrawsPerBrushJitterThenWidth)
{
    const int count = 3;
    painting.params.brushCount = count;
    painting.params.widthSwing = 0.005f;
    // A step of at most 0.003 from 0.025 stays inside 0.020 to 0.030, so each width still shows
    // its own draw unclamped.
    painting.params.widthRate = 0.003f;
    const Vec3 starts[count] = {{0.6f, 0.0f, 0.0f}, {0.0f, 0.7f, 0.1f}, {-0.2f, 0.1f, 0.5f}};
    const Vec3 orientations[count] = {
        {0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 0.6f, 0.8f}};
    for (int b = 0; b < count; b++) {
        place(b, starts[b], orientations[b], 0.025f);
    }
    update_brushes(painting, 0, 1);
    // One more draw after the pass marks how far the source has advanced; the last check compares
    // it with the replay's next draw.
    const int afterPass = next_random(painting.random);

    RandomSource replay = startRandom;
    for (int b = 0; b < count; b++) {
        const float j = painting.params.orientationJitter;
        Vec3 o = orientations[b];
        o.x += j * random_signed(replay);
        o.y += j * random_signed(replay);
        o.z += j * random_signed(replay);
        const float len = std::sqrt(o.x * o.x + o.y * o.y + o.z * o.z);
        const float w = 0.025f + painting.params.widthRate * random_signed(replay);
        // The orientation is jittered and normalised but not turned into the surface: brush 2
        // starts with a dot product of 0.46 between orientation and gradient, and the plain
        // formula still has to match.
        EXPECT_FLOAT_EQ(painting.brushes[b].orientation.x, o.x / len) << "brush " << b;
        EXPECT_FLOAT_EQ(painting.brushes[b].orientation.y, o.y / len) << "brush " << b;
        EXPECT_FLOAT_EQ(painting.brushes[b].orientation.z, o.z / len) << "brush " << b;
        EXPECT_FLOAT_EQ(painting.brushes[b].width[1], w) << "brush " << b;
    }
    EXPECT_EQ(afterPass, next_random(replay));
}

TEST_F(AdvanceTest, BrushesBeyondTheCountAreUntouched)
{
    painting.params.brushCount = 2;
    // Index 2 is the first one past the count, and it gets a position where an update would move
    // it, so a loop running one too far is caught.
    place(2, Vec3{0.6f, 0.0f, 0.0f}, Vec3{0.0f, 0.0f, 1.0f}, 0.025f);
    Brush before;
    memcpy(&before, &painting.brushes[2], sizeof before);
    update_brushes(painting, 0, 1);
    EXPECT_EQ(memcmp(&before, &painting.brushes[2], sizeof before), 0);
}

TEST_F(AdvanceTest, StraightBrushesCircleTheZAxis)
{
    // "Straight" after "Not Random": no jitter, every orientation (0, 0, 1).
    painting.params.orientationJitter = 0.0f;
    seed_brushes(painting, false);
    // The first 200 frames let the brushes settle onto the sphere before anything is measured.
    // Each pass reads one slot of the ring and writes the next, wrapping at ringLength.
    for (int frame = 0; frame < 200; frame++) {
        const int cur = frame % painting.params.ringLength;
        update_brushes(painting, cur, (cur + 1) % painting.params.ringLength);
    }
    int last = 200 % painting.params.ringLength;
    for (int frame = 200; frame < 240; frame++) {
        const int cur = frame % painting.params.ringLength;
        const int nx = (cur + 1) % painting.params.ringLength;
        update_brushes(painting, cur, nx);
        for (int b = 0; b < painting.params.brushCount; b++) {
            // The step runs along the latitude: z moves only by the pull's
            // small radial correction, far less than the step itself.
            const Vec3& p = painting.brushes[b].position[cur];
            const Vec3& q = painting.brushes[b].position[nx];
            EXPECT_LT(std::fabs(q.z - p.z), 0.001f * std::fabs(p.z) + 1e-6f);
            // The bound scales with the distance from the axis so that it also suits brushes near
            // the poles. On the equator it is 0.02 * 0.6 = 0.012, against a step of 0.02.
            EXPECT_GT(std::hypot(q.x - p.x, q.y - p.y), 0.02f * std::hypot(p.x, p.y));
        }
        last = nx;
    }
    for (int b = 0; b < painting.params.brushCount; b++) {
        const Vec3& p = painting.brushes[b].position[last];
        // The squared radius settles slightly above 0.36. On the equator a tangent step of 0.02
        // adds 0.0004 to it per frame, and the pull takes back about 0.4 of the excess, so the two
        // balance near 0.361.
        EXPECT_NEAR(vec_dot(p, p), 0.36f, 2e-3f) << "brush " << b;
    }
}

}  // namespace
