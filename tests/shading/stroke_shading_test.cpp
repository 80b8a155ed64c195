// Corner shading and the paint-style tube's end rings, without a window.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "common/vec_ops.h"
#include "painter/brush/brush.h"
#include "painter/shading/stroke.h"
#include "tests/support/case_name.h"

namespace {

const Rgba white = {1.0f, 1.0f, 1.0f, 1.0f};

struct ShadeCase {
    const char* name;
    Vec3 normal;
    Rgba base;
    Rgba expected;  // alpha: the opacity passed in
    const char* printed;
};

// D = 0.4 addcos + 0.2, S = 0.4 addspec, channel = S + D * base.
const ShadeCase shadeCases[] = {
    // Ambient only, whatever the base.
    {"ZeroNormalIsAmbient", {0.0f, 0.0f, 0.0f}, {0.5f, 0.25f, 1.0f, 0.3f},
     {0.1f, 0.05f, 0.2f, 0.6f}, ""},
    // Cosines 1, 0, 0 and 0.25 * 0.36: addcos 0.609, addspec 0.60081.
    {"KeyLightWithLightThreeFolded", {-1.0f, 0.0f, 0.0f}, white,
     {0.683924f, 0.683924f, 0.683924f, 0.6f}, ""},
    // Cosines 0.09, 0.48, 0.8, 1: addcos 0.33, addspec 0.21494.
    {"AlongLightThree", {0.36f, 0.48f, 0.8f}, white,
     {0.417976f, 0.417976f, 0.417976f, 0.6f}, ""},
    {"BaseColourScalesTheDiffuseOnly", {-1.0f, 0.0f, 0.0f}, {0.5f, 0.0f, 1.0f, 0.0f},
     {0.240324f + 0.4436f * 0.5f, 0.240324f, 0.240324f + 0.4436f, 0.6f}, ""},
    // addcos 1.218, addspec 2.40324; the colour is not clamped.
    {"LongNormalReportsBothSums", {-2.0f, 0.0f, 0.0f}, white,
     {1.648496f, 1.648496f, 1.648496f, 0.6f}, "addcos=1.218000 \naddspec=2.403240 \n"},
    // Cosines 1.25 (folded) and 1.8: addcos 0.93 stays quiet, addspec 1.2615
    // is reported.
    {"OnlyTheSpecularSumReported", {5.0f, 0.0f, 0.0f}, white,
     {1.0766f, 1.0766f, 1.0766f, 0.6f}, "addspec=1.261500 \n"},
};

class ShadeTest : public ::testing::TestWithParam<ShadeCase> {};

TEST_P(ShadeTest, CornerColourAndDiagnostics)
{
    const ShadeCase& c = GetParam();
    testing::internal::CaptureStdout();
    const Rgba got = shade_corner(c.normal, c.base, 0.6f);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
    EXPECT_NEAR(got.r, c.expected.r, 2e-6f);
    EXPECT_NEAR(got.g, c.expected.g, 2e-6f);
    EXPECT_NEAR(got.b, c.expected.b, 2e-6f);
    EXPECT_EQ(got.a, c.expected.a);
}

INSTANTIATE_TEST_SUITE_P(Normals, ShadeTest, ::testing::ValuesIn(shadeCases),
                         case_name<ShadeCase>);

TEST(ShadeCorner, UnitNormalsNeverExceedFullWhite)
{
    // A sweep over directions: for unit normals both sums stay within [0, 1].
    testing::internal::CaptureStdout();
    for (int i = 0; i < 64; i++) {
        for (int j = 0; j <= 32; j++) {
            const float phi = 6.2831853f * i / 64.0f;
            const float theta = 3.1415927f * j / 32.0f;
            const Vec3 n = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi),
                            std::cos(theta)};
            const Rgba got = shade_corner(n, white, 1.0f);
            EXPECT_LE(got.r, 1.0f + 1e-6f);
            EXPECT_GE(got.r, 0.2f);
        }
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// The sums are those of the light table's cosines taken with vec_dot, folded
// and summed in light order, bit for bit, over normals of every length.
TEST(ShadeCorner, SumsAreTheDot3SumsBitForBit)
{
    const Vec3 lights[4] = {
        {-1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.36f, 0.48f, 0.8f}};
    const float weights[4] = {0.6f, 0.2f, 0.1f, 0.1f};
    for (int i = 0; i < 40; i++) {
        for (int j = 0; j < 20; j++) {
            const float r = 0.05f + 0.1f * (i % 23);
            const float phi = 0.157f * i;
            const float theta = 0.157f * j;
            const Vec3 n = {r * std::sin(theta) * std::cos(phi), r * std::sin(theta) * std::sin(phi),
                            r * std::cos(theta)};
            float addcos = 0.0f;
            float addspec = 0.0f;
            for (int k = 0; k < 4; k++) {
                float c = vec_dot(n, lights[k]);
                if (c < 0.0f) {
                    c = 0.25f * std::fabs(c);
                }
                addcos += weights[k] * c;
                addspec += weights[k] * (c * c);
            }
            CornerSums sums;
            shade_corner_silent(n, white, 1.0f, sums);
            EXPECT_EQ(memcmp(&sums.addcos, &addcos, sizeof addcos), 0);
            EXPECT_EQ(memcmp(&sums.addspec, &addspec, sizeof addspec), 0);
        }
    }
}

class RingTest : public ::testing::Test {
protected:
    void SetUp() override { memset(&brush, 0, sizeof brush); }

