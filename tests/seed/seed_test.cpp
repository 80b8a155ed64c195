/*
 * Checks the random draws, two vector helpers and the seeding of a painting's brushes. The seeding
 * tests get a new painting each from one fixture and look at its brushes after seed_brushes has
 * run. Fixed expectations are possible because the sequence is deterministic: a second generator
 * set to startRandom predicts the draws in turn, so adding, dropping or reordering a draw fails
 * the replay. The remaining tests cover what seeding must leave alone, such as other slots and the
 * brushes beyond the count.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "common/random.h"
#include "common/vec_ops.h"
#include "painter/brush/brush.h"
#include "tests/support/near.h"

namespace {

// A painting as a fresh process has it.
class SeedTest : public ::testing::Test {
protected:
    // Declaration order matters: the reference and the pointer below are initialised from this
    // member, so it has to come first.
    std::unique_ptr<Painting> owned = std::make_unique<Painting>();
    Painting& painting = *owned;
    // Taken once at construction; a test that resizes the painting has to fetch it again.
    Brush* brushes = painting.brushes;
};

TEST(RandomDraws, UnitAndSignedReachBothEnds)
{
    // Over a long run the generator hits 0 and 32767.
    RandomSource random = startRandom;
    // Each starts at the opposite end of the range, so only real draws can bring it to the
    // expected value.
    float lowest = 1.0f;
    float highest = 0.0f;
    for (int i = 0; i < 200000; i++) {
        float u = random_unit(random);
        lowest = std::fmin(lowest, u);
        highest = std::fmax(highest, u);
    }
    EXPECT_EQ(lowest, 0.0f);
    EXPECT_FLOAT_EQ(highest, 1.0f);
    random = startRandom;
    // 2 x 41 / 32767 - 1 is about -0.9975, close to the lower end.
    float s = random_signed(random);  // generator value 41
    EXPECT_FLOAT_EQ(s, 2.0f * 41.0f * (1.0f / 32767.0f) - 1.0f);
}

TEST(Normalize3, DividesInPlaceAndReturnsTheLength)
{
    Vec3 v = {3.0f, 0.0f, 4.0f};
    // The capture shows that a vector of ordinary length is normalised without printing anything.
    testing::internal::CaptureStdout();
    float length = normalize3(v);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FLOAT_EQ(length, 5.0f);
    expect_vec3_near({0.6f, 0.0f, 0.8f}, v, 1e-7f);
}

TEST(Normalize3, FloorsShortVectorsAndReportsTheLength)
{
    struct Case {
        Vec3 v;
        const char* printed;
    };
    // Lengths below 0.00001, and NaN, are printed as measured, while the divisor returned is the
    // floor itself.
    const Case cases[] = {
        {{0.0f, 0.0f, 0.0f}, "sqrt=0.000000 \n"},
        {{0.000001f, 0.0f, 0.0f}, "sqrt=0.000001 \n"},
        {{NAN, 0.0f, 0.0f}, "sqrt=nan \n"},
    };
    for (const Case& c : cases) {
        Vec3 v = c.v;
        testing::internal::CaptureStdout();
        float divisor = normalize3(v);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed);
        EXPECT_FLOAT_EQ(divisor, 0.00001f);
    }
    Vec3 zero = {0.0f, 0.0f, 0.0f};
    testing::internal::CaptureStdout();
    normalize3(zero);
    testing::internal::GetCapturedStdout();
    // The floor turns 0 / 0 into 0 / 0.00001, so a zero vector stays exactly zero instead of
    // becoming NaN.
    expect_vec3_near({0.0f, 0.0f, 0.0f}, zero, 0.0f);
}

TEST(Dot3, SumsTheProducts)
{
    // -4 + 1 + 6 = 3.
    EXPECT_FLOAT_EQ(vec_dot(Vec3{1.0f, 2.0f, 3.0f}, Vec3{-4.0f, 0.5f, 2.0f}), 3.0f);
}

TEST_F(SeedTest, FirstBrushAtStartUp)
{
    seed_brushes(painting, true);
    const Brush& b = brushes[0];
    // The expected values have four decimals, hence a tolerance of half a unit in the last one.
    expect_vec3_near({-0.8469f, 0.1080f, -0.5208f}, b.orientation, 5e-5f);
    EXPECT_NEAR(b.tint.r, 0.7779f, 5e-5f);
    EXPECT_NEAR(b.tint.g, 0.5095f, 5e-5f);
    EXPECT_NEAR(b.tint.b, 0.4340f, 5e-5f);
    EXPECT_NEAR(b.tint.a, 0.4919f, 5e-5f);
    expect_vec3_near({-0.2994f, 0.7919f, 0.6457f}, b.position[0], 5e-5f);
    EXPECT_EQ(b.width[0], 0.005f);
}

// Nine draws per brush with random orientation, six without, in a fixed
// order: replaying the generator predicts every field of every brush.
TEST_F(SeedTest, DrawOrderPerBrush)
{
    painting.params.brushCount = 3;
    for (bool random : {true, false}) {
        // Both passes start the sequence afresh, so that one replay from startRandom fits either
        // of them.
        painting.random = startRandom;
        seed_brushes(painting, random);
        RandomSource replay = startRandom;
        for (int i = 0; i < painting.params.brushCount; i++) {
            const Brush& b = brushes[i];
            if (random) {
                // 16383.5 is the middle of 0 to 32767. A whole draw minus it is at least 0.5 away
                // from zero, so the length below cannot be zero.
                float x = next_random(replay) - 16383.5f;
                float y = next_random(replay) - 16383.5f;
                float z = next_random(replay) - 16383.5f;
                float length = std::sqrt(x * x + y * y + z * z);
                expect_vec3_near({x / length, y / length, z / length}, b.orientation, 1e-6f);
            } else {
                expect_vec3_near({0.0f, 0.0f, 1.0f}, b.orientation, 0.0f);
            }
            float t1 = random_unit(replay);
            float t2 = random_unit(replay);
            // The third draw sets both blue and alpha, which is why four channels take three
            // draws.
            float t3 = random_unit(replay);
            EXPECT_NEAR(b.tint.r, 0.1f + t1 - 0.2f * t1 * t1, 1e-6f);
            EXPECT_NEAR(b.tint.g, 0.1f + 0.7f * t2, 1e-6f);
            EXPECT_NEAR(b.tint.b, 0.1f + 0.6f * t3 + 0.2f * t3 * t3, 1e-6f);
            EXPECT_NEAR(b.tint.a, 0.3f + 0.4f * t3, 1e-6f);
            float px = random_signed(replay);
            float py = random_signed(replay);
            float pz = random_signed(replay);
            expect_vec3_near({px, py, pz}, b.position[0], 0.0f);
        }
    }
}

TEST_F(SeedTest, ReseedContinuesTheSequenceAndKeepsOtherSlots)
{
    seed_brushes(painting, true);
    Brush first = brushes[0];
    // Marks in fields that seeding does not write: a later slot, a side and the painted colour.
    brushes[0].position[3] = Vec3{7.0f, 8.0f, 9.0f};
    brushes[0].side[0] = Vec3{0.0f, 1.0f, 0.0f};
    brushes[0].colour = Rgba{0.1f, 0.2f, 0.3f, 0.4f};
    painting.currentSlot = 5;
    seed_brushes(painting, true);
    const Brush& b = brushes[0];
    EXPECT_EQ(painting.currentSlot, 0);
    // The generator was not reset between the two calls, so the second seeding gives other values.
    EXPECT_NE(b.position[0].x, first.position[0].x);
    EXPECT_NE(b.orientation.x, first.orientation.x);
    expect_vec3_near({7.0f, 8.0f, 9.0f}, b.position[3], 0.0f);
    expect_vec3_near({0.0f, 1.0f, 0.0f}, b.side[0], 0.0f);
    EXPECT_EQ(b.colour.a, 0.4f);
}

TEST_F(SeedTest, TouchesOnlyTheBrushesInUse)
{
    painting.params.brushCount = 10;
    seed_brushes(painting, true);
    // Cleared with memset because memcmp below compares whole objects, padding included.
    Brush zero;
    memset(&zero, 0, sizeof zero);
    EXPECT_EQ(memcmp(&brushes[10], &zero, sizeof zero), 0);
    EXPECT_NE(memcmp(&brushes[9], &zero, sizeof zero), 0);
}

TEST_F(SeedTest, NoBrushesStillResetsTheSlot)
{
    painting.params.brushCount = 0;
    painting.currentSlot = 4;
    seed_brushes(painting, true);
    EXPECT_EQ(painting.currentSlot, 0);
    // 41 is the first draw from startRandom, so seeding no brushes consumed none.
    EXPECT_EQ(next_random(painting.random), 41);
}

TEST_F(SeedTest, TintsStayWithinTheirCurves)
{
    ASSERT_TRUE(size_painting(painting, maxBrushes));
    // The fixture's pointer predates the resize.
    brushes = painting.brushes;
    seed_brushes(painting, true);
    for (int i = 0; i < maxBrushes; i++) {
        // The bounds are the curves at draws of 0 and 1: red ends at 0.1 + 1 - 0.2 = 0.9, blue at
        // 0.1 + 0.6 + 0.2 = 0.9. The 1e-6 allows for rounding.
        const Rgba& t = brushes[i].tint;
        ASSERT_TRUE(t.r >= 0.1f - 1e-6f && t.r <= 0.9f + 1e-6f) << i;
        ASSERT_TRUE(t.g >= 0.1f - 1e-6f && t.g <= 0.8f + 1e-6f) << i;
        ASSERT_TRUE(t.b >= 0.1f - 1e-6f && t.b <= 0.9f + 1e-6f) << i;
        ASSERT_TRUE(t.a >= 0.3f - 1e-6f && t.a <= 0.7f + 1e-6f) << i;
        ASSERT_NEAR(std::sqrt(vec_dot(brushes[i].orientation, brushes[i].orientation)), 1.0f, 1e-6f);
    }
}

}  // namespace
