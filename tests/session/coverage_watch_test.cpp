// The rule of --frames auto on pictures made by the test: what counts as
// newly covered, the share it gives and when a painting has settled.
#include <gtest/gtest.h>

#include <vector>

#include "painter/session/coverage_watch.h"

namespace {

const int side = 20;  // pictures of side x side pixels
const int pixels = side * side;
const unsigned char background[3] = {127, 102, 76};

struct Picture {
    std::vector<unsigned char> rgb;

    Picture() : rgb(3 * pixels)
    {
        for (int i = 0; i < pixels; i++) {
            set(i, background[0], background[1], background[2]);
        }
    }

    void set(int pixel, int r, int g, int b)
    {
        rgb[3 * pixel] = static_cast<unsigned char>(r);
        rgb[3 * pixel + 1] = static_cast<unsigned char>(g);
        rgb[3 * pixel + 2] = static_cast<unsigned char>(b);
    }
};

class CoverageWatchTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(begin_coverage_watch(watch, side, side, background)); }
    void TearDown() override { end_coverage_watch(watch); }

    CoverageWatch watch = {};
};

// One check's change, from a picture of 100 pixels painted grey (each
// channel 100) over the background.
struct ShareCase {
    const char* name;
    int r, g, b;     // what the 100 painted pixels become
    int changed;     // of them: the first ones changed, the rest kept
    double share;    // the newly covered share it gives
};

TEST_F(CoverageWatchTest, NewlyCoveredIsTheBackgroundPaintedOrALargeMove)
{
    const ShareCase cases[] = {
        // R + G + B moved by 3 x 42 = 126, 3 x 43 = 129: only the second is newly covered.
        {"small moves smooth", 142, 142, 142, 100, 0.0},
        {"a move over 128 is newly covered", 143, 143, 143, 100, 1.0},
        {"a move of exactly 128 is not", 228, 100, 100, 100, 0.0},
        {"a move of 129 is", 229, 100, 100, 100, 1.0},
        {"nothing changed", 100, 100, 100, 0, 0.0},
        {"unchanged pixels do not count", 143, 143, 143, 25, 1.0},
    };
    for (const ShareCase& c : cases) {
        SCOPED_TRACE(c.name);
        end_coverage_watch(watch);
        ASSERT_TRUE(begin_coverage_watch(watch, side, side, background));
        Picture before;
        for (int i = 0; i < 100; i++) {
            before.set(i, 100, 100, 100);
        }
        EXPECT_FALSE(coverage_settled(watch, before.rgb.data()));
        EXPECT_EQ(watch.share, -1.0) << "the first check only keeps the picture";
        Picture after = before;
        for (int i = 0; i < c.changed; i++) {
            after.set(i, c.r, c.g, c.b);
        }
        coverage_settled(watch, after.rgb.data());
        EXPECT_DOUBLE_EQ(watch.share, c.share);
    }
}

TEST_F(CoverageWatchTest, TheBackgroundPaintedCountsWhateverTheColour)
{
    Picture first;
    first.set(0, background[0] + 1, background[1] + 1, background[2]);  // OpenGL's rounding of it
    coverage_settled(watch, first.rgb.data());
    Picture second = first;
    second.set(0, background[0] + 2, background[1], background[2]);  // still close: newly painted
    second.set(1, background[0], background[1] + 3, background[2]);
    second.set(2, 10, 10, 10);
    coverage_settled(watch, second.rgb.data());
    EXPECT_DOUBLE_EQ(watch.share, 1.0);
    Picture third = second;
    third.set(0, background[0] + 3, background[1], background[2]);  // painted over: a small move
    coverage_settled(watch, third.rgb.data());
    EXPECT_DOUBLE_EQ(watch.share, 0.0);
}

// Checks of a painting whose newly covered share is given for each window:
// the check at which it settles, or 0 for none.
struct SettleCase {
    const char* name;
    std::vector<int> newlyCovered;  // of 100 changed pixels, a window each
    int settlesAt;                  // the window (1 = the first compared) it settles after
};

TEST_F(CoverageWatchTest, SettlesAfterChecksRunningUnderTheShare)
{
    const SettleCase cases[] = {
        {"two windows under the share", {50, 10, 2, 2, 50}, 4},
        {"one window under it is not enough", {50, 2, 50, 2, 50, 2}, 0},
        {"the share itself is not under it", {3, 3, 3, 3}, 0},
        {"nothing changes at all", {-1, -1}, 2},
        {"at once", {0, 0}, 2},
    };
    for (const SettleCase& c : cases) {
        SCOPED_TRACE(c.name);
        end_coverage_watch(watch);
        ASSERT_TRUE(begin_coverage_watch(watch, side, side, background));
        Picture picture;
        for (int i = 0; i < 100; i++) {
            picture.set(i, 100, 100, 100);
        }
        EXPECT_FALSE(coverage_settled(watch, picture.rgb.data()));
        int settledAt = 0;
        for (size_t w = 0; w < c.newlyCovered.size() && settledAt == 0; w++) {
            // The window moves the red of 100 pixels: newly of them by 150, the rest by 10.
            for (int i = 0; i < 100 && c.newlyCovered[w] >= 0; i++) {
                const int step = i < c.newlyCovered[w] ? 150 : 10;
                const int now = picture.rgb[3 * i];
                picture.rgb[3 * i] = static_cast<unsigned char>(now < 128 ? now + step : now - step);
            }
            if (coverage_settled(watch, picture.rgb.data())) {
                settledAt = static_cast<int>(w) + 1;
            }
        }
        EXPECT_EQ(settledAt, c.settlesAt);
    }
}

TEST(CoverageWatch, ChecksComeEveryHundredPaintingFrames)
{
    EXPECT_FALSE(coverage_check_due(0));
    EXPECT_FALSE(coverage_check_due(99));
    EXPECT_TRUE(coverage_check_due(100));
    EXPECT_FALSE(coverage_check_due(150));
    EXPECT_TRUE(coverage_check_due(300));
}

}  // namespace