    void set_slot(int s, Vec3 position, float width, Vec3 up, Vec3 side)
    {
        brush.position[s] = position;
        brush.width[s] = width;
        brush.up[s] = up;
        brush.side[s] = side;
    }

    // The rings of the step from currentSlot to the next slot.
    int rings(int n, bool hidden = false)
    {
        return paint_stroke_rings(brush, n, currentSlot,
                                  (currentSlot + 1) % defaultPaintParams.ringLength, hidden,
                                  directions, points);
    }

    int currentSlot = 0;
    Brush brush;
    Vec3 directions[maxFacets][2];
    Vec3 points[maxFacets][2];
};

const Vec3 xAxis = {1.0f, 0.0f, 0.0f};
const Vec3 yAxis = {0.0f, 1.0f, 0.0f};
const Vec3 zAxis = {0.0f, 0.0f, 1.0f};

TEST_F(RingTest, PointZeroOnUpAdvancingTowardsSideAtFullWidth)
{
    set_slot(0, Vec3{0.0f, 0.0f, 0.0f}, 0.025f, yAxis, xAxis);
    set_slot(1, Vec3{0.1f, 0.2f, 0.3f}, 0.05f, zAxis, yAxis);
    ASSERT_EQ(rings(8), 8);
    EXPECT_EQ(points[0][0].x, 0.0f);
    EXPECT_EQ(points[0][0].y, 0.025f);
    EXPECT_EQ(points[0][0].z, 0.0f);
    EXPECT_NEAR(points[2][0].x, 0.025f, 3e-5f);
    EXPECT_NEAR(points[2][0].y, 0.0f, 3e-5f);
    EXPECT_NEAR(points[2][0].z, 0.0f, 3e-5f);
    // End 1 uses slot 1's own frame and width.
    EXPECT_FLOAT_EQ(points[0][1].z, 0.3f + 0.05f);
    EXPECT_NEAR(points[2][1].y, 0.2f + 0.05f, 3e-5f);
    for (int i = 0; i < 8; i++) {
        for (int e = 0; e < 2; e++) {
            EXPECT_NEAR(vec_dot(directions[i][e], directions[i][e]), 1.0f, 1e-6f);
        }
    }
}

TEST_F(RingTest, ClosingGapIsWiderBecauseOfTheTurnLiteral)
{
    set_slot(0, Vec3{0.0f, 0.0f, 0.0f}, 0.025f, yAxis, xAxis);
    ASSERT_EQ(rings(8), 8);
    const float step = std::acos(vec_dot(directions[0][0], directions[1][0]));
    const float closing = std::acos(vec_dot(directions[7][0], directions[0][0]));
    EXPECT_NEAR(step, 0.785f, 1e-3f);
    EXPECT_NEAR(closing, 0.7882f, 1e-3f);
}

TEST_F(RingTest, LastSlotWrapsToSlotZero)
{
    currentSlot = 7;
    set_slot(7, Vec3{0.5f, 0.0f, 0.0f}, 0.02f, yAxis, zAxis);
    set_slot(0, Vec3{0.0f, 0.5f, 0.0f}, 0.03f, xAxis, zAxis);
    ASSERT_EQ(rings(8), 8);
    EXPECT_FLOAT_EQ(points[0][0].y, 0.02f);
    EXPECT_FLOAT_EQ(points[0][1].x, 0.03f);
    EXPECT_FLOAT_EQ(points[0][1].y, 0.5f);
}

// The ring's cosines and sines are worked out once per facet count; the
// points are bit for bit those of evaluating them for every point.
TEST_F(RingTest, PointsAreThoseOfPerPointCosinesAndSines)
{
    const Vec3 up = {0.0f, 0.6f, 0.8f};
    const Vec3 side = {0.48f, 0.64f, -0.6f};
    set_slot(0, Vec3{0.3f, -0.2f, 0.1f}, 0.031f, up, side);
    set_slot(1, Vec3{0.31f, -0.18f, 0.12f}, 0.027f, side, up);
    for (int n = 1; n <= maxFacets; n++) {
        ASSERT_EQ(rings(n), n);
        for (int e = 0; e < 2; e++) {
            const Vec3& u = brush.up[e];
            const Vec3& s = brush.side[e];
            for (int i = 0; i < n; i++) {
                const float theta = 6.28f * static_cast<float>(i) / static_cast<float>(n);
                const float c = std::cos(theta);
                const float d = std::sin(theta);
                const Vec3 dir = {c * u.x + d * s.x, c * u.y + d * s.y, c * u.z + d * s.z};
                const float w = brush.width[e];
                const Vec3 p = {brush.position[e].x + w * dir.x, brush.position[e].y + w * dir.y,
                                brush.position[e].z + w * dir.z};
                EXPECT_EQ(memcmp(&directions[i][e], &dir, sizeof dir), 0) << n << " " << i;
                EXPECT_EQ(memcmp(&points[i][e], &p, sizeof p), 0) << n << " " << i;
            }
        }
    }
}

// A hidden step's rings are bit for bit those of the same step with both
// widths zero, whatever the widths held: 0 * direction is added to the
// position, so a -0 coordinate or a width that is not a number gives what
// zeroed widths give.
TEST_F(RingTest, HiddenStepRingsAreThoseOfZeroWidths)
{
    struct Case {
        const char* name;
        Vec3 position;
        float width;
    };
    const Case cases[] = {
        {"ordinary", Vec3{0.3f, -0.2f, 0.1f}, 0.031f},
        {"negative zero position", Vec3{-0.0f, -0.0f, -0.0f}, 0.02f},
        {"negative width", Vec3{0.1f, 0.2f, 0.3f}, -0.02f},
        {"width not a number", Vec3{0.1f, 0.2f, 0.3f}, NAN},
        {"infinite width", Vec3{0.1f, 0.2f, 0.3f}, INFINITY},
    };
    const Vec3 up = {0.0f, 0.6f, 0.8f};
    const Vec3 side = {0.48f, 0.64f, -0.6f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        set_slot(0, c.position, c.width, up, side);
        set_slot(1, c.position, c.width, side, up);
        ASSERT_EQ(rings(paintFacets, true), paintFacets);
        Vec3 hiddenDirections[maxFacets][2];
        Vec3 hiddenPoints[maxFacets][2];
        memcpy(hiddenDirections, directions, sizeof directions);
        memcpy(hiddenPoints, points, sizeof points);
        brush.width[0] = 0.0f;
        brush.width[1] = 0.0f;
        ASSERT_EQ(rings(paintFacets), paintFacets);
        EXPECT_EQ(memcmp(hiddenDirections, directions, sizeof directions), 0);
        EXPECT_EQ(memcmp(hiddenPoints, points, sizeof points), 0);
    }
}

TEST_F(RingTest, FacetCountIsClampedAndNonPositiveDrawsNothing)
{
    struct Case {
        int n;
        int used;
    };
    const Case cases[] = {{1, 1}, {8, 8}, {20, 20}, {21, 20}, {1000, 20}, {0, 0}, {-3, 0}};
    set_slot(0, Vec3{0.0f, 0.0f, 0.0f}, 0.025f, yAxis, xAxis);
    for (const Case& c : cases) {
        EXPECT_EQ(rings(c.n), c.used) << "n " << c.n;
    }
    // Twenty points cover the full turn of the 20-facet ring.
    rings(1000);
    EXPECT_NEAR(std::atan2(directions[19][0].x, directions[19][0].y), 6.28f * 19 / 20 - 6.2831853f,
                1e-5f);
}

}  // namespace
